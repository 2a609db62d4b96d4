#include "support/FetchBatch.h"

#include <algorithm>

#include "support/BodySink.h"
#include "support/HttpTransfer.h"
#include "support/TransferPace.h"
#include "support/WebFetch.h"

namespace qvn {

namespace {

// Longest wait for network activity before the window is pumped again.
constexpr int kPollMilliseconds = 50;

}  // namespace

struct FetchBatch::Fetch {
  enum class Phase { Queued, Running, Ended, Taken };
  std::string url;
  Phase phase = Phase::Queued;
  Outcome outcome = Outcome::Failed;
  std::string body;
  std::optional<ProxyProblem> problem;
  // While it runs:
  std::optional<TransferDeadline> deadline;
  ProgressCheck check;
  std::unique_ptr<BodySink> sink;
  std::unique_ptr<HttpTransfer> transfer;
  ConnectionCache::Lease handle;
};

FetchBatch::FetchBatch(const WebFetch& web, PumpHook pump, std::function<bool()> cancelled)
    : web_(web),
      pump_(std::move(pump)),
      cancelled_(std::move(cancelled)),
      width_(std::max<std::size_t>(web.Options().parallelFetches, 1)) {
  if (EnsureCurlGlobal()) multi_.reset(curl_multi_init());
  if (multi_) {
    (void)curl_multi_setopt(multi_.get(), CURLMOPT_MAXCONNECTS, ConnectionCache::kKeptConnections);
  }
}

FetchBatch::~FetchBatch() {
  onFinished = nullptr;
  StopAll();
}

std::size_t FetchBatch::Add(std::string url, bool soon) {
  const std::size_t id = fetches_.size();
  auto fetch = std::make_unique<Fetch>();
  fetch->url = std::move(url);
  if (stopped_) {
    fetch->phase = Fetch::Phase::Ended;
    fetch->outcome = Outcome::Cancelled;
  } else {
    (soon ? soon_ : later_).push_back(id);
  }
  fetches_.push_back(std::move(fetch));
  return id;
}

const std::string* FetchBatch::Peek(std::size_t id) const {
  if (id >= fetches_.size()) return nullptr;
  const Fetch& fetch = *fetches_[id];
  if (fetch.phase != Fetch::Phase::Ended || fetch.outcome != Outcome::Fetched) return nullptr;
  return &fetch.body;
}

FetchBatch::Outcome FetchBatch::Wait(std::size_t id, std::string& body) {
  body.clear();
  if (id >= fetches_.size()) return Outcome::Failed;
  Fetch& fetch = *fetches_[id];
  if (fetch.phase == Fetch::Phase::Taken) return Outcome::Failed;
  if (fetch.phase == Fetch::Phase::Queued) {
    if (!multi_) {
      // No multi handle: the fetch runs on its own, as a single fetch would.
      fetch.phase = Fetch::Phase::Taken;
      return web_.WebGetText(fetch.url, body) ? Outcome::Fetched : Outcome::Failed;
    }
    for (auto* queue : {&soon_, &later_}) {
      queue->erase(std::remove(queue->begin(), queue->end(), id), queue->end());
    }
    soon_.push_front(id);
  }
  while (fetch.phase != Fetch::Phase::Ended) {
    if (cancelled_ && cancelled_()) {
      StopAll();
      break;
    }
    Fill();
    int active = 0;
    (void)curl_multi_perform(multi_.get(), &active);
    Collect();
    if (fetch.phase == Fetch::Phase::Ended) {
      // The freed places go to the next fetches at once, and their requests
      // go out, so the server works while the caller uses this one.
      if (Fill()) (void)curl_multi_perform(multi_.get(), &active);
      break;
    }
    Pump(pump_);
    (void)curl_multi_poll(multi_.get(), nullptr, 0, kPollMilliseconds, nullptr);
  }
  fetch.phase = Fetch::Phase::Taken;
  if (fetch.problem) HttpTransfer::ProxiesOf(web_.Options()).Report(*fetch.problem);
  if (fetch.outcome == Outcome::Fetched) body = std::move(fetch.body);
  fetch.body.clear();
  fetch.body.shrink_to_fit();
  return fetch.outcome;
}

bool FetchBatch::Fill() {
  bool started = false;
  while (running_.size() < width_ && !(soon_.empty() && later_.empty())) {
    auto& queue = soon_.empty() ? later_ : soon_;
    const std::size_t id = queue.front();
    queue.pop_front();
    Begin(id);
    started = true;
  }
  return started;
}

void FetchBatch::Begin(std::size_t id) {
  Fetch& fetch = *fetches_[id];
  const TransportOptions& options = web_.Options();
  fetch.phase = Fetch::Phase::Running;
  try {
    fetch.handle = ConnectionCache::Take(options.connections);
    fetch.deadline.emplace(options.fetchDeadline);
    fetch.check = [&fetch](std::uint64_t, std::uint64_t) { return !fetch.deadline->Passed(); };
    // Pumping is the batch's, between libcurl calls.
    static const PumpHook kNoPump;
    fetch.sink = std::make_unique<BodySink>(fetch.body, -1, options.maxBodyBytes, kNoPump);
    fetch.transfer = std::make_unique<HttpTransfer>(options, fetch.url, *fetch.sink, fetch.check, UINT64_MAX);
    if (fetch.handle && fetch.transfer->Start(fetch.handle.get()) &&
        curl_multi_add_handle(multi_.get(), fetch.handle.get()) == CURLM_OK) {
      running_.push_back(id);
      return;
    }
  } catch (...) {
    // Like a fetch of its own: any failure is a failed fetch.
  }
  fetch.outcome = Outcome::Failed;
  Release(fetch);
  fetch.phase = Fetch::Phase::Ended;
  if (onFinished) onFinished(id);
}

void FetchBatch::Collect() {
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_.get(), &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    const auto it = std::find_if(running_.begin(), running_.end(), [&](std::size_t id) {
      return fetches_[id]->handle.get() == message->easy_handle;
    });
    if (it == running_.end()) continue;
    const std::size_t id = *it;
    Fetch& fetch = *fetches_[id];
    const CURLcode code = message->data.result;
    (void)curl_multi_remove_handle(multi_.get(), fetch.handle.get());
    bool again = false;
    try {
      again = fetch.transfer->Retry(code) &&
              curl_multi_add_handle(multi_.get(), fetch.handle.get()) == CURLM_OK;
    } catch (...) {
      again = false;
    }
    if (again) continue;
    running_.erase(it);
    End(fetch, code);
    if (onFinished) onFinished(id);
  }
}

