#include "support/Crc32.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "base/PosixFile.h"

namespace qvn {
namespace {

constexpr uint32_t kPolynomial = 0xEDB88320u;  // reflected 0x04C11DB7
constexpr std::size_t kSlices = 8;
// Large enough that a file costs few reads, small enough to stay in the
// processor's second-level cache between the read and the checksum.
constexpr std::size_t kBlockSize = 256 * 1024;
// Below this the 512-bit folding does not pay for its final reduction.
constexpr std::size_t kWideMinimum = 1024;

using CrcTables = std::array<std::array<uint32_t, 256>, kSlices>;

// tables[0] is the classic byte table; tables[k][b] is the register after
// feeding byte b followed by k zero bytes, which lets eight bytes be folded
// with eight independent look-ups.
constexpr CrcTables MakeTables() {
  CrcTables t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t r = i;
    for (int bit = 0; bit < 8; ++bit) r = (r & 1u) ? (r >> 1) ^ kPolynomial : r >> 1;
    t[0][i] = r;
  }
  for (std::size_t k = 1; k < kSlices; ++k) {
    for (uint32_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFFu];
  }
  return t;
}

constexpr CrcTables kTables = MakeTables();

}  // namespace

constinit const std::array<uint32_t, 256> kCrcByteTable = kTables[0];

