// A 512 MiB download over loopback through TUrlMonDownload, with a progress
// handler that pumps as the main window's does, against the curl command line
// fetching the same URL into a file in the same folder. TUrlMonDownload
// flushes its file to disk before it reports success, so curl's file is
// flushed too (fsync, timed with curl) to compare like with like. Prints the
// throughput of each and their ratio (target: at least 0.9 of curl's).
#include <fcntl.h>
#include <httplib.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "support/CurlHandle.h"
#include "support/PumpHook.h"
#include "support/UrlMonDownload.h"

extern char** environ;

namespace {

constexpr std::size_t kSize = std::size_t{512} << 20;
constexpr int kRounds = 5;

using Clock = std::chrono::steady_clock;

double Seconds(const std::function<bool()>& run, bool& ok) {
  const auto start = Clock::now();
  ok = run();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

bool RunCurl(const std::string& url, const std::filesystem::path& file) {
  const std::string out = file.string();
  const char* argv[] = {"curl", "-s", "-o", out.c_str(), url.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "curl", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
    return false;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  const int fd = ::open(out.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool flushed = ::fsync(fd) == 0;
  ::close(fd);
  return flushed;
}

bool WholeFile(const std::filesystem::path& file) {
  std::error_code error;
  const bool whole = std::filesystem::file_size(file, error) == kSize && !error;
  std::filesystem::remove(file, error);
  return whole;
}

}  // namespace

int main() {
  qvn::CurlGlobal curl;
  std::string pattern = (std::filesystem::temp_directory_path() / "qvn-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const std::filesystem::path folder = pattern;

  static const std::string block(1 << 20, 'Q');
  httplib::Server server;
  server.set_tcp_nodelay(true);
  server.Get("/module.upd", [](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(kSize, "application/octet-stream",
                             [](size_t offset, size_t length, httplib::DataSink& sink) {
                               return sink.write(block.data(), std::min(length, block.size()));
                             });
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread loop([&server] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::yield();
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/module.upd";

  std::size_t pumps = 0;
  const qvn::PumpHook pump = [&pumps] { ++pumps; };
  qvn::TUrlMonDownload umd(qvn::DefaultTransportOptions());
  umd.URL = url;
  umd.Filename = folder / "ours.upd";
  umd.OnProgress = [&pump](qvn::TUrlMonDownload&, std::uint32_t, std::uint32_t, std::uint32_t,
                           bool&) { qvn::Pump(pump); };

  double ours = 1e9, peer = 1e9;
  bool allOk = true;
  for (int round = 0; round < kRounds; ++round) {
    bool ok = false;
    ours = std::min(ours, Seconds([&] { return umd.Download() && WholeFile(umd.Filename); }, ok));
    allOk = allOk && ok;
    peer = std::min(peer, Seconds([&] {
      const auto file = folder / "curl.upd";
      return RunCurl(url, file) && WholeFile(file);
    }, ok));
    allOk = allOk && ok;
  }
  server.stop();
  loop.join();
  std::filesystem::remove_all(folder);
  if (!allOk) {
    std::fprintf(stderr, "bench_download: a download failed\n");
    return 1;
  }

  const double mib = static_cast<double>(kSize) / (1 << 20);
  std::printf("bench_download: %.0f MiB over loopback, best of %d rounds\n", mib, kRounds);
  std::printf("  TUrlMonDownload, pumping handler: %.3f s  %7.1f MiB/s  (%zu pumps)\n", ours,
              mib / ours, pumps);
  std::printf("  curl command line, then fsync:    %.3f s  %7.1f MiB/s\n", peer, mib / peer);
  std::printf("  throughput ratio TUrlMonDownload/curl: %.2f (target >= 0.90)\n", peer / ours);
  return 0;
}
