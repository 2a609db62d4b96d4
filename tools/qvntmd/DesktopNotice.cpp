#include "DesktopNotice.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "base/PosixFile.h"

namespace qvntmd {
namespace {

// Runs a program found on PATH with its standard output captured; the exit
// status, or -1 when it could not run.
int RunCapturing(const std::vector<std::string>& args, std::string& output) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
  qvn::UniqueFd readEnd(fds[0]);
  qvn::UniqueFd writeEnd(fds[1]);
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    ::dup2(fds[1], STDOUT_FILENO);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  writeEnd.reset();
  (void)qvn::ReadAll(readEnd.get(), output);  // what came before a read error counts
  readEnd.reset();  // a program still writing gets SIGPIPE instead of waiting for us
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

NoticeResult ShowDesktopNotice(const std::string& title, const std::string& text) {
  if (!HasDisplay()) return NoticeResult::NotShown;
  // With an action the service reports the click ("default") on standard
  // output once the notice closes.
  std::string output;
  const int status = RunCapturing({"notify-send", "--app-name=" + title, "--icon=system-software-update",
                                   "--action=default=Update Service starten", "--wait", "--", title, text},
                                  output);
  if (status == 0) return output.rfind("default", 0) == 0 ? NoticeResult::Clicked : NoticeResult::Dismissed;
  // An older notify-send without actions: the notice alone.
  output.clear();
  if (RunCapturing({"notify-send", "--app-name=" + title, "--", title, text}, output) == 0) {
    return NoticeResult::Dismissed;
  }
  return NoticeResult::NotShown;
}

}  // namespace qvntmd
