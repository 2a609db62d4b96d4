#pragma once
// Client side of the product pool library (libqvnref.so, loaded from the
// program folder): the installed-product list and the local update text.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DynamicLibrary.h"

namespace qvn::platform {

inline constexpr const char* kProductPoolLibrary = "libqvnref.so";
// GetUpdatePoolSize gives this offset + the buffer size the pool text needs.
inline constexpr int32_t kPoolSizeOffset = 234746;
// GetUpdateIDLocal's buffer, in UTF-16 units, terminator included.
inline constexpr std::size_t kUpdateIdLocalUnits = 105;
// The largest pool text accepted, in UTF-16 units (about 25 000 products).
inline constexpr int64_t kMaxPoolUnits = 1 << 20;

// The installed-product list from a pool text (already cut at its first zero):
// the first 3 characters are dropped, the rest is split at CR, LF or CR LF (a
// final break adds no empty line) and each line, reversed, is one application
// ID; order and empty lines are kept.
[[nodiscard]] std::vector<std::string> ParsePoolText(std::u16string_view poolText);

// The whole reading rule over the two library calls: n = poolSize - offset;
// n <= 1 (or n above kMaxPoolUnits) gives an empty list without calling
// `fill`; otherwise `fill` gets a
// zeroed buffer of n units, the text is taken up to its first zero (at most
// n - 1 units) and parsed.
[[nodiscard]] std::vector<std::string> ReadPool(int32_t poolSize, const std::function<void(char16_t*)>& fill);

class ProductPool {
 public:
  // Loads folder/libqvnref.so and binds its three functions; on failure gives
  // nothing and a one-line reason in *error.
  [[nodiscard]] static std::optional<ProductPool> Open(const std::filesystem::path& programFolder,
                                                       std::string* error = nullptr);

  // Application IDs (UTF-8) of the installed products, in the library's order.
  [[nodiscard]] std::vector<std::string> InstalledProducts() const;
  // The library's local update text for an application ID (UTF-8).
  [[nodiscard]] std::string UpdateIDLocal(std::string_view applicationId) const;

 private:
  using PoolSizeFn = int32_t();
  using PoolDataFn = void(char16_t*);
  using IdLocalFn = void(const char16_t*, char16_t*);
  ProductPool(DynamicLibrary library, PoolSizeFn* size, PoolDataFn* data, IdLocalFn* idLocal)
      : library_(std::move(library)), size_(size), data_(data), idLocal_(idLocal) {}
  DynamicLibrary library_;
  PoolSizeFn* size_;
  PoolDataFn* data_;
  IdLocalFn* idLocal_;
};

}  // namespace qvn::platform
