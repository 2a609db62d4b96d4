#include "main/CatalogFetches.h"

#include <filesystem>
#include <system_error>

#include "base/TextCodec.h"
#include "main/ClientSession.h"
#include "main/SafeName.h"
#include "main/UpdateCatalog.h"
#include "support/FileSink.h"
#include "support/Foundation.h"
#include "support/MetadataFetch.h"
#include "support/WebFetch.h"

namespace qvn {

CatalogFetches::CatalogFetches(ClientSession& session)
    : s_(session),
      batch_(session.web, [&ui = session.ui] { ui.Pump(); },
             [&ui = session.ui] { return ui.CancelRequested(); }) {
  batch_.onFinished = [this](std::size_t id) { Anticipate(id); };
  for (std::size_t i = 0; i < s_.installedProducts.size(); ++i) {
    layouts_.push_back(Queue(LayoutPath(s_.installedProducts[i]), false));
    productOfLayout_[layouts_.back().file] = i;
  }
}

std::string CatalogFetches::LayoutPath(const std::string& applicationId) {
  return ProductServerFolder(applicationId) + "/layout.dat";
}

std::string CatalogFetches::DescriptionPath(const std::string& applicationId,
                                            const std::string& updateId) {
  return ProductServerFolder(applicationId) + "/" + updateId + "_update.ini";
}

CatalogFetches::Pair CatalogFetches::Queue(const std::string& path, bool soon) {
  const std::string url = s_.places.serverUrl + path;
  Pair pair;
  pair.file = batch_.Add(url, soon);
  if (s_.metadataTrust.Signed()) pair.signature = batch_.Add(url + ".sig", soon);
  return pair;
}

CatalogFetches::Result CatalogFetches::Take(const Pair& pair, const std::string& path,
                                            std::string& body) {
  const FetchBatch::Outcome file = batch_.Wait(pair.file, body);
  if (file == FetchBatch::Outcome::Cancelled) return Result::Cancelled;
  if (file == FetchBatch::Outcome::Failed) return Result::Failed;
  std::optional<std::string> signature;
  if (pair.signature) {
    std::string text;
    const FetchBatch::Outcome got = batch_.Wait(*pair.signature, text);
    if (got == FetchBatch::Outcome::Cancelled) return Result::Cancelled;
    if (got == FetchBatch::Outcome::Fetched) signature = std::move(text);
  }
  return AcceptFetchedMetadata(s_.metadataTrust, path, body, signature) ? Result::Fetched
                                                                        : Result::Failed;
}

CatalogFetches::Result CatalogFetches::Layout(std::size_t index, std::string& body) {
  body.clear();
  if (index >= layouts_.size()) return Result::Failed;
  return Take(layouts_[index], LayoutPath(s_.installedProducts[index]), body);
}

CatalogFetches::Result CatalogFetches::Description(std::size_t index, const std::string& updateId,
                                                   const std::string& iniPath) {
  const std::string path = DescriptionPath(s_.installedProducts.at(index), updateId);
  Pair pair;
  if (const auto it = descriptions_.find(path); it != descriptions_.end()) {
    pair = it->second;
    // Taken once: a later step that needs the file again fetches it again.
    descriptions_.erase(it);
  } else {
    pair = Queue(path, true);
  }
  std::string body;
  const Result result = Take(pair, path, body);
  if (result == Result::Fetched) StoreFetchedFile(iniPath, body);
  return result;
}

// A layout.dat arrived (in whatever order): when it names an update that the
// refresh will most likely need the description of, that fetch is queued now.
// A guess only: the refresh decides at its own step, with the checked file.
void CatalogFetches::Anticipate(std::size_t id) {
  const auto product = productOfLayout_.find(id);
  if (product == productOfLayout_.end()) return;
  if (s_.backgroundMode && !s_.settings.preDownload) return;
  const std::string* layout = batch_.Peek(id);
  if (layout == nullptr || layout->size() != 8) return;
  const std::string updateId = Cp1252ToUtf8(*layout);
  if (!IsSafeLocalName(updateId)) return;
  const std::string& applicationId = s_.installedProducts[product->second];
  if (s_.core.ReadString(applicationId, setting::kUpdateID, "") == updateId) return;
  const std::string path = DescriptionPath(applicationId, updateId);
  std::error_code ec;
  if (descriptions_.count(path) != 0 ||
      std::filesystem::exists(UpdateIniPath(s_, applicationId, updateId), ec)) {
    return;
  }
  descriptions_[path] = Queue(path, true);
}

}  // namespace qvn
