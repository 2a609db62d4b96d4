// Throughput and peak memory of FileCrcValue on a 256 MiB file against zlib's
// crc32 over the same bytes, read the same way (64 KiB blocks), in the same run.
// Each measurement runs in a forked child so that its resident-set growth can
// be read on its own.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "support/Crc32.h"

namespace {

constexpr std::size_t kFileSize = 256u * 1024 * 1024;
constexpr std::size_t kBlock = 64 * 1024;
constexpr int kRounds = 3;

struct Sample {
  uint32_t crc = 0;
  double seconds = 0;
  long rssGrowthKiB = 0;  // peak resident set during the run minus before it
};

long StatusKiB(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::size_t len = std::strlen(field);
  while (std::getline(in, line)) {
    if (line.compare(0, len, field) == 0) return std::strtol(line.c_str() + len + 1, nullptr, 10);
  }
  return -1;
}

uint32_t ZlibFileCrc(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  const auto buffer = std::make_unique<unsigned char[]>(kBlock);
  uLong crc = crc32(0L, Z_NULL, 0);
  for (;;) {
    const ssize_t n = ::read(fd, buffer.get(), kBlock);
    if (n <= 0) break;
    crc = crc32(crc, buffer.get(), static_cast<uInt>(n));
  }
  ::close(fd);
  return static_cast<uint32_t>(crc);
}

// Runs fn in a forked child and collects its result, time and memory growth.
template <typename Fn>
Sample InChild(Fn fn) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) std::exit(1);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipeFds[0]);
    // Reset the high-water mark to the current resident set.
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
      std::fputs("5", f);
      std::fclose(f);
    }
    const long before = StatusKiB("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    Sample s;
    s.crc = fn();
    s.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    s.rssGrowthKiB = StatusKiB("VmHWM:") - before;
    const ssize_t w = ::write(pipeFds[1], &s, sizeof s);
    ::_exit(w == sizeof s ? 0 : 1);
  }
  ::close(pipeFds[1]);
  Sample s;
  const ssize_t r = ::read(pipeFds[0], &s, sizeof s);
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (r != sizeof s) std::exit(1);
  return s;
}

double MiBPerSecond(double seconds) { return (kFileSize / (1024.0 * 1024.0)) / seconds; }

}  // namespace

int main() {
  namespace fs = std::filesystem;
  std::string dirTemplate = (fs::temp_directory_path() / "bench_crc_XXXXXX").string();
  if (!::mkdtemp(dirTemplate.data())) return 1;
  const fs::path dir = dirTemplate;
  const std::string file = (dir / "data.bin").string();
  {
    std::ofstream out(file, std::ios::binary);
    std::mt19937_64 rng(42);
    std::vector<uint64_t> block(kBlock / 8);
    for (std::size_t done = 0; done < kFileSize; done += kBlock) {
      for (auto& v : block) v = rng();
      out.write(reinterpret_cast<const char*>(block.data()), kBlock);
    }
  }
  (void)ZlibFileCrc(file);  // bring the file into the page cache for both

  Sample ours{}, peer{};
  ours.seconds = peer.seconds = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    const Sample a = InChild([&] { return qvn::FileCrcValue(file); });
    const Sample b = InChild([&] { return ZlibFileCrc(file); });
    if (a.seconds < ours.seconds) ours = a;
    if (b.seconds < peer.seconds) peer = b;
  }

  // The same comparison without the reads: one 64 MiB buffer in memory.
  std::vector<unsigned char> buffer(64u * 1024 * 1024);
  std::mt19937_64 rng(7);
  for (auto& c : buffer) c = static_cast<unsigned char>(rng());
  double memOurs = 1e9, memPeer = 1e9;
  uint32_t memCrcOurs = 0, memCrcPeer = 0;
  for (int round = 0; round < kRounds; ++round) {
    auto t0 = std::chrono::steady_clock::now();
    uint32_t reg = qvn::kCrcInitialRegister;
    qvn::CrcUpdate(buffer.data(), buffer.size(), reg);
    memCrcOurs = ~reg;
    auto t1 = std::chrono::steady_clock::now();
    memCrcPeer = static_cast<uint32_t>(crc32(0L, buffer.data(), static_cast<uInt>(buffer.size())));
    auto t2 = std::chrono::steady_clock::now();
    memOurs = std::min(memOurs, std::chrono::duration<double>(t1 - t0).count());
    memPeer = std::min(memPeer, std::chrono::duration<double>(t2 - t1).count());
  }
  fs::remove_all(dir);

  std::printf("file of %zu MiB, read in %zu KiB blocks, best of %d runs\n", kFileSize >> 20,
              kBlock >> 10, kRounds);
  std::printf("FileCrcValue : %08X  %8.1f MiB/s  peak RSS growth %ld KiB\n", ours.crc,
              MiBPerSecond(ours.seconds), ours.rssGrowthKiB);
  std::printf("zlib crc32   : %08X  %8.1f MiB/s  peak RSS growth %ld KiB\n", peer.crc,
              MiBPerSecond(peer.seconds), peer.rssGrowthKiB);
  std::printf("throughput ratio (ours / zlib): %.2f%s\n", peer.seconds / ours.seconds,
              ours.crc == peer.crc ? "" : "  VALUES DIFFER");
  std::printf("in memory, 64 MiB: CrcUpdate %.1f MiB/s, zlib %.1f MiB/s, ratio %.2f%s\n",
              64 / memOurs, 64 / memPeer, memPeer / memOurs,
              memCrcOurs == memCrcPeer ? "" : "  VALUES DIFFER");
  return ours.crc == peer.crc && memCrcOurs == memCrcPeer ? 0 : 1;
}
