#include "support/UrlMonDownload.h"

#include <algorithm>
#include <exception>

#include "support/ConnectionCache.h"
#include "support/FileSink.h"
#include "support/HttpSession.h"
#include "support/TransferPace.h"

namespace qvn {

namespace {

std::uint32_t Clamp32(std::uint64_t value) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(value, UINT32_MAX));
}

}  // namespace

TUrlMonDownload::TUrlMonDownload(TransportOptions options) : options_(std::move(options)) {
  if (!options_.connections) options_.connections = std::make_shared<ConnectionCache>();
}

bool TUrlMonDownload::Download() {
  bool ok = false;
  std::exception_ptr error;
  try {
    if (OnStart) OnStart(*this);
    if (ClearCache) (void)cache_.DeleteEntry(URL);

    ReplacingFileSink file(Filename);
    if (file.Ok()) {
      MinimumRate rate(options_.minDownloadRate, options_.rateWindow);
      const ProgressCheck check = [this, &rate](std::uint64_t received, std::uint64_t total) {
        Pump(pump_);
        if (!rate.Kept(received)) return false;
        if (total == 0 || !OnProgress) return true;
        const std::uint32_t progress = Clamp32(received);
        const std::uint32_t max = Clamp32(total);
        // 64-bit product: Progress * 100 overflows 32 bits above 42 MB.
        const auto percent = static_cast<std::uint32_t>(std::uint64_t{progress} * 100 / max);
        bool cancel = false;
        OnProgress(*this, progress, max, percent, cancel);
        return !cancel;
      };
      HttpSession session(options_);
      ok = session.Get(URL, file, check, options_.maxFileBytes) == TransferStatus::Complete &&
           file.Commit();
    }
  } catch (...) {
    error = std::current_exception();
    ok = false;
  }
  if (OnFinish) OnFinish(*this);
  if (error) std::rethrow_exception(error);
  return ok;
}

}  // namespace qvn
