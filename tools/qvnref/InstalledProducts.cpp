#include "InstalledProducts.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/TextCodec.h"

namespace qvnref {
namespace {

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool IsFolder(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_directory(path, error);
}

}  // namespace

bool IsApplicationId(std::string_view text) {
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return false;
  for (std::size_t i = 1; i < 37; ++i) {
    const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
    if (dash ? text[i] != '-' : !IsHexDigit(text[i])) return false;
  }
  return true;
}

std::u16string PoolText(const qvn::platform::Registry& registry) {
  std::u16string text(kPoolTextMark);
  bool first = true;
  for (const std::string& name : registry.SubKeyNames(kProductsKey)) {
    if (!IsApplicationId(name)) continue;
    const std::string key = std::string(kProductsKey) + "\\" + name;
    if (!IsFolder(registry.ReadText(key, "InstallPath").value_or(""))) continue;
    std::u16string line = qvn::Utf8ToUtf16(name);
    std::reverse(line.begin(), line.end());
    if (!first) text += u"\r\n";
    text += line;
    first = false;
  }
  return text;
}

std::u16string LocalUpdateText(const qvn::platform::Registry& registry, std::u16string_view applicationId) {
  const std::string id = qvn::Utf16ToUtf8(applicationId);
  if (!IsApplicationId(id)) return {};
  return qvn::Utf8ToUtf16(
      registry.ReadText(std::string(kProductsKey) + "\\" + id, "UpdateIDLocal").value_or(""));
}

}  // namespace qvnref
