// 1,000 WebGetText calls of an 8-byte file over loopback (each call a fetch of
// its own, through the run's connection cache) against the same 1,000
// requests through one reused libcurl handle. Shows what a single fetch costs
// beyond the request itself.
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "support/CurlHandle.h"
#include "support/HttpSession.h"
#include "support/WebFetch.h"

namespace {

constexpr int kCalls = 1000;
constexpr int kRounds = 5;
constexpr const char* kBody = "ABCD1234";  // a layout.dat

class StringSink : public qvn::DownloadSink {
 public:
  bool Add(const char* data, std::size_t len) override {
    text.append(data, len);
    return true;
  }
  std::string text;
};

}  // namespace

int main() {
  qvn::CurlGlobal curl;
  httplib::Server server;
  server.set_keep_alive_max_count(kCalls * (kRounds + 1));
  server.set_tcp_nodelay(true);  // answers go out at once on a kept connection
  server.Get("/layout.dat", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(kBody, "application/octet-stream");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread loop([&server] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::yield();
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/layout.dat";

  using Clock = std::chrono::steady_clock;
  const qvn::TransportOptions options = qvn::DefaultTransportOptions();
  int failures = 0;

  const qvn::WebFetch fetch(options);
  auto fetches = [&](int calls) {
    for (int i = 0; i < calls; ++i) {
      std::string body;
      if (!fetch.WebGetText(url, body) || body != kBody) ++failures;
    }
  };
  qvn::HttpSession session(options);
  auto reusedGets = [&](int calls) {
    for (int i = 0; i < calls; ++i) {
      StringSink sink;
      if (session.Get(url, sink) != qvn::TransferStatus::Complete || sink.text != kBody) ++failures;
    }
  };
  auto seconds = [](auto&& run) {
    const auto start = Clock::now();
    run();
    return std::chrono::duration<double>(Clock::now() - start).count();
  };

  // Both warmed once (connection set-up, first allocations), then measured in
  // alternating rounds; the best round of each counts.
  fetches(kCalls / 10);
  reusedGets(kCalls / 10);
  double fresh = 1e300, reused = 1e300;
  for (int round = 0; round < kRounds; ++round) {
    fresh = std::min(fresh, seconds([&] { fetches(kCalls); }));
    reused = std::min(reused, seconds([&] { reusedGets(kCalls); }));
  }

  server.stop();
  loop.join();
  if (failures != 0) {
    std::fprintf(stderr, "bench_webgettext: %d requests failed\n", failures);
    return 1;
  }
  std::printf("bench_webgettext: %d requests of an 8-byte file over loopback (best of %d)\n", kCalls, kRounds);
  std::printf("  WebGetText, one fetch each:        %.3f s  %6.1f us/request\n", fresh,
              fresh * 1e6 / kCalls);
  std::printf("  one reused libcurl handle:         %.3f s  %6.1f us/request\n", reused,
              reused * 1e6 / kCalls);
  std::printf("  time ratio WebGetText/reused handle: %.2f\n", fresh / reused);
  return 0;
}
