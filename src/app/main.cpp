// qvnus: process start of the update client. One instance runs at a time; a
// second start only brings the first forward (and shows the window of an
// instance started hidden). "/C" runs the background check and ends; without
// an argument the main window opens; "/s" prepares it without showing it.
#include <QApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "main/BackgroundCheck.h"
#include "main/ClientSession.h"
#include "main/InteractiveStart.h"
#include "main/PlatformServices.h"
#include "main/ProxyNotice.h"
#include "main/SilentClientUi.h"
#include "main/Startup.h"
#include "messages/QuickDatabase.h"
#include "platform/Locale.h"
#include "platform/ProductPool.h"
#include "platform/ProgramVersion.h"
#include "platform/Registry.h"
#include "platform/ResourceLibrary.h"
#include "platform/SingleInstance.h"
#include "platform/SystemProxy.h"
#include "support/CurlHandle.h"
#include "support/Foundation.h"
#include "support/ProxyResolver.h"
#include "support/TransportOptions.h"
#include "support/UrlMonDownload.h"
#include "support/WebFetch.h"
#include "support/ZipExtractor.h"
#include "ui/ShownReport.h"
#include "ui/TfMain.h"
#include "ui/widgets/SharedLook.h"

QVN_PROGRAM_VERSION("KALVORN Update Services", "qvnus");

namespace {

using namespace qvn;

// Where a request to come forward goes once the window exists.
using ForwardHandler = std::function<void()>;

// The main window's run: the window is the session's ClientUi; the set-up
// fills it, and the event loop runs until the window closes. A hidden start
// keeps the loop (and the single instance) until a later start shows it.
int RunWindow(ClientSession& session, ui::TfMain& window, RunMode mode, ForwardHandler& onForward) {
  window.Attach(session);
  session.welcomeFontName = ui::Look().uiFont.toStdString();
  // The window keeps working while the transport waits for the server.
  session.web.SetPumpHook([&window] { window.Pump(); });
  session.umd.SetPumpHook([&window] { window.Pump(); });
  QObject::connect(&window, &QDialog::finished, qApp, &QCoreApplication::quit);
  onForward = [&window] {
    window.show();
    window.raise();
    window.activateWindow();
  };
  if (ui::ShownReportRequested()) ui::ReportWhenShown(window);
  if (RunMainWindowSetup(session, mode) == SetupOutcome::HandOver) RunInteractiveSetup(session);
  int result = 0;
  if (!session.endRequested) {
    if (ShowWindowAtStart(session)) window.show();
    result = QApplication::exec();
  }
  onForward = nullptr;
  session.web.SetPumpHook({});
  session.umd.SetPumpHook({});
  DestroyMainWindow(session);
  return result;
}

int Run(RunMode mode, ForwardHandler& onForward) {
  CurlGlobal curl;
  if (!curl.Ok()) {
    std::fprintf(stderr, "qvnus: the HTTP transport cannot be initialised\n");
    return 1;
  }
  SessionPlaces places = PlatformPlaces();
  // Without these folders every local file would land in the working folder.
  if (places.commonAppData.empty() || places.tempFolder.empty() || places.programFolder.empty()) {
    std::fprintf(stderr, "qvnus: no application data, temporary or program folder can be found\n");
    return 1;
  }
  std::string error;
  auto pool = platform::ProductPool::Open(places.programFolder, &error);
  if (!pool) {
    // The product pool library is bound at load time: without it the program does not start.
    std::fprintf(stderr, "qvnus: %s\n", error.c_str());
    return 1;
  }
  auto sharedPool = std::make_shared<const platform::ProductPool>(std::move(*pool));

  platform::Registry registry(platform::Registry::DefaultFolder());
  TFoundation core = TFoundation::ForUpdateService(registry);
  TQuickDatabase qdbm;
  TZipExtractor zip;
  TransportOptions options = DefaultTransportOptions();
  auto proxies = std::make_shared<ProxyResolver>(ReadProxySetting(core), &platform::SystemProxiesFor);
  proxies->SetProblemHandler(ProxyProblemWriter(stderr));
  options.proxies = std::move(proxies);
  TUrlMonDownload umd(options);
  WebFetch web(options);
  const platform::Locale& locale = platform::UserLocale();

  if (mode == RunMode::Background) {
    SilentClientUi ui;
    ClientSession session(ClientComponents{ui, registry, core, qdbm, zip, umd, web, locale},
                          PlatformServices(sharedPool), std::move(places));
    if (RunMainWindowSetup(session, mode) == SetupOutcome::HandOver) (void)RunBackgroundCheck(session);
    DestroyMainWindow(session);
    return 0;
  }

  const std::filesystem::path library = places.programFolder + platform::kResourceLibrary;
  auto sounds = std::make_shared<std::optional<platform::ResourceLibrary>>(platform::ResourceLibrary::Open(library));
  ui::MainWindowSounds windowSounds;
  windowSounds.playSound = [sounds](std::string_view name) {
    if (*sounds) platform::PlayResourceSound(**sounds, name);
  };
  try {
    ui::TfMain window(library, windowSounds);
    ClientSession session(ClientComponents{window, registry, core, qdbm, zip, umd, web, locale},
                          PlatformServices(sharedPool), std::move(places));
    return RunWindow(session, window, mode, onForward);
  } catch (const std::runtime_error& e) {
    // The window cannot be built without the resource library's pictures.
    std::fprintf(stderr, "qvnus: %s\n", e.what());
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string first = argc > 1 ? argv[1] : "";
  const RunMode mode = RunModeFromArgument(first);

  // A second instance brings the first forward and ends without touching anything.
  if (platform::BringOtherInstanceForward(kApplicationTitle)) return 0;

  // Later starts find this one through its listener while it runs. Two starts
  // at the same moment both find no instance above; the one that loses the
  // race for the listener ends like any later start.
  ForwardHandler onForward;
  auto listener = platform::InstanceListener::Listen(kApplicationTitle, platform::RuntimeFolder(true), [&onForward] {
    if (onForward) onForward();
  });
  if (!listener && platform::BringOtherInstanceForward(kApplicationTitle)) return 0;
  if (mode == RunMode::Background) return Run(mode, onForward);

  // Without a display the toolkit would abort the program: say what works instead.
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
    std::fprintf(stderr, "qvnus: the window needs a display; \"qvnus /C\" runs the background check\n");
    return 1;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(kApplicationTitle.data(), static_cast<int>(kApplicationTitle.size())));
  QApplication::setQuitOnLastWindowClosed(false);
  ui::LoadBundledFonts();
  std::unique_ptr<QSocketNotifier> requests;
  if (listener) {
    requests = std::make_unique<QSocketNotifier>(listener->Fd(), QSocketNotifier::Read);
    QObject::connect(requests.get(), &QSocketNotifier::activated, [&listener] { (void)listener->HandlePending(); });
  }
  return Run(mode, onForward);
}
