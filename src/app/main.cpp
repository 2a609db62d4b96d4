// qvnus: process start of the update client. One instance runs at a time; a
// second start only brings the first forward. "/C" runs the background check
// and ends; the interactive windows are not part of this program yet.
#include <cstdio>
#include <memory>
#include <string>

#include "main/BackgroundCheck.h"
#include "main/ClientSession.h"
#include "main/PlatformServices.h"
#include "main/ProxyNotice.h"
#include "main/SilentClientUi.h"
#include "main/Startup.h"
#include "messages/QuickDatabase.h"
#include "platform/Locale.h"
#include "platform/ProductPool.h"
#include "platform/ProgramVersion.h"
#include "platform/Registry.h"
#include "platform/SingleInstance.h"
#include "platform/SystemProxy.h"
#include "support/CurlHandle.h"
#include "support/Foundation.h"
#include "support/ProxyResolver.h"
#include "support/TransportOptions.h"
#include "support/UrlMonDownload.h"
#include "support/WebFetch.h"
#include "support/ZipExtractor.h"

QVN_PROGRAM_VERSION("KALVORN Update Services", "qvnus");

namespace {

using namespace qvn;

int Run(RunMode mode) {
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
  SilentClientUi ui;
  ClientSession session(ClientComponents{ui, registry, core, qdbm, zip, umd, web, platform::UserLocale()},
                        PlatformServices(sharedPool), std::move(places));

  if (RunMainWindowSetup(session, mode) == SetupOutcome::HandOver && mode == RunMode::Background) {
    (void)RunBackgroundCheck(session);
  }
  // A hidden start has no window that anything could show: it ends after the set-up.
  DestroyMainWindow(session);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string first = argc > 1 ? argv[1] : "";
  const RunMode mode = RunModeFromArgument(first);

  // A second instance brings the first forward and ends without touching anything.
  if (platform::BringOtherInstanceForward(kApplicationTitle)) return 0;

  if (mode == RunMode::Interactive) {
    std::fprintf(stderr,
                 "qvnus: the windows of the interactive mode are not built yet; "
                 "\"qvnus /C\" runs the background check\n");
    return 1;
  }
  // Later starts find this one through its listener while it runs. Two starts
  // at the same moment both find no instance above; the one that loses the
  // race for the listener ends like any later start.
  auto listener = platform::InstanceListener::Listen(kApplicationTitle, platform::RuntimeFolder(true), [] {});
  if (!listener && platform::BringOtherInstanceForward(kApplicationTitle)) return 0;
  return Run(mode);
}
