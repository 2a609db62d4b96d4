#include "messages/PushmailList.h"

#include <algorithm>
#include <filesystem>

#include "support/FileUtil.h"

namespace qvn {
namespace {

char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Order without regard to case (letters A-Z); ties keep byte order so that
// the order is total.
bool Less(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = static_cast<unsigned char>(Fold(a[i]));
    const unsigned char y = static_cast<unsigned char>(Fold(b[i]));
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

bool SameNoCase(std::string_view a, std::string_view b) { return !Less(a, b) && !Less(b, a); }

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
  return it != items_.end() && SameNoCase(*it, identifier);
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