namespace {

uint64_t LoadLittleEndian64(const unsigned char* p) {
  uint64_t v = 0;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return v;
}

void CrcUpdateTables(const unsigned char* p, std::size_t count, uint32_t& crcRegister) {
  uint32_t r = crcRegister;
  while (count > 0 && (reinterpret_cast<std::uintptr_t>(p) & 7u) != 0) {
    r = kTables[0][(r ^ *p++) & 0xFFu] ^ (r >> 8);
    --count;
  }
  while (count >= 8) {
    const uint64_t v = LoadLittleEndian64(p) ^ r;
    r = kTables[7][v & 0xFFu] ^ kTables[6][(v >> 8) & 0xFFu] ^ kTables[5][(v >> 16) & 0xFFu] ^
        kTables[4][(v >> 24) & 0xFFu] ^ kTables[3][(v >> 32) & 0xFFu] ^
        kTables[2][(v >> 40) & 0xFFu] ^ kTables[1][(v >> 48) & 0xFFu] ^ kTables[0][v >> 56];
    p += 8;
    count -= 8;
  }
  while (count > 0) {
    r = kTables[0][(r ^ *p++) & 0xFFu] ^ (r >> 8);
    --count;
  }
  crcRegister = r;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QVN_CRC_FOLDING 1

// Carry-less multiplication folds the data 64 bytes at a time. Each 128-bit
// lane, loaded little-endian, holds a polynomial whose bit t is the coefficient
// of x^(127-t) (bit-reflected, like the register). Moving a lane d bits further
// along the message multiplies it by x^d; modulo the polynomial that is the sum
// of its two 64-bit halves times (x^(d+64) mod P) and (x^d mod P). A carry-less
// product of two reflected 64-bit operands comes out multiplied by x once more,
// so the constants hold x^(d+63) and x^(d-1) mod P, reflected, in the upper 32
// bits of each 64-bit half.
constexpr uint64_t ReflectedPowerOfX(unsigned n) {
  uint64_t r = 1;  // x^0, in the plain (not reflected) bit order
  for (unsigned i = 0; i < n; ++i) {
    r <<= 1;
    if (r & (uint64_t{1} << 32)) r ^= 0x104C11DB7u;
  }
  uint32_t reflected = 0;
  for (int bit = 0; bit < 32; ++bit) {
    if (r & (uint64_t{1} << bit)) reflected |= 1u << (31 - bit);
  }
  return uint64_t{reflected} << 32;
}

constexpr uint64_t kFold512Low = ReflectedPowerOfX(512 + 63);
constexpr uint64_t kFold512High = ReflectedPowerOfX(512 - 1);
constexpr uint64_t kFold128Low = ReflectedPowerOfX(128 + 63);
constexpr uint64_t kFold128High = ReflectedPowerOfX(128 - 1);

__attribute__((target("pclmul,sse2"))) inline __m128i Fold(__m128i lane, __m128i constants) {
  return _mm_xor_si128(_mm_clmulepi64_si128(lane, constants, 0x00),
                       _mm_clmulepi64_si128(lane, constants, 0x11));
}

inline __m128i Load(const unsigned char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Folds count bytes (at least 64) into the register; the last count % 16
// bytes go through the tables.
__attribute__((target("pclmul,sse2"))) void CrcUpdateFolding(const unsigned char* p,
                                                            std::size_t count,
                                                            uint32_t& crcRegister) {
  const __m128i k512 = _mm_set_epi64x(static_cast<long long>(kFold512High),
                                      static_cast<long long>(kFold512Low));
  const __m128i k128 = _mm_set_epi64x(static_cast<long long>(kFold128High),
                                      static_cast<long long>(kFold128Low));
  // The register folds into the first four bytes of the data.
  __m128i x0 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(static_cast<int>(crcRegister)));
  __m128i x1 = Load(p + 16);
  __m128i x2 = Load(p + 32);
  __m128i x3 = Load(p + 48);
  p += 64;
  count -= 64;
  while (count >= 64) {
    x0 = _mm_xor_si128(Fold(x0, k512), Load(p));
    x1 = _mm_xor_si128(Fold(x1, k512), Load(p + 16));
    x2 = _mm_xor_si128(Fold(x2, k512), Load(p + 32));
    x3 = _mm_xor_si128(Fold(x3, k512), Load(p + 48));
    p += 64;
    count -= 64;
  }
  __m128i x = _mm_xor_si128(Fold(x0, k128), x1);
  x = _mm_xor_si128(Fold(x, k128), x2);
  x = _mm_xor_si128(Fold(x, k128), x3);
  while (count >= 16) {
    x = _mm_xor_si128(Fold(x, k128), Load(p));
    p += 16;
    count -= 16;
  }
  // What is left is a 128-bit message; its remainder is the register.
  alignas(16) unsigned char rest[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(rest), x);
  uint32_t r = 0;
  CrcUpdateTables(rest, sizeof rest, r);
  CrcUpdateTables(p, count, r);
  crcRegister = r;
}

constexpr uint64_t kFold2048Low = ReflectedPowerOfX(2048 + 63);
constexpr uint64_t kFold2048High = ReflectedPowerOfX(2048 - 1);

#define QVN_TARGET_WIDE __attribute__((target("avx512f,avx512vl,vpclmulqdq,pclmul,sse2")))

// Four 128-bit folds at once, one for each lane of a 512-bit register, xored
// with the data the lanes move onto.
QVN_TARGET_WIDE inline __m512i FoldWide(__m512i lanes, __m512i constants, __m512i data) {
  return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(lanes, constants, 0x00),
                                   _mm512_clmulepi64_epi128(lanes, constants, 0x11), data, 0x96);
}

QVN_TARGET_WIDE inline __m512i LoadWide(const unsigned char* p) { return _mm512_loadu_si512(p); }

QVN_TARGET_WIDE inline __m512i Broadcast(uint64_t low, uint64_t high) {
  return _mm512_broadcast_i32x4(
      _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low)));
}

// The same folding with 512-bit registers: sixteen 128-bit lanes cover 256
// bytes and move 256 bytes along per step. At the end the four registers fold
// into one, whose 64 bytes are a message with the same remainder as all the
// data folded so far; the tables take that remainder and the tail.
QVN_TARGET_WIDE void CrcUpdateWide(const unsigned char* p, std::size_t count,
                                   uint32_t& crcRegister) {
  const __m512i k2048 = Broadcast(kFold2048Low, kFold2048High);
  const __m512i k512 = Broadcast(kFold512Low, kFold512High);
  __m512i x0 = _mm512_xor_si512(LoadWide(p), _mm512_castsi128_si512(_mm_cvtsi32_si128(
                                                 static_cast<int>(crcRegister))));
  __m512i x1 = LoadWide(p + 64);
  __m512i x2 = LoadWide(p + 128);
  __m512i x3 = LoadWide(p + 192);
  p += 256;
  count -= 256;
  while (count >= 256) {
    x0 = FoldWide(x0, k2048, LoadWide(p));
    x1 = FoldWide(x1, k2048, LoadWide(p + 64));
    x2 = FoldWide(x2, k2048, LoadWide(p + 128));
    x3 = FoldWide(x3, k2048, LoadWide(p + 192));
    p += 256;
    count -= 256;
  }
  __m512i x = FoldWide(x0, k512, x1);
  x = FoldWide(x, k512, x2);
  x = FoldWide(x, k512, x3);
  alignas(64) unsigned char rest[64];
  _mm512_store_si512(rest, x);
  uint32_t r = 0;
  CrcUpdateTables(rest, sizeof rest, r);
  if (count >= 64) {
    CrcUpdateFolding(p, count, r);
  } else {
    CrcUpdateTables(p, count, r);
  }
  crcRegister = r;
}

