#pragma once
// The named resources of libqvnres.so, generated at build time by
// make_resources.py: PNG images and WAV sounds.
#include <cstddef>

namespace qvnres {

enum class Kind { Image, Sound };

struct Resource {
  const char16_t* name;
  Kind kind;
  const unsigned char* data;
  std::size_t size;
};

extern const Resource kResources[];
extern const std::size_t kResourceCount;

}  // namespace qvnres
