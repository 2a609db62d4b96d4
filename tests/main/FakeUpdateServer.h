#pragma once
// Test helpers without a session: a temporary folder, file reading and
// writing, and an in-process update server on 127.0.0.1 that serves a map of
// files and logs every request target.
#include <httplib.h>
#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace qvn::test {

// A fresh folder below the system's temporary folder, removed again at the end.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qvn-test-XXXXXX").string();
    if (char* made = ::mkdtemp(pattern.data())) path_ = made;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  // path + "/" + name + "/", created.
  std::string Folder(const std::string& name) const {
    std::filesystem::create_directories(path_ / name);
    return (path_ / name).string() + "/";
  }

 private:
  std::filesystem::path path_;
};

// Serves `files` (path without the leading "/" -> body) on 127.0.0.1; anything
// else answers 404 with a short error page. Every request target is logged
// with the address it came from. Requests for held paths are logged at once
// but answered only after ReleaseHeld() (a slow server whose clients are all
// seen waiting).
class FakeUpdateServer {
 public:
  FakeUpdateServer() {
    server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      requests_.push_back(req.target.empty() ? req.path : req.target);
      remotes_.push_back(req.remote_addr);
      if (held_.count(req.path) > 0) {
        released_cv_.wait_for(lock, std::chrono::seconds(60), [this] { return released_; });
      }
      auto it = files_.find(req.path.substr(1));
      if (it == files_.end()) {
        res.status = 404;
        res.set_content("<html>not found</html>", "text/html");
        return;
      }
      res.set_content(it->second, "application/octet-stream");
    });
    // Header and body go out in separate writes: without this, Nagle's
    // algorithm and the client's delayed ACK hold each answer on a reused
    // connection for ~40 ms.
    server_.set_tcp_nodelay(true);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    for (int i = 0; i < 5000 && !server_.is_running(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  ~FakeUpdateServer() {
    ReleaseHeld();
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }
  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  void Put(const std::string& path, const std::string& body) {
    std::lock_guard lock(mutex_);
    files_[path] = body;
  }
  std::string Get(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = files_.find(path);
    return it == files_.end() ? std::string() : it->second;
  }
  void Remove(const std::string& path) {
    std::lock_guard lock(mutex_);
    files_.erase(path);
  }
  // Requests for this path (with its leading "/") wait from now on until
  // ReleaseHeld() (at most a minute).
  void Hold(const std::string& path) {
    std::lock_guard lock(mutex_);
    held_.insert(path);
    released_ = false;
  }
  void ReleaseHeld() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    released_cv_.notify_all();
  }
  std::vector<std::string> Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  // The address each request came from, in the order of Requests().
  std::vector<std::string> RemoteAddresses() const {
    std::lock_guard lock(mutex_);
    return remotes_;
  }
  // Requests whose target starts with the prefix ("/client.ini", "/alerts/").
  int CountRequests(const std::string& prefix) const {
    int n = 0;
    for (const auto& r : Requests()) n += r.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::map<std::string, std::string> files_;
  std::vector<std::string> requests_;
  std::vector<std::string> remotes_;
  std::set<std::string> held_;
  bool released_ = true;
  std::condition_variable released_cv_;
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace qvn::test
