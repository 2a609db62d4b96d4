#pragma once
// What the product pool library knows: the products installed for this user,
// as their installers record them in the registry below
// Software\KALVORN\Update Service\{application ID}.
#include <string>
#include <string_view>

#include "platform/Registry.h"

namespace qvnref {

inline constexpr std::string_view kProductsKey = "Software\\KALVORN\\Update Service";
// The three characters that open every pool text (a format mark).
inline constexpr std::u16string_view kPoolTextMark = u"QP1";

// "{" + 8-4-4-4-12 hexadecimal digits + "}", 38 characters.
[[nodiscard]] bool IsApplicationId(std::string_view text);

// The mark, then one reversed application ID per line (lines joined by CR LF)
// of each sub-key that is an application ID and whose "InstallPath" names an
// existing folder, in the registry's enumeration order.
[[nodiscard]] std::u16string PoolText(const qvn::platform::Registry& registry);

// "UpdateIDLocal" of the product's sub-key; empty when absent or when the ID
// is not an application ID.
[[nodiscard]] std::u16string LocalUpdateText(const qvn::platform::Registry& registry,
                                             std::u16string_view applicationId);

}  // namespace qvnref
