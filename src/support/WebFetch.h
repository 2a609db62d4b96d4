#pragma once
// The HTTP fetch functions: one URL completely into memory, optionally saved
// to a file. They serve every server request except module packages. A fetch
// cannot be cancelled; between blocks it lets the window process pending
// events through the pump hook. No function throws: any failure gives false.
// Every fetch goes through the options' connection cache (the component makes
// one when the options bring none), so fetches from the same server reuse
// their connection. FetchBatch runs several such fetches at once.
#include <filesystem>
#include <string>
#include <string_view>

#include "support/PumpHook.h"
#include "support/TransportOptions.h"

namespace qvn {

class WebFetch {
 public:
  explicit WebFetch(TransportOptions options, PumpHook pump = {});

  void SetPumpHook(PumpHook pump) { pump_ = std::move(pump); }
  const TransportOptions& Options() const { return options_; }

  // Fetches url; body receives the raw bytes of the response body, whatever the
  // status. maxLength -1: no limit; with maxLength >= 0 reading stops, with
  // success, once the body (grown in blocks of 1024 bytes) is longer than that.
  // A body over options.maxBodyBytes is a failure, and so is a fetch still
  // running after options.fetchDeadline.
  [[nodiscard]] bool WebGetText(std::string_view url, std::string& body,
                                long long maxLength = -1) const;

  // WebGetText with no limit, the body discarded.
  [[nodiscard]] bool WebUrlReachable(std::string_view url) const;

  // WebGetText with no limit; on success the body replaces the file at path
  // (through a temporary file in the same folder). The result is the fetch's
  // alone: a file that cannot be written does not make it false.
  [[nodiscard]] bool WebGetToFile(std::string_view url, const std::filesystem::path& path) const;

 private:
  TransportOptions options_;
  PumpHook pump_;
};

}  // namespace qvn
