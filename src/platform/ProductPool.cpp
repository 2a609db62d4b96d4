#include "platform/ProductPool.h"

#include <algorithm>

#include "base/Lines.h"
#include "base/TextCodec.h"

namespace qvn::platform {

std::vector<std::string> ParsePoolText(std::u16string_view poolText) {
  std::vector<std::string> ids;
  if (poolText.size() <= 3) return ids;
  ForEachLine(poolText.substr(3), [&](std::u16string_view line) {
    ids.push_back(Utf16ToUtf8(std::u16string(line.rbegin(), line.rend())));
  });
  return ids;
}

std::vector<std::string> ReadPool(int32_t poolSize, const std::function<void(char16_t*)>& fill) {
  const int64_t units = int64_t{poolSize} - kPoolSizeOffset;
  // A size beyond any real pool (a damaged library) is refused rather than
  // allocated: the data call would write as much as the size announced.
  if (units <= 1 || units > kMaxPoolUnits) return {};
  // One unit more than announced, always zero: a library that writes its
  // terminator one place late still leaves a terminated text.
  std::u16string buffer(static_cast<std::size_t>(units) + 1, u'\0');
  fill(buffer.data());
  const std::size_t end = std::min(buffer.find(u'\0'), static_cast<std::size_t>(units) - 1);
  return ParsePoolText(std::u16string_view(buffer).substr(0, end));
}

std::optional<ProductPool> ProductPool::Open(const std::filesystem::path& programFolder, std::string* error) {
  const std::filesystem::path file = programFolder / kProductPoolLibrary;
  std::string reason;
  auto library = DynamicLibrary::Load(file, &reason);
  if (!library) {
    if (error != nullptr) *error = "cannot load the product pool library " + file.string() + ": " + reason;
    return std::nullopt;
  }
  auto* size = library->Function<PoolSizeFn>("GetUpdatePoolSize", &reason);
  auto* data = size != nullptr ? library->Function<PoolDataFn>("GetUpdatePoolData", &reason) : nullptr;
  auto* idLocal = data != nullptr ? library->Function<IdLocalFn>("GetUpdateIDLocal", &reason) : nullptr;
  if (idLocal == nullptr) {
    if (error != nullptr) *error = "the product pool library " + file.string() + " is incomplete: " + reason;
    return std::nullopt;
  }
  return ProductPool(std::move(*library), size, data, idLocal);
}

std::vector<std::string> ProductPool::InstalledProducts() const {
  return ReadPool(size_(), [this](char16_t* buffer) { data_(buffer); });
}

std::string ProductPool::UpdateIDLocal(std::string_view applicationId) const {
  const std::u16string id = Utf8ToUtf16(applicationId);
  std::u16string buffer(kUpdateIdLocalUnits + 1, u'\0');
  idLocal_(id.c_str(), buffer.data());
  buffer[kUpdateIdLocalUnits - 1] = u'\0';
  return Utf16ToUtf8(std::u16string_view(buffer.c_str()));
}

}  // namespace qvn::platform
