#include "platform/ResourceLibrary.h"

#include "base/TextCodec.h"

namespace qvn::platform {

std::optional<ResourceLibrary> ResourceLibrary::Open(const std::filesystem::path& libraryFile,
                                                     std::string* error) {
  std::string reason;
  auto library = DynamicLibrary::Load(libraryFile, &reason);
  if (!library) {
    if (error != nullptr) *error = "cannot load the resource library " + libraryFile.string() + ": " + reason;
    return std::nullopt;
  }
  auto* play = library->Function<PlayFn>("PlaySound", &reason);
  auto* image = play != nullptr ? library->Function<ImageFn>("GetImageResource", &reason) : nullptr;
  if (image == nullptr) {
    if (error != nullptr)
      *error = "the resource library " + libraryFile.string() + " is incomplete: " + reason;
    return std::nullopt;
  }
  return ResourceLibrary(std::move(*library), play, image);
}

void ResourceLibrary::PlaySound(std::string_view name) const {
  const std::u16string wide = Utf8ToUtf16(name);
  play_(wide.c_str());
}

std::optional<std::vector<uint8_t>> ResourceLibrary::Image(std::string_view name) const {
  const std::u16string wide = Utf8ToUtf16(name);
  uint32_t size = 0;
  const uint8_t* data = image_(wide.c_str(), &size);
  if (data == nullptr) return std::nullopt;
  return std::vector<uint8_t>(data, data + size);
}

void PlayResourceSound(const ResourceLibrary& library, std::string_view name) { library.PlaySound(name); }

std::optional<std::vector<uint8_t>> LoadResourceImage(std::string_view name,
                                                      const std::filesystem::path& libraryFile) {
  const auto library = ResourceLibrary::Open(libraryFile);
  if (!library) return std::nullopt;
  return library->Image(name);
}

}  // namespace qvn::platform
