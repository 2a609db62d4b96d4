#pragma once
// Registry helpers of the common utilities. The root is always the current
// user's hive, given as the registry object the caller holds. Key paths are
// below the hive root with backslashes ("Software\\Microsoft\\Windows\\...").
#include <string>
#include <string_view>
#include <vector>

#include "platform/Registry.h"

namespace qvn {

// Writes a text value, creating the key when missing. False when the key
// cannot be created or the hive cannot be saved (nothing is written then).
bool WriteRegText(platform::Registry& registry, std::string_view keyPath, std::string_view name,
                  std::string_view text);

// Deletes the value. Like the Windows helper it opens the key for writing,
// so a missing key is created. True when the value is gone afterwards.
bool DeleteRegValue(platform::Registry& registry, std::string_view keyPath, std::string_view name);

// Names of the key's direct sub-keys in the registry's enumeration order;
// empty when the key is missing (it is not created).
std::vector<std::string> GetRegSubKeyNames(const platform::Registry& registry,
                                           std::string_view keyPath);

}  // namespace qvn
