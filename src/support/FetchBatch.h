#pragma once
// Whole-body fetches (each as WebGetText without a limit) run several at a
// time on the calling thread through one libcurl multi handle, each on a
// connection of the fetch component's connection cache. The caller queues
// fetches and waits for them one by one in the order it needs them; while it
// waits, every queued fetch moves on, the window is pumped and the cancel
// check is polled. Pumping happens only between libcurl calls, never from
// inside a transfer.
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/ConnectionCache.h"
#include "support/CurlHandle.h"
#include "support/PumpHook.h"
#include "support/ProxyResolver.h"

namespace qvn {

class WebFetch;

class FetchBatch {
 public:
  enum class Outcome { Fetched, Failed, Cancelled };

  // At most web.Options().parallelFetches fetches run at once. pump is called
  // while the batch waits; cancelled is polled then, and once it gives true
  // every fetch still queued or running ends as Cancelled. The batch keeps a
  // reference to web: it must outlive the batch.
  FetchBatch(const WebFetch& web, PumpHook pump, std::function<bool()> cancelled = {});
  ~FetchBatch();
  FetchBatch(const FetchBatch&) = delete;
  FetchBatch& operator=(const FetchBatch&) = delete;

  // Queues a fetch of url and gives its number. A fetch queued soon starts
  // before every one queued without.
  std::size_t Add(std::string url, bool soon = false);

  // Runs the batch until fetch id has ended (moving it to the head of the
  // queue when it has not started yet). body receives what WebGetText would
  // give. A problem its proxy had is reported to the resolver now, as a
  // fetch of its own would report it.
  [[nodiscard]] Outcome Wait(std::size_t id, std::string& body);

  // The body of a fetch that has ended with success and was not yet taken
  // by Wait; null otherwise.
  [[nodiscard]] const std::string* Peek(std::size_t id) const;

  // Called (while the batch waits) each time a fetch ends; it may queue more.
  std::function<void(std::size_t id)> onFinished;

 private:
  struct Fetch;

  // Starts queued fetches while places are free; true when it started one.
  bool Fill();
  void Begin(std::size_t id);
  void Collect();
  void End(Fetch& fetch, CURLcode code);
  void Release(Fetch& fetch);
  void StopAll();

  const WebFetch& web_;
  PumpHook pump_;
  std::function<bool()> cancelled_;
  std::size_t width_;
  CurlMulti multi_;
  std::vector<std::unique_ptr<Fetch>> fetches_;
  std::deque<std::size_t> soon_;
  std::deque<std::size_t> later_;
  std::vector<std::size_t> running_;
  bool stopped_ = false;
};

}  // namespace qvn
