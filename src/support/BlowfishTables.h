#pragma once
// Initial values of the Blowfish P-array and S-boxes (private to the cipher).
#include <array>
#include <cstddef>
#include <cstdint>

namespace qvn {

inline constexpr std::size_t kBlowfishInitWords = 18 + 4 * 256;
extern const std::array<uint32_t, kBlowfishInitWords> kBlowfishInit;

}  // namespace qvn
