#pragma once
// The server files of one catalog refresh, fetched ahead several at a time
// and handed to the refresh in the order it takes its steps.
//
// Every product's layout.dat is queued when the refresh begins; the
// description (update.ini) of a product is queued as soon as its layout.dat
// shows an update ID that the product's record does not hold and that has no
// cached description, ahead of the layout files still waiting. The refresh
// asks for each file at the step where a fetch of its own would have been
// made, and only then is the file checked (signature, in signed mode) and
// stored: so what the refresh does with the files, and what it leaves in the
// cache, is what fetching each one at that step gives. Files fetched for
// steps that never come (after a failure or a cancel) are dropped.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/FetchBatch.h"

namespace qvn {

class ClientSession;

class CatalogFetches {
 public:
  enum class Result { Fetched, Failed, Cancelled };

  // Queues the layout.dat of every installed product. While the refresh waits
  // the window is pumped and the cancel request is polled.
  explicit CatalogFetches(ClientSession& session);

  // The layout.dat of product `index` of the installed-product list: what
  // FetchMetadataText gives.
  [[nodiscard]] Result Layout(std::size_t index, std::string& body);
  // The description of the product's update, stored at iniPath: what
  // FetchMetadataToFile gives.
  [[nodiscard]] Result Description(std::size_t index, const std::string& updateId,
                                   const std::string& iniPath);

 private:
  // A file and, in signed mode, its signature file.
  struct Pair {
    std::size_t file = 0;
    std::optional<std::size_t> signature;
  };

  Pair Queue(const std::string& path, bool soon);
  Result Take(const Pair& pair, const std::string& path, std::string& body);
  void Anticipate(std::size_t id);
  static std::string LayoutPath(const std::string& applicationId);
  static std::string DescriptionPath(const std::string& applicationId, const std::string& updateId);

  ClientSession& s_;
  FetchBatch batch_;
  std::vector<Pair> layouts_;
  std::map<std::size_t, std::size_t> productOfLayout_;  // fetch number -> product index
  std::map<std::string, Pair> descriptions_;           // server path -> queued fetches
};

}  // namespace qvn
