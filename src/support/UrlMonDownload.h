#pragma once
// The URL download component: fetches one URL straight into a file, reports
// progress through OnProgress and can be cancelled from there. Used for the
// module packages, where a progress bar and a cancel button are shown.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "support/PumpHook.h"
#include "support/TransportOptions.h"
#include "support/UrlCache.h"

namespace qvn {

class TUrlMonDownload {
 public:
  using TNotifyEvent = std::function<void(TUrlMonDownload& sender)>;
  // Progress: bytes so far; Max: total announced by the server; Percent:
  // Progress * 100 / Max; Cancel: false on entry, set it to stop the download.
  using TUrlMonDownloadProgress = std::function<void(
      TUrlMonDownload& sender, std::uint32_t progress, std::uint32_t max, std::uint32_t percent,
      bool& cancel)>;

  explicit TUrlMonDownload(TransportOptions options);

  bool ClearCache = true;             // remove the URL's cache entry first
  std::filesystem::path Filename;     // full path of the destination file
  std::string URL;                    // source URL
  TNotifyEvent OnStart;               // at the start of every download
  TNotifyEvent OnFinish;              // at the end of every download, success or not
  TUrlMonDownloadProgress OnProgress; // never called while the total is 0

  // Downloads URL into Filename. The file is written through a temporary file
  // in the same folder and renamed into place only when the whole body
  // arrived, so a failed or cancelled download leaves no partial file and an
  // earlier file untouched. A download slower on average than
  // options.minDownloadRate over a window of options.rateWindow fails. The
  // file is flushed to disk before Download reports success. False on any
  // failure, a cancel included. An
  // exception thrown by a handler ends the download and, after OnFinish, goes
  // on to the caller.
  [[nodiscard]] bool Download();

  // Called on every progress report of the transport, also before the total
  // is known (while it connects and waits): lets the window keep working.
  void SetPumpHook(PumpHook pump) { pump_ = std::move(pump); }

  TUrlCache& Cache() { return cache_; }
  const TransportOptions& Options() const { return options_; }

 private:
  TransportOptions options_;
  TUrlCache cache_;
  PumpHook pump_;
};

}  // namespace qvn