bool HasWideFolding() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
           __builtin_cpu_supports("vpclmulqdq") && __builtin_cpu_supports("pclmul");
  }();
  return has;
}

bool HasFolding() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2");
  }();
  return has;
}
#endif

}  // namespace

void CrcUpdate(const void* bytes, std::size_t count, uint32_t& crcRegister) {
  const auto* p = static_cast<const unsigned char*>(bytes);
#ifdef QVN_CRC_FOLDING
  if (count >= kWideMinimum && HasWideFolding()) {
    CrcUpdateWide(p, count, crcRegister);
    return;
  }
  if (count >= 256 && HasFolding()) {
    CrcUpdateFolding(p, count, crcRegister);
    return;
  }
#endif
  CrcUpdateTables(p, count, crcRegister);
}

uint32_t CrcOfBytes(std::string_view bytes) {
  uint32_t r = kCrcInitialRegister;
  CrcUpdate(bytes.data(), bytes.size(), r);
  return ~r;
}

std::string CrcText(uint32_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text(8, '0');
  for (int i = 7; i >= 0; --i) {
    text[static_cast<std::size_t>(i)] = kDigits[value & 0xFu];
    value >>= 4;
  }
  return text;
}

FileCrcReader::FileCrcReader() : buffer_(std::make_unique_for_overwrite<unsigned char[]>(kBlockSize)) {}

FileCrcResult FileCrcReader::Of(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    const bool missing = errno == ENOENT || errno == ENOTDIR;
    return {missing ? FileCrcStatus::Missing : FileCrcStatus::CannotOpen, 0};
  }
  // Only regular files are read: opening a pipe would block, a folder or a
  // device is not a file whose content can be checksummed.
  if (!S_ISREG(st.st_mode)) return {FileCrcStatus::CannotOpen, 0};
  return OfOpened(path.c_str());
}

FileCrcResult FileCrcReader::OfListedRegularFile(const std::string& path) {
  return OfOpened(path.c_str());
}

FileCrcResult FileCrcReader::OfOpened(const char* path) {
  // O_NONBLOCK keeps a pipe swapped in after the listing or the stat from
  // blocking the open; the type of what was opened decides.
  const UniqueFd fd(::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.get() < 0) {
    // Gone since it was listed or looked at, also with the folder it was in.
    const bool missing = errno == ENOENT || errno == ENOTDIR;
    return {missing ? FileCrcStatus::Missing : FileCrcStatus::CannotOpen, 0};
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return {FileCrcStatus::CannotOpen, 0};
  ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

  uint32_t r = kCrcInitialRegister;
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer_.get(), kBlockSize);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return {FileCrcStatus::ReadError, 0};  // the CRC of no data
    }
    CrcUpdate(buffer_.get(), static_cast<std::size_t>(n), r);
  }
  return {FileCrcStatus::Ok, ~r};
}

FileCrcResult FileCrc(const std::filesystem::path& path) { return FileCrcReader().Of(path); }

ECrcOpenError::ECrcOpenError(const std::filesystem::path& path)
    : std::runtime_error("cannot open " + path.string() + " for reading"), path_(path) {}

uint32_t FileCrcValue(const std::filesystem::path& path) {
  const FileCrcResult result = FileCrc(path);
  if (result.status == FileCrcStatus::CannotOpen) throw ECrcOpenError(path);
  return result.value;
}

std::string FileCrcText(const std::filesystem::path& path) { return CrcText(FileCrcValue(path)); }

}  // namespace qvn
