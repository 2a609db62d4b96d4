#pragma once
// The e-mail notification list "pushmail.dat": identifiers of the messages for
// which the update server accepted an e-mail notification request. In memory
// a list sorted without regard to case, without duplicates; on disk one
// identifier per line (Windows-1252, CR LF), written whole after each addition.
#include <string>
#include <string_view>
#include <vector>

namespace qvn {

class PushmailList {
 public:
  // Loads the file; a missing file gives an empty list. A file that exists but
  // cannot be read leaves the list empty and protected: later additions are
  // kept in memory but never written over the unread file.
  void Load(std::string path);

  bool Contains(std::string_view identifier) const;
  // Adds the identifier (when not there yet) and writes the whole list.
  // False when the file could not be written.
  bool Add(std::string_view identifier);

  const std::vector<std::string>& Items() const { return items_; }
  bool Protected() const { return protected_; }
  void Clear() { items_.clear(); }

 private:
  std::string path_;
  std::vector<std::string> items_;
  bool protected_ = false;
};

}  // namespace qvn
