#pragma once
// The connections of a run: one cache of open connections (kept alive and
// reused for the same host), name look-ups and TLS sessions that every
// request of the run goes through, so that many small fetches from the update
// server do not each pay for a new TCP and TLS set-up. It also keeps the easy
// handles between requests.
//
// The program has one thread: the cache takes no locks. It serves the thread
// that made it; a request from any other thread gets a handle of its own.
#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

#include "support/CurlHandle.h"

namespace qvn {

class ConnectionCache {
 public:
  // Open connections kept for reuse (a batch of concurrent fetches included).
  static constexpr long kKeptConnections = 8;

  ConnectionCache();
  ~ConnectionCache();
  ConnectionCache(const ConnectionCache&) = delete;
  ConnectionCache& operator=(const ConnectionCache&) = delete;

  // An easy handle taken from the cache; it goes back when the lease ends.
  class Lease {
   public:
    Lease() = default;
    Lease(std::shared_ptr<ConnectionCache> cache, CurlEasy handle)
        : cache_(std::move(cache)), handle_(std::move(handle)) {}
    ~Lease();
    Lease(Lease&&) noexcept = default;
    Lease& operator=(Lease&& other) noexcept;
    CURL* get() const { return handle_.get(); }
    explicit operator bool() const { return handle_ != nullptr; }

   private:
    std::shared_ptr<ConnectionCache> cache_;
    CurlEasy handle_;
  };

  // A handle whose connections live in the cache; without a cache (or from
  // another thread) a handle of its own. A null lease when libcurl cannot make one.
  [[nodiscard]] static Lease Take(const std::shared_ptr<ConnectionCache>& cache);

 private:
  CurlEasy TakeHandle();
  void Return(CurlEasy handle);
  bool OwnThread() const { return std::this_thread::get_id() == owner_; }

  std::thread::id owner_ = std::this_thread::get_id();
  // Declared first, destroyed last: libcurl keeps a share while handles use it.
  CurlShare share_;
  bool shareTried_ = false;
  std::vector<CurlEasy> idle_;
};

}  // namespace qvn
