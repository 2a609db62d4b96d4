#pragma once
// The main window on a whole client session for tests: temporary folders, a
// registry stand-in, the real transports against an in-process update server
// on 127.0.0.1, recorded sounds, beeps and started programs, and a closer that
// answers every message box as soon as it shows (recording its text).
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/TextCodec.h"
#include "main/ClientSession.h"
#include "main/FakeUpdateServer.h"
#include "main/InteractiveStart.h"
#include "main/Startup.h"
#include "messages/QuickDatabase.h"
#include "platform/Locale.h"
#include "platform/Registry.h"
#include "support/Crc32.h"
#include "support/Foundation.h"
#include "support/TransportOptions.h"
#include "support/UrlMonDownload.h"
#include "support/WebFetch.h"
#include "support/ZipExtractor.h"
#include "ui/TfDetail.h"
#include "ui/TfMain.h"
#include "ui/TfMessDisplay.h"
#include "ui/widgets/TLabelX.h"
#include "ui/widgets/TWebBrowserX.h"
#include "ui/widgets/TTransparentPanel.h"

namespace qvn::ui::test {

inline TransportOptions RigTransportOptions() {
  TransportOptions o;
  o.userAgent = "qvn-test";
  o.connectTimeout = std::chrono::milliseconds(3000);
  o.stallTimeout = std::chrono::seconds(10);
  return o;
}

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

struct MainWindowRig {
  qvn::test::TempFolder temp;
  qvn::test::FakeUpdateServer server;
  platform::Registry registry{temp.Path() / "registry"};
  TFoundation core = TFoundation::ForUpdateService(registry);
  TQuickDatabase qdbm;
  TZipExtractor zip;
  TUrlMonDownload umd{RigTransportOptions()};
  WebFetch web{RigTransportOptions()};
  platform::Locale locale = platform::Locale::German();

  std::vector<std::string> products;
  std::string fileVersion;                                    // every module's "FileVersion"
  std::vector<std::pair<std::string, std::string>> started;  // shellOpen(file, parameters)
  std::vector<std::string> sounds;
  std::vector<std::string> messageBoxes;
  std::vector<std::string> detailPages;  // the text each detail window showed
  // What the window showed when each message box came up: the visible page.
  std::vector<int> pageAtMessageBox;
  int beeps = 0;
  int exclamationBeeps = 0;

  std::unique_ptr<TfMain> window;
  std::unique_ptr<ClientSession> session;
  QTimer closer;

  MainWindowRig() {
    MainWindowSounds out;
    out.playSound = [this](std::string_view name) { sounds.emplace_back(name); };
    out.beep = [this] { ++beeps; };
    out.exclamationBeep = [this] { ++exclamationBeeps; };
    window = std::make_unique<TfMain>(std::filesystem::path(QVN_BIN_DIR) / "libqvnres.so", out);

    SessionServices services;
    services.installedProducts = [this] { return products; };
    services.updateIdLocal = [](const std::string&) { return std::string("L"); };
    services.shellOpen = [this](const std::string& file, const std::string& parameters) {
      started.emplace_back(file, parameters);
      return true;
    };
    services.fileInUse = [](const std::string&) { return false; };
    services.fileVersionText = [this](const std::string&) { return fileVersion; };
    services.volumeSerial = [] { return 0x00ABCDEFu; };
    SessionPlaces places;
    places.programFolder = temp.Folder("program");
    places.programPath = places.programFolder + "qvnus";
    places.commonAppData = temp.Folder("appdata");
    places.tempFolder = temp.Folder("tmp");
    places.desktopFolder = temp.Folder("desktop");
    places.serverUrl = server.BaseUrl();
    places.autostartFolder = temp.Folder("autostart");
    session = std::make_unique<ClientSession>(ClientComponents{*window, registry, core, qdbm, zip, umd, web, locale},
                                              std::move(services), std::move(places));
    window->Attach(*session);
    web.SetPumpHook([this] { window->Pump(); });
    umd.SetPumpHook([this] { window->Pump(); });

    // Answers each message box once it is up.
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [this] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* detail = qobject_cast<TfDetail*>(w); detail && detail->isVisible()) {
          detailPages.push_back(detail->wb()->toPlainText().toStdString());
          detail->accept();
          continue;
        }
        auto* box = qobject_cast<TfMessDisplay*>(w);
        if (!box || !box->isVisible()) continue;
        messageBoxes.push_back(box->lbMess()->text().toStdString());
        int page = -1;
        for (int i = 0; i < 5; ++i) page = window->Page(i)->isVisible() ? i : page;
        pageAtMessageBox.push_back(page);
        box->accept();
      }
    });
    closer.start();
  }

  ~MainWindowRig() {
    closer.stop();
    window->close();
    session.reset();
    window.reset();
  }

  std::string DataDir() const { return session->places.commonAppData + "KALVORN/Update Services/"; }

  // A product installed in its own folder below the temporary folder.
  std::filesystem::path AddProduct(const std::string& app, const std::string& name) {
    const std::filesystem::path folder = temp.Path() / name;
    std::filesystem::create_directories(folder);
    (void)core.WriteString(app, setting::kInstallPath, folder.string());
    products.push_back(app);
    return folder;
  }

  // One update of one product with one module: layout.dat, update.ini and
  // the package, packed by 7-Zip with the update's password.
  void PublishUpdate(const std::string& app, const std::string& updateId, const std::string& title,
                     const std::string& module, const std::string& content) {
    const std::string folder = app.substr(1, app.size() - 2);
    const std::filesystem::path work = temp.Path() / "pack" / updateId;
    WriteBytes(work / module, content);
    const std::filesystem::path package = work / "package.upd";
    const std::string command = "cd '" + work.string() + "' && 7z a -tzip -mem=AES256 '-p" + app + updateId + "' '" +
                                package.string() + "' '" + module + "' > /dev/null 2>&1";
    QCOMPARE(std::system(command.c_str()), 0);
    const std::string packed = ReadBytes(package);
    const std::string ini = "[Info]\r\nTitle=" + title + "\r\nDate=07EA0C06\r\nDescription_DE=Neu\r\nLink_DE=\r\n" +
                            "SizeTotal=1536\r\n[BinaryLayout]\r\n" + module + "=" + CrcText(CrcOfBytes(content)) +
                            "\r\n[FileSize]\r\n" + module + "=" + std::to_string(content.size()) +
                            "\r\n[Signature]\r\n" + module + "=" + CrcText(CrcOfBytes(packed)) + "\r\n";
    server.Put(folder + "/layout.dat", updateId);
    server.Put(folder + "/" + updateId + "_update.ini", Utf8ToCp1252(ini));
    server.Put(folder + "/" + updateId + "_" + module + ".upd", packed);
  }

  // The interactive start: the set-up, the window shown and its start-up tick.
  void Start() {
    QVERIFY(RunMainWindowSetup(*session, RunMode::Interactive) == SetupOutcome::HandOver);
    RunInteractiveSetup(*session);
    window->show();
    QTRY_VERIFY_WITH_TIMEOUT(session->startupTickDone, 10000);
  }

  int VisiblePage() const {
    int page = -1;
    for (int i = 0; i < 5; ++i) {
      if (window->Page(i)->isVisible()) {
        if (page >= 0) return -2;  // more than one
        page = i;
      }
    }
    return page;
  }

  template <typename T>
  T* Find(const char* name) const {
    return window->findChild<T*>(QString::fromLatin1(name));
  }
};

}  // namespace qvn::ui::test
