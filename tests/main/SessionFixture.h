#pragma once
// A whole client session on a temporary folder for tests: registry hive,
// settings store, record store, extractor, transports, a German locale, a
// recording ClientUi, fake platform services that record what they are asked,
// and an in-process update server on 127.0.0.1 that serves a map of files and
// logs every request. Nothing is written outside the temporary folder.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "main/ClientSession.h"
#include "main/RecordingClientUi.h"
#include "messages/QuickDatabase.h"
#include "platform/Locale.h"
#include "platform/Registry.h"
#include "support/Foundation.h"
#include "support/TransportOptions.h"
#include "support/UrlMonDownload.h"
#include "support/WebFetch.h"
#include "support/ZipExtractor.h"

namespace qvn::test {

// A fresh folder below the system's temporary folder, removed again at the end.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qvn-test-XXXXXX").string();
    if (char* made = ::mkdtemp(pattern.data())) path_ = made;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  // path + "/" + name + "/", created.
  std::string Folder(const std::string& name) const {
    std::filesystem::create_directories(path_ / name);
    return (path_ / name).string() + "/";
  }

 private:
  std::filesystem::path path_;
};

// Serves `files` (path without the leading "/" -> body) on 127.0.0.1; anything
// else answers 404 with a short error page. Every request target is logged.
class FakeUpdateServer {
 public:
  FakeUpdateServer() {
    server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      requests_.push_back(req.target.empty() ? req.path : req.target);
      auto it = files_.find(req.path.substr(1));
      if (it == files_.end()) {
        res.status = 404;
        res.set_content("<html>not found</html>", "text/html");
        return;
      }
      res.set_content(it->second, "application/octet-stream");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    for (int i = 0; i < 5000 && !server_.is_running(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  ~FakeUpdateServer() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }
  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  void Put(const std::string& path, const std::string& body) {
    std::lock_guard lock(mutex_);
    files_[path] = body;
  }
  void Remove(const std::string& path) {
    std::lock_guard lock(mutex_);
    files_.erase(path);
  }
  std::vector<std::string> Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  // Requests whose target starts with the prefix ("/client.ini", "/alerts/").
  int CountRequests(const std::string& prefix) const {
    int n = 0;
    for (const auto& r : Requests()) n += r.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::map<std::string, std::string> files_;
  std::vector<std::string> requests_;
};

inline TransportOptions TestTransportOptions() {
  TransportOptions o;
  o.userAgent = "qvn-test";
  o.connectTimeout = std::chrono::milliseconds(3000);
  o.stallTimeout = std::chrono::seconds(10);
  return o;
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The session and everything it works with.
struct SessionFixture {
  TempFolder temp;
  FakeUpdateServer server;
  platform::Registry registry{temp.Path() / "registry"};
  TFoundation core = TFoundation::ForUpdateService(registry);
  std::unique_ptr<TQuickDatabase> qdbm;
  TZipExtractor zip;
  TUrlMonDownload umd{TestTransportOptions()};
  WebFetch web{TestTransportOptions()};
  platform::Locale locale = platform::Locale::German();
  RecordingClientUi ui;

  // What the fake platform services answer and what they were asked.
  std::vector<std::string> products;
  std::map<std::string, std::string> fileVersions;  // full path -> "FileVersion"
  std::set<std::string> filesInUse;                 // full paths
  uint32_t volumeSerial = 0x12345678u;
  std::vector<std::pair<std::string, std::string>> started;  // shellOpen(file, parameters)

  std::unique_ptr<ClientSession> session;

  SessionFixture() { Rebuild(); }

  // A new session (a new run of the program: fresh record store object, fresh
  // recording UI) on the same folders.
  void Rebuild() {
    SessionServices services;
    services.installedProducts = [this] { return products; };
    services.updateIdLocal = [](const std::string&) { return std::string("L"); };
    services.shellOpen = [this](const std::string& file, const std::string& params) {
      started.emplace_back(file, params);
      return true;
    };
    services.fileInUse = [this](const std::string& file) { return filesInUse.count(file) > 0; };
    services.fileVersionText = [this](const std::string& file) {
      auto it = fileVersions.find(file);
      return it == fileVersions.end() ? std::string() : it->second;
    };
    services.volumeSerial = [this] { return volumeSerial; };
    SessionPlaces places;
    places.programFolder = temp.Folder("program");
    places.programPath = places.programFolder + "qvnus";
    places.commonAppData = temp.Folder("appdata");
    places.tempFolder = temp.Folder("tmp");
    places.desktopFolder = temp.Folder("desktop");
    places.serverUrl = server.BaseUrl();
    places.autostartFolder = temp.Folder("autostart");
    session.reset();
    qdbm = std::make_unique<TQuickDatabase>();
    ui = RecordingClientUi();
    started.clear();
    session = std::make_unique<ClientSession>(
        ClientComponents{ui, registry, core, *qdbm, zip, umd, web, locale}, std::move(services),
        std::move(places));
  }

  ClientSession& S() { return *session; }
  const SessionPlaces& Places() const { return session->places; }
  std::string DataDir() const { return Places().commonAppData + "KALVORN/Update Services/"; }
};

}  // namespace qvn::test
