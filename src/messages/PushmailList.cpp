#include "messages/PushmailList.h"

#include <algorithm>
#include <filesystem>

#include "base/CaseFold.h"
#include "support/FileUtil.h"

namespace qvn {
namespace {

// Identifiers that differ only in case are one entry.
bool Less(std::string_view a, std::string_view b) { return LessIgnoringCase(a, b); }

}  // namespace

void PushmailList::Load(std::string path) {
  path_ = std::move(path);
  items_.clear();
  protected_ = false;
  std::vector<std::string> lines;
  if (!LoadLines(lines, path_)) {
    protected_ = true;  // never replace what could not be read with a shorter list
    return;
  }
  for (auto& line : lines) {
    if (line.empty() || Contains(line)) continue;
    items_.insert(std::upper_bound(items_.begin(), items_.end(), line, Less), line);
  }
}

bool PushmailList::Contains(std::string_view identifier) const {
  auto it = std::lower_bound(items_.begin(), items_.end(), identifier,
                             [](const std::string& a, std::string_view b) { return Less(a, b); });
  return it != items_.end() && EqualIgnoringCase(*it, identifier);
}

bool PushmailList::Add(std::string_view identifier) {
  if (!Contains(identifier)) {
    auto it = std::upper_bound(items_.begin(), items_.end(), identifier,
                               [](std::string_view a, const std::string& b) { return Less(a, b); });
    items_.insert(it, std::string(identifier));
  }
  if (protected_ || path_.empty()) return false;
  return SaveLines(items_, path_);
}

}  // namespace qvn
