// The C interface of libqvnres.so. Names are zero-terminated UTF-16.
//
//   void PlaySound(const char16_t* name)
//       plays the named sound without waiting; nothing for an unknown name
//       or where there is no sound output
//   const uint8_t* GetImageResource(const char16_t* name, uint32_t* size)
//       the bytes of the named PNG image, valid while the library is loaded;
//       nullptr for an unknown name
#include <cstdint>
#include <string_view>

#include "Resources.h"
#include "SoundPlayer.h"
#include "platform/ProgramVersion.h"

QVN_PROGRAM_VERSION("KALVORN Ressourcen", "libqvnres.so");

namespace {

// Names are compared exactly; a text longer than any name is not read to its end.
const qvnres::Resource* Find(const char16_t* name, qvnres::Kind kind) {
  if (name == nullptr) return nullptr;
  std::size_t length = 0;
  while (length < 64 && name[length] != u'\0') ++length;
  const std::u16string_view wanted(name, length);
  for (std::size_t i = 0; i < qvnres::kResourceCount; ++i) {
    const qvnres::Resource& r = qvnres::kResources[i];
    if (r.kind == kind && wanted == r.name) return &r;
  }
  return nullptr;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void PlaySound(const char16_t* name) {
  if (const qvnres::Resource* sound = Find(name, qvnres::Kind::Sound))
    qvnres::PlayWave(sound->data, sound->size);
}

extern "C" __attribute__((visibility("default"))) const uint8_t* GetImageResource(const char16_t* name,
                                                                                  uint32_t* size) {
  const qvnres::Resource* image = Find(name, qvnres::Kind::Image);
  if (size != nullptr) *size = image != nullptr ? static_cast<uint32_t>(image->size) : 0;
  return image != nullptr ? image->data : nullptr;
}
