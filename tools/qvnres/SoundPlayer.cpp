#include "SoundPlayer.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace qvnres {
namespace {

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// A playback device of ALSA (/dev/snd/pcmC*D*p).
bool HasAlsaPlayback() {
  DIR* dir = ::opendir("/dev/snd");
  if (dir == nullptr) return false;
  bool found = false;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.rfind("pcm", 0) == 0 && name.back() == 'p') found = true;
  }
  ::closedir(dir);
  return found;
}

bool HasSoundServer() {
  if (const char* server = std::getenv("PULSE_SERVER"); server != nullptr && *server != '\0') return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') return false;
  return Exists(std::string(runtime) + "/pulse/native") || Exists(std::string(runtime) + "/pipewire-0");
}

std::string FindOnPath(const char* program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
  std::string folders = path;
  std::size_t start = 0;
  while (start <= folders.size()) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    const std::string candidate = folders.substr(start, end - start) + "/" + program;
    if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

// The player and its arguments; it reads the sound from standard input.
std::vector<std::string> ChoosePlayer() {
  if (HasSoundServer()) {
    if (std::string p = FindOnPath("paplay"); !p.empty()) return {p};
  }
  if (HasAlsaPlayback()) {
    if (std::string p = FindOnPath("aplay"); !p.empty()) return {p, "-q"};
  }
  return {};
}

}  // namespace

void PlayWave(const unsigned char* data, std::size_t size) {
  const std::vector<std::string> player = ChoosePlayer();
  if (player.empty()) return;
  std::vector<char*> argv;
  for (const std::string& a : player) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  // A socket pair instead of a pipe: writing to a player that failed to start
  // gives an error, not SIGPIPE.
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return;
  const pid_t child = ::fork();
  if (child == 0) {
    ::setsid();
    if (::fork() == 0) {
      ::dup2(fds[1], STDIN_FILENO);
      const int devNull = ::open("/dev/null", O_WRONLY);
      if (devNull >= 0) {
        ::dup2(devNull, STDOUT_FILENO);
        ::dup2(devNull, STDERR_FILENO);
      }
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  if (child > 0) {
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    ::shutdown(fds[0], SHUT_RD);
    std::size_t done = 0;
    while (done < size) {
      const ssize_t n = ::send(fds[0], data + done, size - done, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
  }
  ::close(fds[0]);
}

}  // namespace qvnres
