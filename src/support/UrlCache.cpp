#include "support/UrlCache.h"

namespace qvn {

std::uint32_t TUrlCache::DeleteEntry(std::string_view /*url*/) {
  // Without a cache library nothing is removed, and that counts as success.
  return 0;
}

}  // namespace qvn
