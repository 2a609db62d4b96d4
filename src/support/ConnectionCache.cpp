#include "support/ConnectionCache.h"

namespace qvn {

namespace {

// Idle handles kept: as many as a batch of fetches uses at once, and a few more.
constexpr std::size_t kIdleHandles = 8;

// A share of connections, name look-ups and TLS sessions; null when libcurl
// refuses one (the requests then still work, each handle on its own).
CurlShare NewShare() {
  if (!EnsureCurlGlobal()) return nullptr;
  CurlShare share(curl_share_init());
  if (!share) return nullptr;
  for (const curl_lock_data data :
       {CURL_LOCK_DATA_CONNECT, CURL_LOCK_DATA_DNS, CURL_LOCK_DATA_SSL_SESSION}) {
    if (curl_share_setopt(share.get(), CURLSHOPT_SHARE, data) != CURLSHE_OK) return nullptr;
  }
  return share;
}

}  // namespace

ConnectionCache::ConnectionCache() = default;

ConnectionCache::~ConnectionCache() {
  // The handles go before the share they are attached to.
  idle_.clear();
}

ConnectionCache::Lease::~Lease() {
  if (cache_ && handle_) cache_->Return(std::move(handle_));
}

ConnectionCache::Lease& ConnectionCache::Lease::operator=(Lease&& other) noexcept {
  if (this != &other) {
    if (cache_ && handle_) cache_->Return(std::move(handle_));
    cache_ = std::move(other.cache_);
    handle_ = std::move(other.handle_);
  }
  return *this;
}

ConnectionCache::Lease ConnectionCache::Take(const std::shared_ptr<ConnectionCache>& cache) {
  if (!cache || !cache->OwnThread()) return Lease({}, NewCurlEasy());
  return Lease(cache, cache->TakeHandle());
}

CurlEasy ConnectionCache::TakeHandle() {
  if (!idle_.empty()) {
    CurlEasy handle = std::move(idle_.back());
    idle_.pop_back();
    return handle;
  }
  if (!shareTried_) {
    shareTried_ = true;
    share_ = NewShare();
  }
  CurlEasy handle = NewCurlEasy();
  if (handle && share_ && curl_easy_setopt(handle.get(), CURLOPT_SHARE, share_.get()) != CURLE_OK) {
    return NewCurlEasy();  // no share: a handle of its own
  }
  return handle;
}

void ConnectionCache::Return(CurlEasy handle) {
  // Options and pointers of the last request go; connections and the share stay.
  curl_easy_reset(handle.get());
  if (idle_.size() < kIdleHandles) idle_.push_back(std::move(handle));
}

}  // namespace qvn
