#pragma once
// Small PE files with a version resource, made in the tests: a version block
// of chosen string tables and translation, placed as resource type 16 in the
// ".rsrc" section of a PE32 or PE32+ image, optionally damaged.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"

namespace qvn::testing {

struct StringTable {
  std::string key;                                           // "040704E4"
  std::vector<std::pair<std::string, std::string>> strings;  // name, value (ASCII)
};

struct VersionLayout {
  std::optional<std::pair<uint16_t, uint16_t>> translation;  // language, code page
  std::vector<StringTable> tables;
};

std::vector<uint8_t> BuildVersionBlock(const VersionLayout& layout);

enum class PeDamage {
  None,
  NameLevelLoopsToRoot,  // the name directory points back to the root
  LanguageLevelLoops,    // the language entry points to its own directory
  DataOutsideSection,    // the data entry's address lies beyond the section
  NoResourceDirectory,   // the resource data directory is empty
};

struct PeOptions {
  bool pe32Plus = false;
  PeDamage damage = PeDamage::None;
};

std::vector<uint8_t> BuildPe(const std::vector<uint8_t>& versionBlock, PeOptions options = {});

}  // namespace qvn::testing
