// The C interface of libqvnref.so. Texts are zero-terminated UTF-16.
//
//   int32_t GetUpdatePoolSize(void)       234746 + the units the pool text needs
//                                         (terminator included)
//   void GetUpdatePoolData(char16_t* b)   the pool text of the last size query
//   void GetUpdateIDLocal(const char16_t* id, char16_t* b)
//                                         the product's local update text, at
//                                         most 104 units and the terminator
//
// The size query keeps the text it measured, so that the data call writes
// exactly what the caller made room for, even when an installer changes the
// registry in between. This is the one piece of state of the library.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <mutex>
#include <string>

#include "InstalledProducts.h"
#include "platform/ProgramVersion.h"
#include "platform/Registry.h"

QVN_PROGRAM_VERSION("KALVORN Produktpool", "libqvnref.so");

namespace {

constexpr int32_t kPoolSizeOffset = 234746;
constexpr std::size_t kLocalUpdateUnits = 105;

struct MeasuredPool {
  std::mutex lock;
  std::u16string text;
  bool measured = false;
};

MeasuredPool& Pool() {
  static MeasuredPool pool;
  return pool;
}

qvn::platform::Registry UserRegistry() {
  return qvn::platform::Registry(qvn::platform::Registry::DefaultFolder());
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t GetUpdatePoolSize(void) {
  std::u16string text;
  try {
    text = qvnref::PoolText(UserRegistry());
  } catch (...) {
    text = std::u16string(qvnref::kPoolTextMark);  // no readable registry: no products
  }
  const std::size_t limit = static_cast<std::size_t>(INT32_MAX - kPoolSizeOffset) - 1;
  if (text.size() > limit) text.resize(limit);
  MeasuredPool& pool = Pool();
  const std::lock_guard<std::mutex> guard(pool.lock);
  pool.text = std::move(text);
  pool.measured = true;
  return kPoolSizeOffset + static_cast<int32_t>(pool.text.size() + 1);
}

extern "C" __attribute__((visibility("default"))) void GetUpdatePoolData(char16_t* buffer) {
  if (buffer == nullptr) return;
  MeasuredPool& pool = Pool();
  const std::lock_guard<std::mutex> guard(pool.lock);
  if (pool.measured) std::copy(pool.text.begin(), pool.text.end(), buffer);
  buffer[pool.measured ? pool.text.size() : 0] = u'\0';
}

extern "C" __attribute__((visibility("default"))) void GetUpdateIDLocal(const char16_t* applicationId,
                                                                        char16_t* buffer) {
  if (buffer == nullptr) return;
  std::u16string text;
  if (applicationId != nullptr) {
    try {
      // An application ID has 38 units; a longer text is not read to its end.
      std::size_t length = 0;
      while (length < 40 && applicationId[length] != u'\0') ++length;
      text = qvnref::LocalUpdateText(UserRegistry(), std::u16string_view(applicationId, length));
    } catch (...) {
      text.clear();
    }
  }
  if (text.size() > kLocalUpdateUnits - 1) text.resize(kLocalUpdateUnits - 1);
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = u'\0';
}
