// Extraction of a large deflated module package, plain and AES-256, and of an
// AES-256 package of half random, half zero data (7z -mx=1: the zero half
// inflates fast, so the member's CRC weighs more), against `7z x` of the same
// file in the same run. Prints the time ratio (targets: within 1.2 of 7z; the
// half-zero package at most 1.0) and the peak memory of both on a large and a
// small package (target: independent of the package size).
//   bench_extract [PACKAGE_MIB]     default 256
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/ZipExtractor.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kDeflatedPercent = 90;
const std::string kPassword = "{8F1B2C3D-4E5F-4A6B-9C7D-0E1F2A3B4C5D}UPD00042";

struct Run {
  double seconds = 0;     // wall clock
  double cpuSeconds = 0;  // user + system
  long maxRssKiB = 0;
  bool ok = false;
};

// Content that deflates to about 90 % of its size: noise with runs of text,
// like a program file with its resources.
void WriteMember(const fs::path& path, uint64_t size) {
  std::ofstream out(path, std::ios::binary);
  std::vector<char> block(1 << 20);
  uint64_t x = 0x9E3779B97F4A7C15ull;
  for (uint64_t done = 0; done < size;) {
    for (size_t i = 0; i < block.size();) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      if ((x & 15) == 0) {
        const std::string text = "resource string " + std::to_string(x % 1000) + "\r\n";
        for (char c : text) {
          if (i < block.size()) block[i++] = c;
        }
      } else {
        for (int k = 0; k < 8 && i < block.size(); ++k) block[i++] = static_cast<char>(x >> (8 * k));
      }
    }
    const uint64_t n = std::min<uint64_t>(block.size(), size - done);
    out.write(block.data(), static_cast<std::streamsize>(n));
    done += n;
  }
}

// Blocks of noise and of zero bytes in turn: half random, half zero.
void WriteHalfZeroMember(const fs::path& path, uint64_t size) {
  std::ofstream out(path, std::ios::binary);
  std::vector<char> noise(1 << 20);
  const std::vector<char> zeros(1 << 20, 0);
  uint64_t x = 0x2545F4914F6CDD1Dull;
  for (uint64_t done = 0, block = 0; done < size; ++block) {
    if (block % 2 == 0) {
      for (size_t i = 0; i < noise.size(); i += 8) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        std::memcpy(&noise[i], &x, 8);
      }
    }
    const std::vector<char>& data = block % 2 == 0 ? noise : zeros;
    const uint64_t n = std::min<uint64_t>(data.size(), size - done);
    out.write(data.data(), static_cast<std::streamsize>(n));
    done += n;
  }
}

bool Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

Run Finish(pid_t pid, std::chrono::steady_clock::time_point start) {
  int status = 0;
  rusage usage{};
  Run run;
  if (::wait4(pid, &status, 0, &usage) != pid) return run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                   (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  run.maxRssKiB = usage.ru_maxrss;
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

Run RunOurs(const fs::path& zip, const fs::path& dest, int expected) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    qvn::TZipExtractor x;
    x.ZipName = zip.string();
    x.Password = kPassword;
    x.DestDir = dest.string();
    int count = -1;
    try {
      count = x.Extract();
    } catch (...) {
    }
    ::_exit(count == expected ? 0 : 1);
  }
  return Finish(pid, start);
}

