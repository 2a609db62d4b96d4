#include "support/WebFetch.h"

#include "support/BodySink.h"
#include "support/ConnectionCache.h"
#include "support/FileSink.h"
#include "support/HttpSession.h"
#include "support/TransferPace.h"

namespace qvn {

WebFetch::WebFetch(TransportOptions options, PumpHook pump)
    : options_(std::move(options)), pump_(std::move(pump)) {
  if (!options_.connections) options_.connections = std::make_shared<ConnectionCache>();
}

bool WebFetch::WebGetText(std::string_view url, std::string& body, long long maxLength) const {
  body.clear();
  try {
    BodySink sink(body, maxLength, options_.maxBodyBytes, pump_);
    const TransferDeadline deadline(options_.fetchDeadline);
    // The transport reports progress also while it connects and waits for
    // the answer: the window keeps working then too, not only between blocks.
    const ProgressCheck withinDeadline = [this, &deadline](std::uint64_t, std::uint64_t) {
      Pump(pump_);
      return !deadline.Passed();
    };
    HttpSession session(options_);
    const TransferStatus status = session.Get(url, sink, withinDeadline);
    return status == TransferStatus::Complete ||
           (status == TransferStatus::SinkStopped && sink.LimitReached());
  } catch (...) {
    return false;
  }
}

bool WebFetch::WebUrlReachable(std::string_view url) const {
  std::string body;
  return WebGetText(url, body, -1);
}

bool WebFetch::WebGetToFile(std::string_view url, const std::filesystem::path& path) const {
  std::string body;
  if (!WebGetText(url, body, -1)) return false;
  StoreFetchedFile(path, body);
  return true;
}

}  // namespace qvn
