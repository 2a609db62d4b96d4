#include "platform/Shell.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/PosixFile.h"

namespace qvn::platform {
namespace {

bool IsWebAddress(std::string_view file) {
  const auto colon = file.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  for (char c : file.substr(0, colon)) {
    const bool schemeChar = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                            c == '+' || c == '-' || c == '.';
    if (!schemeChar) return false;
  }
  return file.substr(colon).starts_with("://") || file.substr(0, colon) == "mailto";
}

bool IsProgram(const std::string& file) {
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(file.c_str(), X_OK) == 0;
}

// Runs argv detached: a child starts a new session and forks the program's
// process, then ends at once, so the program is adopted by init and never
// waited for here. A close-on-exec pipe reports whether exec succeeded.
bool SpawnDetached(const std::vector<std::string>& args, bool searchPath) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  UniqueFd readEnd(fds[0]);
  UniqueFd writeEnd(fds[1]);

  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    ::setsid();
    const pid_t program = ::fork();
    if (program == 0) {
      const int devNull = ::open("/dev/null", O_RDONLY);
      if (devNull >= 0) {
        ::dup2(devNull, STDIN_FILENO);
        ::close(devNull);
      }
      if (searchPath) {
        ::execvp(argv[0], argv.data());
      } else {
        ::execv(argv[0], argv.data());
      }
      const int error = errno;
      (void)!::write(writeEnd.get(), &error, sizeof error);
      ::_exit(127);
    }
    if (program < 0) {
      const int error = errno;
      (void)!::write(writeEnd.get(), &error, sizeof error);
    }
    ::_exit(0);
  }
  writeEnd.reset();
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // EOF: the program's exec closed the pipe; data: the exec or fork failed.
  int error = 0;
  ssize_t n;
  while ((n = ::read(readEnd.get(), &error, sizeof error)) < 0 && errno == EINTR) {
  }
  return n == 0;
}

}  // namespace

bool ShellOpen(std::string_view file, std::string_view parameters) {
  if (file.empty()) return false;
  const std::string target(file);
  if (!IsWebAddress(file) && IsProgram(target)) {
    std::vector<std::string> args{target};
    if (!parameters.empty()) args.emplace_back(parameters);
    return SpawnDetached(args, false);
  }
  if (!IsWebAddress(file) && ::access(target.c_str(), F_OK) != 0) return false;
  return SpawnDetached({"xdg-open", target}, true);
}

std::string ParameterString(int argc, const char* const* argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  return text;
}

}  // namespace qvn::platform
