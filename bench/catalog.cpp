// Catalog refresh of 200 installed products against a loopback update server,
// measured against its floor: the same 200 layout.dat GETs over one reused
// libcurl handle. Every product has its update available with its description
// already cached (the second opening of the updates page).
#include <curl/curl.h>
#include <httplib.h>
#include <stdlib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "main/ClientSession.h"
#include "main/SilentClientUi.h"
#include "main/UpdateCatalog.h"
#include "messages/QuickDatabase.h"
#include "platform/Locale.h"
#include "platform/Registry.h"
#include "support/FileUtil.h"
#include "support/Foundation.h"
#include "support/UrlMonDownload.h"
#include "support/WebFetch.h"
#include "support/ZipExtractor.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kProducts = 200;
constexpr int kRounds = 5;

std::string AppId(int i) {
  char text[64];
  std::snprintf(text, sizeof text, "{1A2B3C4D-0000-4000-8000-%012d}", i);
  return text;
}

size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main() {
  std::signal(SIGPIPE, SIG_IGN);
  std::string pattern = (fs::temp_directory_path() / "qvn-bench-catalog-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  const fs::path root = pattern;

  httplib::Server server;
  // Header and body go out in separate writes: without this, Nagle's
  // algorithm and the client's delayed ACK add ~40 ms to each reused-connection answer.
  server.set_tcp_nodelay(true);
  server.Get(R"(/([^/]+)/layout\.dat)", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("UPD00001", "application/octet-stream");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread loop([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::yield();
  const std::string base = "http://127.0.0.1:" + std::to_string(port) + "/";

  qvn::TransportOptions options;
  qvn::platform::Registry registry(root / "registry");
  qvn::TFoundation core = qvn::TFoundation::ForUpdateService(registry);
  qvn::TQuickDatabase qdbm;
  qvn::TZipExtractor zip;
  qvn::TUrlMonDownload umd(options);
  qvn::WebFetch web(options);
  qvn::platform::Locale locale = qvn::platform::Locale::German();
  qvn::SilentClientUi ui;
  qvn::SessionPlaces places;
  places.serverUrl = base;
  qvn::ClientSession session({ui, registry, core, qdbm, zip, umd, web, locale}, {}, places);
  session.dataDir = (root / "data").string() + "/";
  session.cacheDir = session.dataDir + "Cache/";
  session.logsDir = session.dataDir + "Logs/";
  session.historyFile = session.dataDir + "history.log";
  session.backgroundMode = false;  // the interactive refresh: rows, counters, history

  std::vector<std::string> folders;
  for (int i = 0; i < kProducts; ++i) {
    const std::string app = AppId(i);
    session.installedProducts.push_back(app);
    folders.push_back(app.substr(1, app.size() - 2));
    const std::string cache = session.cacheDir + app + "/UPD00001/";
    if (!qvn::EnsureDirectory(cache) ||
        !qvn::WriteFileBytes(cache + "update.ini",
                             "[Info]\r\nTitle=Produkt " + std::to_string(i) +
                                 "\r\nDate=07EA0C06\r\nSizeTotal=123456\r\nDescription_DE=Text\r\n")) {
      return 1;
    }
  }

  // Warm both paths once (connection set-up, page cache).
  qvn::RefreshUpdateCatalog(session);
  if (session.updateCount != kProducts) {
    std::fprintf(stderr, "unexpected update count %d\n", session.updateCount);
    return 1;
  }

  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
  auto rawGets = [&] {
    for (const std::string& folder : folders) {
      const std::string url = base + folder + "/layout.dat";
      curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
      curl_easy_perform(curl);
    }
  };
  rawGets();

  double best_refresh = 1e300, best_raw = 1e300;
  for (int round = 0; round < kRounds; ++round) {
    auto t0 = Clock::now();
    qvn::RefreshUpdateCatalog(session);
    auto t1 = Clock::now();
    rawGets();
    auto t2 = Clock::now();
    best_refresh = std::min(best_refresh, Millis(t1 - t0));
    best_raw = std::min(best_raw, Millis(t2 - t1));
  }
  curl_easy_cleanup(curl);

  std::printf("catalog refresh, %d products (best of %d): %.1f ms\n", kProducts, kRounds, best_refresh);
  std::printf("peer: %d layout.dat GETs over one reused libcurl handle: %.1f ms\n", kProducts, best_raw);
  std::printf("ratio refresh / peer: %.2f\n", best_refresh / best_raw);

  server.stop();
  loop.join();
  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}