void FetchBatch::End(Fetch& fetch, CURLcode code) {
  try {
    fetch.outcome = fetch.transfer->Result(code) == TransferStatus::Complete ? Outcome::Fetched
                                                                            : Outcome::Failed;
    fetch.problem = fetch.transfer->Problem();
  } catch (...) {
    fetch.outcome = Outcome::Failed;
  }
  if (fetch.outcome != Outcome::Fetched) fetch.body.clear();
  Release(fetch);
  fetch.phase = Fetch::Phase::Ended;
}

void FetchBatch::Release(Fetch& fetch) {
  fetch.transfer.reset();
  fetch.sink.reset();
  fetch.handle = ConnectionCache::Lease();
  fetch.deadline.reset();
}

void FetchBatch::StopAll() {
  stopped_ = true;
  for (const std::size_t id : running_) {
    Fetch& fetch = *fetches_[id];
    (void)curl_multi_remove_handle(multi_.get(), fetch.handle.get());
    Release(fetch);
    fetch.outcome = Outcome::Cancelled;
    fetch.body.clear();
    fetch.phase = Fetch::Phase::Ended;
  }
  running_.clear();
  for (auto* queue : {&soon_, &later_}) {
    for (const std::size_t id : *queue) {
      fetches_[id]->outcome = Outcome::Cancelled;
      fetches_[id]->phase = Fetch::Phase::Ended;
    }
    queue->clear();
  }
}

}  // namespace qvn
