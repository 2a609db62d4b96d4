#pragma once
// One HTTP GET on a libcurl easy handle, whoever drives it (curl_easy_perform
// for one request at a time, a multi handle for several at once): puts the
// request's options on the handle, watches the body and the progress while it
// runs, and after each attempt tells whether another attempt is due (another
// proxy, other sign-in methods) or what came of the request.
#include <chrono>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "support/CurlHandle.h"
#include "support/HttpSession.h"
#include "support/ProxyResolver.h"
#include "support/TransportOptions.h"

namespace qvn {

class HttpTransfer {
 public:
  // The transfer keeps references to options, sink and progress: they must outlive it.
  HttpTransfer(const TransportOptions& options, std::string_view url, DownloadSink& sink,
               const ProgressCheck& progress, std::uint64_t maxBytes);
  // Takes the request's options off the handle again.
  ~HttpTransfer();
  HttpTransfer(const HttpTransfer&) = delete;
  HttpTransfer& operator=(const HttpTransfer&) = delete;

  // Sets the request up on handle; false when libcurl refuses an option.
  [[nodiscard]] bool Start(CURL* handle);
  // After an attempt that ended with code: true when the handle is set up for
  // another one. An exception of the sink or the progress check goes on here.
  [[nodiscard]] bool Retry(CURLcode code);
  // What came of the request after its last attempt, and the problem with
  // the proxy that the resolver is to hear of, if any.
  [[nodiscard]] TransferStatus Result(CURLcode code);
  const std::optional<ProxyProblem>& Problem() const { return problem_; }

  // The resolver of the options (the environment's when they name none).
  static const ProxyResolver& ProxiesOf(const TransportOptions& options);
  const ProxyResolver& Proxies() const { return ProxiesOf(options_); }

  struct State {
    DownloadSink* sink = nullptr;
    CURL* handle = nullptr;
    const ProxyRoute* route = nullptr;
    std::chrono::steady_clock::duration stallLimit{};
    std::chrono::steady_clock::time_point lastArrival = std::chrono::steady_clock::now();
    std::uint64_t lastReceived = 0;
    const ProgressCheck* progress = nullptr;
    std::uint64_t maxBytes = UINT64_MAX;
    std::uint64_t received = 0;
    bool sinkStopped = false;
    bool cancelled = false;
    std::exception_ptr error;
  };

 private:
  const TransportOptions& options_;
  std::string address_;
  ProxyRoute route_;
  State state_;
  CurlSlist headers_;
  std::optional<ProxyProblem> problem_;
};

}  // namespace qvn
