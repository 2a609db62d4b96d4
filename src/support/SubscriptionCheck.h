#pragma once
// The check value of an e-mail subscription request ("&cv="), computed alike by
// the client and the update server so that the server can tell a request of
// this client from a forged one.
#include <string>
#include <string_view>

namespace qvn {

// The fixed three-digit offset built into the program.
inline constexpr int kSubscriptionCheckOffset = 587;

// sum = month * 100 + year + day + offset, then for each UTF-16 code unit c of
// addressAndId (UTF-8 in) at 1-based position i: sum += i * c. The result is the
// sum as 8 upper-case hexadecimal digits (modulo 2^32).
std::string SubscriptionCheckValue(int year, int month, int day, std::string_view addressAndId,
                                   int offset = kSubscriptionCheckOffset);

}  // namespace qvn
