// Installation fingerprint of a folder of 2,000 program files (1 GiB in all),
// measured against reading the same files once into a reused buffer (the
// floor: every byte has to be read).
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "main/InstallationFingerprint.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kFiles = 2000;
constexpr size_t kFileBytes = (size_t{1} << 30) / kFiles;  // 1 GiB in all
constexpr int kRounds = 3;

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Reads every file once; gives the byte count so the reads cannot be dropped.
size_t ReadAll(const std::vector<fs::path>& files, std::vector<char>& buffer) {
  size_t total = 0;
  for (const fs::path& file : files) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    for (;;) {
      const ssize_t n = ::read(fd, buffer.data(), buffer.size());
      if (n <= 0) break;
      total += static_cast<size_t>(n) + static_cast<unsigned char>(buffer[0]);
    }
    ::close(fd);
  }
  return total;
}

}  // namespace

int main() {
  std::string pattern = (fs::temp_directory_path() / "qvn-bench-fingerprint-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  const fs::path folder = pattern;

  std::vector<fs::path> files;
  std::vector<char> content(kFileBytes);
  std::mt19937 random(42);
  for (char& c : content) c = static_cast<char>(random());
  for (int i = 0; i < kFiles; ++i) {
    const fs::path file = folder / ("module" + std::to_string(i) + (i % 2 ? ".dll" : ".exe"));
    content[0] = static_cast<char>(i);
    FILE* out = std::fopen(file.c_str(), "wb");
    if (!out || std::fwrite(content.data(), 1, content.size(), out) != content.size()) return 1;
    std::fclose(out);
    files.push_back(file);
  }

  std::vector<char> buffer(256 * 1024);
  std::string fingerprint = qvn::InstallationFingerprint(folder);  // warm the page cache
  size_t bytes = ReadAll(files, buffer);

  double best_fp = 1e300, best_read = 1e300;
  for (int round = 0; round < kRounds; ++round) {
    auto t0 = Clock::now();
    fingerprint = qvn::InstallationFingerprint(folder);
    auto t1 = Clock::now();
    bytes += ReadAll(files, buffer);
    auto t2 = Clock::now();
    best_fp = std::min(best_fp, Millis(t1 - t0));
    best_read = std::min(best_read, Millis(t2 - t1));
  }

  std::printf("installation fingerprint, %d files, 1 GiB (best of %d): %.1f ms (%s)\n", kFiles,
              kRounds, best_fp, fingerprint.c_str());
  std::printf("peer: reading the same files once: %.1f ms (%zu)\n", best_read, bytes % 1000);
  std::printf("ratio fingerprint / peer: %.2f\n", best_fp / best_read);

  std::error_code ec;
  fs::remove_all(folder, ec);
  return 0;
}
