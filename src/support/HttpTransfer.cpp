#include "support/HttpTransfer.h"

#include <algorithm>

#include "support/ConnectionCache.h"
#include "support/CurlProxy.h"
#include "support/HttpSession.h"
#include "support/UrlEncode.h"

namespace qvn {

namespace {

// Bytes libcurl hands over per write: large enough for full loopback speed,
// small enough that a fetch lets the window process events often.
constexpr long kReceiveBuffer = 128 * 1024;

// The system's certificate authorities, one file each (hashed names).
constexpr const char* kSystemCaFolder = "/etc/ssl/certs";

using Clock = std::chrono::steady_clock;
using State = HttpTransfer::State;

// Returns the bytes taken; anything short of len makes libcurl stop the transfer.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* state = static_cast<State*>(user);
  const size_t len = size * count;
  // The proxy's error page is never content.
  if (IsProxyRefusal(state->handle, *state->route)) return len;
  if (len > state->maxBytes - state->received) return 0;
  try {
    if (!state->sink->Add(data, len)) {
      state->sinkStopped = true;
      return 0;
    }
  } catch (...) {
    state->error = std::current_exception();
    return 0;
  }
  state->received += len;
  return len;
}

// Called often while bytes arrive and about once a second while none do.
// Returns non-zero to abort: on a stall or when the progress check cancels.
int ReportProgress(void* user, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t,
                   curl_off_t) {
  auto* state = static_cast<State*>(user);
  const auto now = static_cast<std::uint64_t>(std::max<curl_off_t>(downloaded, 0));
  const Clock::time_point time = Clock::now();
  if (now != state->lastReceived) {
    state->lastReceived = now;
    state->lastArrival = time;
  } else if (time - state->lastArrival > state->stallLimit) {
    return 1;
  }
  if (!*state->progress) return 0;
  try {
    const auto total = static_cast<std::uint64_t>(std::max<curl_off_t>(downloadTotal, 0));
    if (!(*state->progress)(now, total)) {
      state->cancelled = true;
      return 1;
    }
  } catch (...) {
    state->error = std::current_exception();
    return 1;
  }
  return 0;
}

// Collects the results of curl_easy_setopt: one failure fails the transfer.
class Setter {
 public:
  explicit Setter(CURL* handle) : handle_(handle) {}
  template <typename T>
  Setter& operator()(CURLoption option, T value) {
    if (curl_easy_setopt(handle_, option, value) != CURLE_OK) ok_ = false;
    return *this;
  }
  bool Ok() const { return ok_; }

 private:
  CURL* handle_;
  bool ok_ = true;
};

}  // namespace

HttpTransfer::HttpTransfer(const TransportOptions& options, std::string_view url,
                           DownloadSink& sink, const ProgressCheck& progress, std::uint64_t maxBytes)
    : options_(options), address_(NormalizeUrl(url)) {
  route_ = Proxies().RouteFor(address_);
  state_.sink = &sink;
  state_.route = &route_;
  state_.progress = &progress;
  state_.maxBytes = maxBytes;
  state_.stallLimit = options_.stallTimeout;
}

HttpTransfer::~HttpTransfer() {
  // The handle may be used again: it keeps no pointer into this transfer.
  if (state_.handle == nullptr) return;
  (void)curl_easy_setopt(state_.handle, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
  (void)curl_easy_setopt(state_.handle, CURLOPT_WRITEDATA, static_cast<void*>(nullptr));
  (void)curl_easy_setopt(state_.handle, CURLOPT_XFERINFODATA, static_cast<void*>(nullptr));
  (void)curl_easy_setopt(state_.handle, CURLOPT_NOPROGRESS, 1L);
}

const ProxyResolver& HttpTransfer::ProxiesOf(const TransportOptions& options) {
  return options.proxies ? *options.proxies : ProxyResolver::EnvironmentOnly();
}

bool HttpTransfer::Start(CURL* h) {
  state_.handle = h;
  // Always from the server, never from a cache on the way.
  curl_slist* headers = curl_slist_append(nullptr, "Cache-Control: no-cache");
  if (headers != nullptr) headers = curl_slist_append(headers, "Pragma: no-cache");
  headers_.reset(headers);
  if (!headers_) return false;

  Setter set(h);
  set(CURLOPT_URL, address_.c_str())(CURLOPT_HTTPGET, 1L)(CURLOPT_NOSIGNAL, 1L)
     (CURLOPT_PROTOCOLS_STR, "http,https")(CURLOPT_REDIR_PROTOCOLS_STR, "http,https")
     (CURLOPT_FOLLOWLOCATION, 1L)(CURLOPT_MAXREDIRS, options_.maxRedirects)
     (CURLOPT_USERAGENT, options_.userAgent.c_str())(CURLOPT_HTTPHEADER, headers_.get())
     (CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connectTimeout.count()))
     (CURLOPT_BUFFERSIZE, kReceiveBuffer)(CURLOPT_MAXCONNECTS, ConnectionCache::kKeptConnections)
     (CURLOPT_WRITEFUNCTION, &WriteBody)(CURLOPT_WRITEDATA, static_cast<void*>(&state_));
  const std::uint64_t maxBytes = state_.maxBytes;
  if (maxBytes < static_cast<std::uint64_t>(INT64_MAX)) {
    set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
  } else {
    set(CURLOPT_MAXFILESIZE_LARGE, curl_off_t{0});
  }
  set(CURLOPT_XFERINFOFUNCTION, &ReportProgress)(CURLOPT_XFERINFODATA, static_cast<void*>(&state_))
     (CURLOPT_NOPROGRESS, 0L);
  if (!options_.caFile.empty()) {
    set(CURLOPT_CAINFO, options_.caFile.c_str());
  } else if (!options_.extraCaFile.empty()) {
    // The extra file takes the place of the bundle; the system's authorities
    // stay trusted through their folder.
    set(CURLOPT_CAINFO, options_.extraCaFile.c_str())(CURLOPT_CAPATH, kSystemCaFolder);
  }
  return set.Ok() && ApplyProxyRoute(h, route_);
}

bool HttpTransfer::Retry(CURLcode code) {
  if (state_.error) std::rethrow_exception(state_.error);
  // The refusal's pages were not passed on: the sink is still untouched.
  return PrepareRetry(state_.handle, code, route_);
}

TransferStatus HttpTransfer::Result(CURLcode code) {
  if (state_.error) std::rethrow_exception(state_.error);
  problem_ = ProxyProblemAfter(state_.handle, code, route_);
  if (problem_) return TransferStatus::Failed;
  if (code == CURLE_OK) return TransferStatus::Complete;
  if (state_.cancelled) return TransferStatus::Cancelled;
  if (state_.sinkStopped) return TransferStatus::SinkStopped;
  return TransferStatus::Failed;
}

}  // namespace qvn
