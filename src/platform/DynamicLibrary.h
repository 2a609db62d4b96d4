#pragma once
// A shared library loaded with dlopen and closed when the object goes.
#include <filesystem>
#include <optional>
#include <string>

namespace qvn::platform {

class DynamicLibrary {
 public:
  // Loads the library file (no search path); on failure gives nothing and puts
  // the loader's reason into *error.
  [[nodiscard]] static std::optional<DynamicLibrary> Load(const std::filesystem::path& file,
                                                          std::string* error = nullptr);
  ~DynamicLibrary();
  DynamicLibrary(DynamicLibrary&& other) noexcept;
  DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;

  // Address of an exported symbol, or nullptr (with the reason in *error).
  [[nodiscard]] void* Symbol(const char* name, std::string* error = nullptr) const;

  // Typed form for functions: Function<int32_t()>("GetUpdatePoolSize").
  template <typename Signature>
  [[nodiscard]] Signature* Function(const char* name, std::string* error = nullptr) const {
    return reinterpret_cast<Signature*>(Symbol(name, error));
  }

 private:
  explicit DynamicLibrary(void* handle) : handle_(handle) {}
  void* handle_ = nullptr;
};

}  // namespace qvn::platform
