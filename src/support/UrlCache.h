#pragma once
// The browser-cache component. This platform has no browser URL cache and the
// transport never caches, so the library is never found and there is never an
// entry to remove.
#include <cstdint>
#include <string_view>

namespace qvn {

class TUrlCache {
 public:
  // False: no browser cache library exists here.
  [[nodiscard]] bool LibraryFound() const { return false; }

  // Removes the cache entry of url: 0 on success or when there is no cache
  // library (as here), else a system error code.
  std::uint32_t DeleteEntry(std::string_view url);
};

}  // namespace qvn
