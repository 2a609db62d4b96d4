#include "support/WebFetch.h"

#include <algorithm>

#include "support/FileSink.h"
#include "support/HttpSession.h"
#include "support/TransferPace.h"

namespace qvn {

namespace {

// The body grows in blocks of this many bytes; the length limit is tested
// after each block.
constexpr std::size_t kBlock = 1024;

class BodySink : public DownloadSink {
 public:
  BodySink(std::string& body, long long limit, std::size_t cap, const PumpHook& pump)
      : body_(body), limit_(limit), cap_(cap), pump_(pump) {}

  bool Add(const char* data, std::size_t len) override {
    while (len > 0) {
      const std::size_t n = std::min(len, kBlock);
      if (n > cap_ - std::min(cap_, body_.size())) return false;  // over the memory cap
      body_.append(data, n);
      data += n;
      len -= n;
      if (limit_ >= 0 && body_.size() > static_cast<unsigned long long>(limit_)) {
        limitReached_ = true;
        return false;
      }
    }
    Pump(pump_);
    return true;
  }

  bool LimitReached() const { return limitReached_; }

 private:
  std::string& body_;
  long long limit_;
  std::size_t cap_;
  const PumpHook& pump_;
  bool limitReached_ = false;
};

}  // namespace

WebFetch::WebFetch(TransportOptions options, PumpHook pump)
    : options_(std::move(options)), pump_(std::move(pump)) {}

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
  try {
    ReplacingFileSink file(path);
    if (file.Ok() && file.Add(body.data(), body.size())) (void)file.Commit();
  } catch (...) {
    // The result is the fetch's alone.
  }
  return true;
}

}  // namespace qvn
