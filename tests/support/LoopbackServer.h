#pragma once
// An in-process HTTP server for tests: cpp-httplib on 127.0.0.1 with an
// ephemeral port, its accept loop on a thread of its own. Register handlers on
// Http() before Start(); the destructor stops the server and joins the thread.
//
// Handlers that must hold a request open (a stalled or silent server) wait in
// WaitForRelease; Stop() releases them first, so stopping never hangs.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace qvn::test {

class LoopbackServer {
 public:
  LoopbackServer() {
    // A client that hangs up mid-body must not end the test program.
    std::signal(SIGPIPE, SIG_IGN);
    server_.set_keep_alive_timeout(1);
  }
  ~LoopbackServer() { Stop(); }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  httplib::Server& Http() { return server_; }

  // Binds an ephemeral port on 127.0.0.1, starts the accept loop and waits
  // (at most bound) until it runs. False when either fails.
  [[nodiscard]] bool Start(std::chrono::milliseconds bound = std::chrono::seconds(10)) {
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return false;
    thread_ = std::thread([this] {
      server_.listen_after_bind();
      loop_ended_ = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!server_.is_running()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::yield();
    }
    return true;
  }

  void Stop() {
    Release();
    if (thread_.joinable()) {
      // stop() acts only once the loop runs; after a failed Start the loop
      // may still be starting (or may have ended already).
      while (!server_.is_running() && !loop_ended_) std::this_thread::yield();
      server_.stop();
      thread_.join();
    }
  }

  int Port() const { return port_; }

  // "http://127.0.0.1:PORT/" + path (a leading "/" of path is dropped).
  std::string Url(std::string_view path = "") const {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + std::string(path);
  }

  // Blocks a handler until Release() or Stop(), at most bound; true when released.
  bool WaitForRelease(std::chrono::milliseconds bound = std::chrono::seconds(60)) {
    std::unique_lock lock(mutex_);
    return released_cv_.wait_for(lock, bound, [this] { return released_; });
  }

  void Release() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    released_cv_.notify_all();
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = -1;
  std::atomic<bool> loop_ended_{false};
  std::mutex mutex_;
  std::condition_variable released_cv_;
  bool released_ = false;
};

}  // namespace qvn::test
