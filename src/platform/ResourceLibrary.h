#pragma once
// Client side of the resource library (libqvnres.so, beside the program):
// sounds and PNG images of the user interface.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DynamicLibrary.h"

namespace qvn::platform {

inline constexpr const char* kResourceLibrary = "libqvnres.so";

// The library's C interface (names and arguments UTF-16, zero-terminated):
//   extern "C" void PlaySound(const char16_t* name);
//   extern "C" const uint8_t* GetImageResource(const char16_t* name, uint32_t* size);
// GetImageResource gives the PNG bytes of a named image (valid while the
// library is loaded) or nullptr for an unknown name.

class ResourceLibrary {
 public:
  // Loads the library file and binds both functions; nothing (with the reason
  // in *error) otherwise.
  [[nodiscard]] static std::optional<ResourceLibrary> Open(const std::filesystem::path& libraryFile,
                                                           std::string* error = nullptr);

  // Plays the named sound; does nothing for an unknown name or without sound output.
  void PlaySound(std::string_view name) const;
  // A copy of the named PNG image's bytes; nothing for an unknown name.
  [[nodiscard]] std::optional<std::vector<uint8_t>> Image(std::string_view name) const;

 private:
  using PlayFn = void(const char16_t*);
  using ImageFn = const uint8_t*(const char16_t*, uint32_t*);
  ResourceLibrary(DynamicLibrary library, PlayFn* play, ImageFn* image)
      : library_(std::move(library)), play_(play), image_(image) {}
  DynamicLibrary library_;
  PlayFn* play_;
  ImageFn* image_;
};

// "WAVE_STARTUP", "WAVE_SELECT", "WAVE_NOTIFY": plays the sound through the
// program's loaded library; nothing is checked.
void PlayResourceSound(const ResourceLibrary& library, std::string_view name);

// Loads the library by its file, reads the named PNG image and frees the
// library again ("LARGE_APPLOGO", "DLGICON_INSTALL", "Relief", "FORMBACKGROUND").
[[nodiscard]] std::optional<std::vector<uint8_t>> LoadResourceImage(std::string_view name,
                                                                    const std::filesystem::path& libraryFile);

}  // namespace qvn::platform
