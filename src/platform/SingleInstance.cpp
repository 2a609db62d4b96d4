#include "platform/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "base/PosixFile.h"
#include "platform/ShellFolders.h"

namespace qvn::platform {
namespace {

constexpr char kForwardRequest[] = "forward\n";

std::optional<sockaddr_un> SocketAddress(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string text = path.string();
  if (text.empty() || text.size() >= sizeof address.sun_path) return std::nullopt;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

// Result of connecting to an instance's socket.
struct Connection {
  int fd = -1;           // connected, without blocking
  bool listens = false;  // someone listens there (also when its queue is full)
};

// Connects without blocking: a first instance that hangs with a full queue of
// requests must not hang every later one.
Connection Connect(const std::filesystem::path& path) {
  const auto address = SocketAddress(path);
  if (!address) return {};
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (fd.get() < 0) return {};
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
    return {-1, errno == EAGAIN};
  }
  return {fd.release(), true};
}

bool SendAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::filesystem::path RuntimeFolder(bool create) {
  std::filesystem::path folder;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && *runtime == '/' && IsPrivateFolder(runtime)) {
    folder = std::filesystem::path(runtime) / "KALVORN";
  } else {
    const char* tmp = std::getenv("TMPDIR");
    const std::filesystem::path base = (tmp != nullptr && *tmp == '/') ? tmp : "/tmp";
    folder = base / ("kalvorn-" + std::to_string(::geteuid()));  // the private temporary folder
  }
  if (create) (void)::mkdir(folder.c_str(), 0700);
  return IsPrivateFolder(folder) ? folder : std::filesystem::path();
}

std::filesystem::path InstanceSocketPath(const std::filesystem::path& runtimeFolder, std::string_view title) {
  std::string name;
  for (char c : title) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    name.push_back(plain ? c : '-');
  }
  return runtimeFolder / (name + ".instance");
}

bool BringOtherInstanceForward(std::string_view title, const std::filesystem::path& runtimeFolder) {
  if (runtimeFolder.empty()) return false;
  const Connection connection = Connect(InstanceSocketPath(runtimeFolder, title));
  const UniqueFd fd(connection.fd);
  if (fd.get() < 0) return connection.listens;  // a busy first instance still runs
  (void)SendAll(fd.get(), kForwardRequest, sizeof kForwardRequest - 1);
  return true;
}

bool BringOtherInstanceForward(std::string_view title) {
  return BringOtherInstanceForward(title, RuntimeFolder(false));
}

std::unique_ptr<InstanceListener> InstanceListener::Listen(std::string_view title,
                                                           const std::filesystem::path& runtimeFolder,
                                                           ForwardHandler onForward) {
  if (runtimeFolder.empty() || !IsPrivateFolder(runtimeFolder)) return nullptr;
  const std::filesystem::path path = InstanceSocketPath(runtimeFolder, title);
  const auto address = SocketAddress(path);
  if (!address) return nullptr;

  // Two instances starting together: the lock lets one of them take over a
  // socket file left by an ended instance while the other waits and then
  // finds the new listener.
  const std::filesystem::path lockPath = path.string() + ".lock";
  const UniqueFd lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (lock.get() < 0 || ::flock(lock.get(), LOCK_EX) != 0) return nullptr;

  const Connection other = Connect(path);
  const UniqueFd otherFd(other.fd);
  if (other.listens) return nullptr;  // another instance listens
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) return nullptr;  // not ours to remove
    ::unlink(path.c_str());
  }
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (fd.get() < 0) return nullptr;
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) return nullptr;
  if (::listen(fd.get(), 8) != 0) {
    ::unlink(path.c_str());
    return nullptr;
  }
  return std::unique_ptr<InstanceListener>(new InstanceListener(fd.release(), path, std::move(onForward)));
}

InstanceListener::InstanceListener(int fd, std::filesystem::path path, ForwardHandler onForward)
    : fd_(fd), path_(std::move(path)), onForward_(std::move(onForward)) {}

InstanceListener::~InstanceListener() {
  ::close(fd_);
  ::unlink(path_.c_str());
}

int InstanceListener::HandlePending() {
  int handled = 0;
  for (;;) {
    const UniqueFd client(::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC));
    if (client.get() < 0) {
      if (errno == EINTR) continue;
      break;  // EAGAIN: nothing more waiting
    }
    // The request is a few bytes sent right after connecting; a client that
    // sent nothing yet is not waited for beyond a short bound.
    timeval wait{0, 200000};
    ::setsockopt(client.get(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    char buffer[sizeof kForwardRequest] = {};
    const ssize_t n = ::recv(client.get(), buffer, sizeof buffer - 1, 0);
    if (n == static_cast<ssize_t>(sizeof kForwardRequest - 1) &&
        std::memcmp(buffer, kForwardRequest, sizeof kForwardRequest - 1) == 0) {
      ++handled;
      if (onForward_) onForward_();
    }
  }
  return handled;
}

}  // namespace qvn::platform
