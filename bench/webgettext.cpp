// 1,000 WebGetText calls of an 8-byte file over loopback (each call a fetch of
// its own, through the run's connection cache) against the same 1,000
// requests through one reused libcurl handle. Shows what a single fetch costs
// beyond the request itself.
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "support/CurlHandle.h"
#include "support/HttpSession.h"
#include "support/WebFetch.h"

namespace {

constexpr int kCalls = 1000;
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
  server.set_keep_alive_max_count(kCalls + 1);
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
  auto start = Clock::now();
  for (int i = 0; i < kCalls; ++i) {
    std::string body;
    if (!fetch.WebGetText(url, body) || body != kBody) ++failures;
  }
  const double fresh = std::chrono::duration<double>(Clock::now() - start).count();

  qvn::HttpSession session(options);
  start = Clock::now();
  for (int i = 0; i < kCalls; ++i) {
    StringSink sink;
    if (session.Get(url, sink) != qvn::TransferStatus::Complete || sink.text != kBody) ++failures;
  }
  const double reused = std::chrono::duration<double>(Clock::now() - start).count();

  server.stop();
  loop.join();
  if (failures != 0) {
    std::fprintf(stderr, "bench_webgettext: %d requests failed\n", failures);
    return 1;
  }
  std::printf("bench_webgettext: %d requests of an 8-byte file over loopback\n", kCalls);
  std::printf("  WebGetText, one fetch each:        %.3f s  %6.1f us/request\n", fresh,
              fresh * 1e6 / kCalls);
  std::printf("  one reused libcurl handle:         %.3f s  %6.1f us/request\n", reused,
              reused * 1e6 / kCalls);
  std::printf("  time ratio WebGetText/reused handle: %.2f\n", fresh / reused);
  return 0;
}
