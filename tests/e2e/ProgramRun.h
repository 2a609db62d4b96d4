#pragma once
// Runs a built program as a child process with an environment of its own and
// waits for it with a bound (a program that does not end is killed).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qvn::test {

// Exit code of a started child, or nullopt when it did not end within the
// bound (it is then killed) or ended by a signal.
inline std::optional<int> WaitForExit(pid_t pid, std::chrono::seconds bound = std::chrono::seconds(60)) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!WIFEXITED(status)) return std::nullopt;
  return WEXITSTATUS(status);
}

// The argument and environment arrays of one program run.
struct ProgramArgs {
  ProgramArgs(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env) {
    for (const auto& [k, v] : env) envText.push_back(k + "=" + v);
    for (const auto& a : argv) argText.push_back(a);
    for (auto& a : argText) args.push_back(a.data());
    args.push_back(nullptr);
    for (auto& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
  }
  std::vector<std::string> argText, envText;
  std::vector<char*> args, envp;
};

// Exit code, or nullopt when the program did not end within the bound or
// could not be started. With errorFile, standard error goes into that file.
inline std::optional<int> RunProgram(const std::vector<std::string>& argv,
                                     const std::map<std::string, std::string>& env,
                                     std::chrono::seconds bound = std::chrono::seconds(60),
                                     const std::filesystem::path& errorFile = {}) {
  ProgramArgs a(argv, env);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!errorFile.empty()) {
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, a.args[0], &actions, nullptr, a.args.data(), a.envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return std::nullopt;
  return WaitForExit(pid, bound);
}

// Starts `count` runs of one program at the same moment: each child waits on
// a pipe until every child is forked and the pipe is closed, then executes
// the program. Gives the children's ids (fewer when a fork failed).
inline std::vector<pid_t> StartTogether(int count, const std::vector<std::string>& argv,
                                        const std::map<std::string, std::string>& env) {
  ProgramArgs a(argv, env);
  int gate[2];
  std::vector<pid_t> pids;
  if (::pipe2(gate, O_CLOEXEC) != 0) return pids;
  for (int i = 0; i < count; ++i) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      // Only async-signal-safe calls until the program runs.
      ::close(gate[1]);
      char byte;
      while (::read(gate[0], &byte, 1) < 0 && errno == EINTR) {
      }
      ::execve(a.args[0], a.args.data(), a.envp.data());
      ::_exit(127);
    }
    if (pid > 0) pids.push_back(pid);
  }
  ::close(gate[0]);
  ::close(gate[1]);  // every child reads the end of the pipe now
  return pids;
}

// Waits until the file exists and holds a complete last line (a program
// started detached writes it); its content, or nullopt after the bound.
inline std::optional<std::string> WaitForLine(const std::filesystem::path& file,
                                              std::chrono::seconds bound = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream in(file, std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
    if (!text.empty() && text.back() == '\n') return text;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return std::nullopt;
}

}  // namespace qvn::test
