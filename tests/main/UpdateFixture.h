#pragma once
// A client session on temporary folders against an in-process update server,
// with a recording ClientUi: what the catalog, download and installation tests
// share. Packages are made by the real 7-Zip (`7z`, WinZip AES-256).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "main/ClientSession.h"
#include "main/RecordingClientUi.h"
#include "messages/QuickDatabase.h"
#include "platform/Locale.h"
#include "platform/Registry.h"
#include "support/Crc32.h"
#include "support/Foundation.h"
#include "support/LoopbackServer.h"
#include "base/TextCodec.h"
#include "support/TransportOptions.h"
#include "support/UrlMonDownload.h"
#include "support/WebFetch.h"
#include "support/ZipExtractor.h"

namespace qvn::test {

namespace fs = std::filesystem;

// The recording port, with a cancel request that the server thread may set
// (a download cancelled while its body is on the way).
class TestUi : public RecordingClientUi {
 public:
  std::atomic<bool> externalCancel{false};
  // Runs after each change of the update list, with its rows.
  std::function<void(const std::vector<UpdateEntry>& rows)> onRows;
  void ShowUpdateRows(const std::vector<UpdateEntry>& rows) override {
    RecordingClientUi::ShowUpdateRows(rows);
    if (onRows) onRows(rows);
  }
  bool CancelRequested() override { return RecordingClientUi::CancelRequested() || externalCancel; }
  void ClearCancelRequest() override {
    RecordingClientUi::ClearCancelRequest();
    externalCancel = false;
  }
};

inline constexpr const char* kApp1 = "{1A2B3C4D-0000-4000-8000-000000000001}";
inline constexpr const char* kApp2 = "{1A2B3C4D-0000-4000-8000-000000000002}";

inline std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void WriteAll(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class UpdateFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qvn-update-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
    serverRoot = root / "server";
    desktop = root / "Desktop";
    fs::create_directories(serverRoot);
    fs::create_directories(desktop);

    server.Http().Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      Serve(req, res);
    });
    ASSERT_TRUE(server.Start());

    options.connectTimeout = std::chrono::milliseconds(5000);
    options.stallTimeout = std::chrono::seconds(10);
    registry = std::make_unique<platform::Registry>(root / "registry");
    core = std::make_unique<TFoundation>(TFoundation::ForUpdateService(*registry));
    umd = std::make_unique<TUrlMonDownload>(options);
    web = std::make_unique<WebFetch>(options);

    SessionServices services;
    services.installedProducts = [] { return std::vector<std::string>{}; };
    // Product 2's text holds characters that would change the report's query.
    services.updateIdLocal = [](const std::string& app) { return app == kApp1 ? "LOC1" : "L 2&x=1"; };
    services.shellOpen = [this](const std::string& file, const std::string& parameters) {
      started.push_back(file + "|" + parameters);
      return true;
    };
    services.fileInUse = [this](const std::string& file) { return blocked.count(file) > 0; };
    services.fileVersionText = [this](const std::string& file) {
      auto it = versions.find(file);
      return it == versions.end() ? std::string() : it->second;
    };
    SessionPlaces places;
    places.programFolder = (root / "program").string() + "/";
    places.commonAppData = (root / "appdata").string() + "/";
    places.tempFolder = (root / "tmp").string() + "/";
    places.desktopFolder = desktop.string() + "/";
    places.serverUrl = server.Url();
    session = std::make_unique<ClientSession>(
        ClientComponents{ui, *registry, *core, qdbm, zip, *umd, *web, locale}, std::move(services),
        std::move(places));
    session->dataDir = (root / "appdata" / "KALVORN" / "Update Services").string() + "/";
    session->logsDir = session->dataDir + "Logs/";
    session->cacheDir = session->dataDir + "Cache/";
    session->clientUpdateDir = session->dataDir + "Clientupdate/";
    session->historyFile = session->dataDir + "history.log";
    for (const std::string& dir : {session->logsDir, session->cacheDir}) fs::create_directories(dir);
    session->appFolderWritable = true;
  }

  void TearDown() override {
    // The transports keep their connections to the server open; they go
    // first, so that the server need not wait for them to time out.
    session.reset();
    umd.reset();
    web.reset();
    server.Stop();
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  // Requests the server saw, as "path?query".
  std::vector<std::string> Requests() {
    std::lock_guard lock(logMutex);
    return requests;
  }
  int CountRequests(std::string_view needle) {
    int n = 0;
    for (const std::string& r : Requests()) n += r.find(needle) != std::string::npos ? 1 : 0;
    return n;
  }

  // A product installed in root/<name> and listed in the installed-product list.
  fs::path AddProduct(const std::string& app, const std::string& name) {
    fs::path folder = root / name;
    fs::create_directories(folder);
    EXPECT_TRUE(core->WriteString(app, setting::kInstallPath, folder.string()));
    session->installedProducts.push_back(app);
    return folder;
  }

  static std::string Folder(const std::string& app) {
    return app.substr(1, app.size() - 2);
  }

  void PublishLayout(const std::string& app, std::string_view body) {
    WriteAll(serverRoot / Folder(app) / "layout.dat", body);
  }
  // update.ini text is given in UTF-8 and published in Windows-1252 with CR LF.
  void PublishIni(const std::string& app, const std::string& updateId, const std::string& ini) {
    std::string crlf;
    for (char c : ini) {
      if (c == '\n') crlf += '\r';
      crlf += c;
    }
    WriteAll(serverRoot / Folder(app) / (updateId + "_update.ini"), Utf8ToCp1252(crlf));
  }

  // Packs content as member `module` into the package of the update with the
  // given password (default: the update's own) and publishes it; gives the
  // package's checksum text.
  std::string PublishPackage(const std::string& app, const std::string& updateId,
                             const std::string& module, const std::string& content,
                             std::string password = {}) {
    if (password.empty()) password = app + updateId;
    const fs::path work = root / "pack" / (updateId + "-" + module);
    fs::create_directories(work);
    WriteAll(work / module, content);
    const fs::path package = serverRoot / Folder(app) / (updateId + "_" + module + ".upd");
    fs::create_directories(package.parent_path());
    fs::remove(package);
    const std::string command = "cd '" + work.string() + "' && 7z a -tzip -mem=AES256 '-p" +
                                password + "' '" + package.string() + "' '" + module +
                                "' > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return CrcText(CrcOfBytes(ReadAll(package)));
  }

  // A whole update of one product with one module listed under BinaryLayout:
  // layout.dat, update.ini and the package; gives the update.ini text.
  std::string PublishUpdate(const std::string& app, const std::string& updateId,
                            const std::string& title, const std::string& module,
                            const std::string& content, const std::string& extraInfo = "") {
    const std::string signature = PublishPackage(app, updateId, module, content);
    const std::string ini = "[Info]\nTitle=" + title + "\nDate=07EA0C06\nDescription_DE=Neu in " +
                            title + "\nLink_DE=http://example.invalid/" + updateId +
                            "\nSizeTotal=1536\n" + extraInfo + "[BinaryLayout]\n" + module + "=" +
                            CrcText(CrcOfBytes(content)) + "\n[FileSize]\n" + module + "=" +
                            std::to_string(content.size()) + "\n[Signature]\n" + module + "=" +
                            signature + "\n";
    PublishLayout(app, updateId);
    PublishIni(app, updateId, ini);
    return ini;
  }

  fs::path CacheFolder(const std::string& app, const std::string& updateId) const {
    return fs::path(session->cacheDir) / app / updateId;
  }

  fs::path root, serverRoot, desktop;
  TestUi ui;
  LoopbackServer server;
  TransportOptions options;
  std::unique_ptr<platform::Registry> registry;
  std::unique_ptr<TFoundation> core;
  TQuickDatabase qdbm;
  TZipExtractor zip;
  std::unique_ptr<TUrlMonDownload> umd;
  std::unique_ptr<WebFetch> web;
  platform::Locale locale = platform::Locale::German();
  std::unique_ptr<ClientSession> session;

  std::vector<std::string> started;          // programs started through the shell
  std::set<std::string> blocked;             // files held by a running program
  std::map<std::string, std::string> versions;  // "FileVersion" texts by path

  // Paths whose answer breaks off after a few bytes (a failed transfer), and
  // the one whose body stalls after its first block and requests the cancel.
  std::set<std::string> brokenPaths;
  std::string stallingPath;
  // Paths answered only once the server is released, and answers the server
  // holds back for a while (so that they arrive out of order).
  std::set<std::string> heldPaths;
  std::map<std::string, std::chrono::milliseconds> answerDelays;

 private:
  void Serve(const httplib::Request& req, httplib::Response& res) {
    {
      std::lock_guard lock(logMutex);
      std::string line = req.path;
      if (!req.params.empty()) {
        line += "?";
        for (const auto& [key, value] : req.params) line += key + "=" + value;
      }
      requests.push_back(line);
    }
    if (heldPaths.count(req.path)) server.WaitForRelease(std::chrono::seconds(30));
    if (const auto delay = answerDelays.find(req.path); delay != answerDelays.end()) {
      std::this_thread::sleep_for(delay->second);
    }
    if (req.path == "/ok.php") {
      res.set_content("ok", "text/plain");
      return;
    }
    if (brokenPaths.count(req.path)) {
      res.set_content_provider(1000, "application/octet-stream",
                               [](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (offset > 0) return false;
                                 sink.write("partial", 7);
                                 return false;  // the connection breaks off
                               });
      return;
    }
    if (req.path == stallingPath) {
      res.set_content_provider(1 << 20, "application/octet-stream",
                               [this](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (offset == 0) {
                                   const std::string block(64 * 1024, 'x');
                                   sink.write(block.data(), block.size());
                                   return true;
                                 }
                                 ui.externalCancel = true;
                                 server.WaitForRelease(std::chrono::seconds(30));
                                 return false;
                               });
      return;
    }
    const fs::path file = serverRoot / req.path.substr(1);
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
      res.status = 404;
      res.set_content("<html><body>404 Not Found</body></html>", "text/html");
      return;
    }
    res.set_content(ReadAll(file), "application/octet-stream");
  }

  std::mutex logMutex;
  std::vector<std::string> requests;
};

}  // namespace qvn::test