Run RunSevenZip(const fs::path& zip, const fs::path& dest) {
  const std::string out = "-o" + dest.string();
  const std::string pass = "-p" + kPassword;
  const std::string file = zip.string();
  const char* argv[] = {"7z", "x", "-y", "-bso0", "-bsp0", pass.c_str(), out.c_str(), file.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int rc = ::posix_spawnp(&pid, "7z", &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return {};
  return Finish(pid, start);
}

// Best of `rounds` alternating runs of both extractors into fresh folders.
std::pair<Run, Run> Measure(const fs::path& zip, const fs::path& work, int rounds) {
  Run best[2];
  for (int r = 0; r < rounds; ++r) {
    for (int which = 0; which < 2; ++which) {
      const fs::path dest = work / "out";
      fs::remove_all(dest);
      fs::create_directories(dest);
      ::sync();
      const Run run = which == 0 ? RunOurs(zip, dest, 1) : RunSevenZip(zip, dest);
      if (!run.ok) {
        std::fprintf(stderr, "%s failed on %s\n", which == 0 ? "extractor" : "7z x", zip.c_str());
        std::exit(1);
      }
      if (r == 0 || run.seconds < best[which].seconds) best[which].seconds = run.seconds;
      if (r == 0 || run.cpuSeconds < best[which].cpuSeconds) best[which].cpuSeconds = run.cpuSeconds;
      best[which].maxRssKiB = std::max(best[which].maxRssKiB, run.maxRssKiB);
      best[which].ok = true;
    }
  }
  fs::remove_all(work / "out");
  return {best[0], best[1]};
}

}  // namespace

int main(int argc, char** argv) {
  const uint64_t packageMiB = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 256;
  const uint64_t smallMiB = 16;
  std::string pattern = (fs::temp_directory_path() / "qvnbenchXXXXXX").string();
  if (!::mkdtemp(pattern.data())) return 1;
  const fs::path work = pattern;

  // Member sizes chosen so that the deflated packages come out near the sizes asked for.
  const uint64_t memberBytes = packageMiB * 1024 * 1024 * 100 / kDeflatedPercent;
  const uint64_t smallBytes = smallMiB * 1024 * 1024 * 100 / kDeflatedPercent;
  fs::create_directories(work / "big");
  fs::create_directories(work / "small");
  fs::create_directories(work / "halfzero");
  WriteMember(work / "big" / "module.bin", memberBytes);
  WriteHalfZeroMember(work / "halfzero" / "module.bin", packageMiB * 1024 * 1024);
  WriteMember(work / "small" / "module.bin", smallBytes);
  struct Package {
    const char* label;
    fs::path path;
  };
  const std::string w = work.string();
  const bool made =
      Shell("cd " + w + "/big && 7z a -tzip -mm=Deflate -mx=1 " + w + "/plain.upd module.bin") &&
      Shell("cd " + w + "/big && 7z a -tzip -mm=Deflate -mx=1 -mem=AES256 '-p" + kPassword + "' " + w +
            "/aes.upd module.bin") &&
      Shell("cd " + w + "/small && 7z a -tzip -mm=Deflate -mx=1 -mem=AES256 '-p" + kPassword + "' " + w +
            "/small.upd module.bin") &&
      Shell("cd " + w + "/halfzero && 7z a -tzip -mem=AES256 -mx=1 '-p" + kPassword + "' " + w +
            "/halfzero.upd module.bin");
  fs::remove_all(work / "big");
  fs::remove_all(work / "small");
  fs::remove_all(work / "halfzero");
  if (!made) {
    std::fprintf(stderr, "could not make the packages with 7z\n");
    fs::remove_all(work);
    return 1;
  }

  std::printf("extraction of a deflated package (member %.0f MiB; half zero: %.0f MiB) vs 7z x, best of 3\n",
              memberBytes / 1048576.0, static_cast<double>(packageMiB));
  std::printf("%-18s %9s %8s %8s %13s %10s %10s %13s\n", "package", "size MiB", "qvn s", "7z x s",
              "ratio qvn/7z", "qvn cpu s", "7z cpu s", "cpu ratio");
  const Package packages[] = {{"plain deflate", work / "plain.upd"},
                              {"AES-256 deflate", work / "aes.upd"},
                              {"AES-256 half zero", work / "halfzero.upd"}};
  long oursBigRss = 0, sevenBigRss = 0;
  for (const Package& p : packages) {
    const auto [ours, seven] = Measure(p.path, work, 3);
    std::printf("%-18s %9.1f %8.3f %8.3f %13.2f %10.3f %10.3f %13.2f\n", p.label,
                fs::file_size(p.path) / 1048576.0, ours.seconds, seven.seconds, ours.seconds / seven.seconds,
                ours.cpuSeconds, seven.cpuSeconds, ours.cpuSeconds / seven.cpuSeconds);
    oursBigRss = std::max(oursBigRss, ours.maxRssKiB);
    sevenBigRss = std::max(sevenBigRss, seven.maxRssKiB);
  }
  const auto [oursSmall, sevenSmall] = Measure(work / "small.upd", work, 1);
  std::printf("peak memory (max RSS): qvn %.1f MiB on the %.0f MiB package, %.1f MiB on the %.0f MiB package;"
              " 7z x %.1f MiB / %.1f MiB\n",
              oursBigRss / 1024.0, fs::file_size(work / "aes.upd") / 1048576.0, oursSmall.maxRssKiB / 1024.0,
              fs::file_size(work / "small.upd") / 1048576.0, sevenBigRss / 1024.0, sevenSmall.maxRssKiB / 1024.0);
  std::printf("targets: ratio <= 1.20, AES-256 half zero <= 1.00; qvn peak memory independent of the"
              " package size\n");
  fs::remove_all(work);
  return 0;
}
