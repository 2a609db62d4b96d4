#include "support/RegistryUtil.h"

namespace qvn {

bool WriteRegText(platform::Registry& registry, std::string_view keyPath, std::string_view name,
                  std::string_view text) {
  return registry.WriteText(keyPath, name, text);
}

bool DeleteRegValue(platform::Registry& registry, std::string_view keyPath, std::string_view name) {
  if (!registry.CreateKey(keyPath)) return false;
  return registry.DeleteValue(keyPath, name);
}

std::vector<std::string> GetRegSubKeyNames(const platform::Registry& registry,
                                           std::string_view keyPath) {
  return registry.SubKeyNames(keyPath);
}

}  // namespace qvn
