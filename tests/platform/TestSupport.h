#pragma once
// Helpers of the platform tests: a private temporary folder, environment
// variables set for one test, waiting on a condition with a bound, and a
// started program.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qvn::testing {

// A fresh folder (mode 0700) below the test temporary folder, removed by the destructor.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Sets (or, with nullopt, removes) an environment variable until destroyed.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

// Polls `condition` until it holds or `bound` has passed; gives its last value.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds bound = std::chrono::seconds(20));

// A started program (args[0] is its path); killed and waited for when still
// running at the end. With captureOutput its standard output goes to a pipe.
class ChildProcess {
 public:
  explicit ChildProcess(const std::vector<std::string>& args, bool captureOutput = false);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  pid_t Pid() const { return pid_; }
  // Kills the program and waits for it.
  void Stop();
  // Waits for the end (with a bound); the exit status, or -1.
  int Wait(std::chrono::seconds bound = std::chrono::seconds(60));
  // Everything the program writes on standard output, up to its end.
  std::string Output();

 private:
  pid_t pid_ = -1;
  int output_ = -1;
};

void WriteBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes);
void WriteText(const std::filesystem::path& file, const std::string& text, bool executable = false);
std::string ReadText(const std::filesystem::path& file);

}  // namespace qvn::testing
