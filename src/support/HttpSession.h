#pragma once
// One HTTP GET at a time over libcurl, streaming the body into a sink. The
// status code is never examined: whatever body the server sends is content.
// The proxy of each request comes from the options' ProxyResolver (the
// environment when there is none); a proxy that refuses the sign-in or cannot
// be reached fails the transfer and is reported to the resolver. Redirects are
// followed, HTTPS goes through the same code.
#include <cstdint>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "support/ConnectionCache.h"
#include "support/TransportOptions.h"

namespace qvn {

// Where the bytes of a body go. Add returns false to stop the transfer.
class DownloadSink {
 public:
  virtual ~DownloadSink() = default;
  [[nodiscard]] virtual bool Add(const char* data, std::size_t len) = 0;
};

// Called while a transfer runs with the bytes received so far and the total
// the server announced (0 when unknown); returning false cancels.
using ProgressCheck = std::function<bool(std::uint64_t received, std::uint64_t total)>;

enum class TransferStatus {
  Complete,     // the whole body reached the sink
  SinkStopped,  // the sink refused more bytes
  Cancelled,    // the progress check asked to stop
  Failed,       // bad address, no connection, time-out, broken or oversized body
};

class HttpSession {
 public:
  // The session keeps a reference to options: they must outlive it. Its
  // handle comes from the options' connection cache (one of its own when they
  // have none) and goes back there when the session ends.
  explicit HttpSession(const TransportOptions& options);

  // GETs url into sink. The URL is first made safe for the request line
  // (NormalizeUrl). A session may be used for many requests in turn; it then
  // reuses its connection, and so does every session of the same cache.
  // maxBytes caps the body: a longer one fails. An exception thrown by the
  // sink or the progress check ends the transfer and is passed on to the
  // caller.
  [[nodiscard]] TransferStatus Get(std::string_view url, DownloadSink& sink,
                                   const ProgressCheck& progress = {},
                                   std::uint64_t maxBytes = UINT64_MAX);

 private:
  const TransportOptions& options_;
  ConnectionCache::Lease handle_;
};

}  // namespace qvn
