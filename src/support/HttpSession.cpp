#include "support/HttpSession.h"

#include "support/HttpTransfer.h"

namespace qvn {

HttpSession::HttpSession(const TransportOptions& options)
    : options_(options), handle_(ConnectionCache::Take(options.connections)) {}

TransferStatus HttpSession::Get(std::string_view url, DownloadSink& sink,
                                const ProgressCheck& progress, std::uint64_t maxBytes) {
  if (!handle_) return TransferStatus::Failed;
  HttpTransfer transfer(options_, url, sink, progress, maxBytes);
  if (!transfer.Start(handle_.get())) return TransferStatus::Failed;
  CURLcode code = curl_easy_perform(handle_.get());
  while (transfer.Retry(code)) code = curl_easy_perform(handle_.get());
  const TransferStatus status = transfer.Result(code);
  if (transfer.Problem()) transfer.Proxies().Report(*transfer.Problem());
  return status;
}

}  // namespace qvn
