#pragma once
// One running instance per user and title. The first instance listens on a
// local socket in the user's private runtime folder; a later one connects,
// asks it to come forward and ends. Asking touches no file.
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

namespace qvn::platform {

// $XDG_RUNTIME_DIR/KALVORN when XDG_RUNTIME_DIR names a private folder, else
// the private temporary folder <$TMPDIR or /tmp>/kalvorn-<uid>. With `create`
// the folder is made (mode 0700);
// it is accepted only when it is a real folder (not a link) owned by the user
// and closed to others. Empty when it is unusable.
[[nodiscard]] std::filesystem::path RuntimeFolder(bool create);

// Socket path for a title inside `runtimeFolder` (the title reduced to a safe
// file name).
[[nodiscard]] std::filesystem::path InstanceSocketPath(const std::filesystem::path& runtimeFolder,
                                                       std::string_view title);

// Asks a running instance with this title to come forward. True when one
// listens (the caller then ends at once), also when it is too busy to take
// the request; never blocks. Creates, changes and deletes nothing.
[[nodiscard]] bool BringOtherInstanceForward(std::string_view title,
                                             const std::filesystem::path& runtimeFolder);
[[nodiscard]] bool BringOtherInstanceForward(std::string_view title);  // in RuntimeFolder(false)

// The first instance's side: owns the listening socket (removed again when
// destroyed). The owner watches Fd() for readability (a QSocketNotifier, poll)
// and then calls HandlePending(), which runs `onForward` once per request.
class InstanceListener {
 public:
  using ForwardHandler = std::function<void()>;

  // Nothing when another instance already listens under this title or the
  // socket cannot be made. A socket file left by an ended instance is replaced.
  [[nodiscard]] static std::unique_ptr<InstanceListener> Listen(std::string_view title,
                                                                const std::filesystem::path& runtimeFolder,
                                                                ForwardHandler onForward);

  ~InstanceListener();
  InstanceListener(const InstanceListener&) = delete;
  InstanceListener& operator=(const InstanceListener&) = delete;

  int Fd() const { return fd_; }
  const std::filesystem::path& SocketPath() const { return path_; }
  // Accepts the waiting requests without blocking; gives how many were handled.
  int HandlePending();

 private:
  InstanceListener(int fd, std::filesystem::path path, ForwardHandler onForward);
  int fd_;
  std::filesystem::path path_;
  ForwardHandler onForward_;
};

}  // namespace qvn::platform
