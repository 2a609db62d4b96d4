#pragma once
// Watches the file system calls of the code under test: this test program
// defines fsync, rename, renameat, unlink and unlinkat itself, records them
// while a FileCallWatch exists and passes each on to the C library. Paths are
// recorded with their folder resolved (descriptors through /proc/self/fd).
#include <functional>
#include <string>
#include <vector>

namespace qvn::test {

struct FileCall {
  enum Kind { Fsync, Rename, Remove } kind;
  std::string path;  // the file flushed, renamed from or removed
  std::string to;    // Rename: the new name
};

class FileCallWatch {
 public:
  // beforeRemove, when set, runs before each unlink/unlinkat with the path
  // about to be removed (at most once at a time: calls it makes are not watched).
  explicit FileCallWatch(std::function<void(const std::string&)> beforeRemove = {});
  ~FileCallWatch();
  FileCallWatch(const FileCallWatch&) = delete;
  FileCallWatch& operator=(const FileCallWatch&) = delete;

  std::vector<FileCall> Calls() const;

  // Empty when target was put in place durably: the last rename onto it was
  // preceded by an fsync of the file renamed and followed by an fsync of the
  // folder. Otherwise what was missing.
  std::string DurabilityFault(const std::string& target) const;
};

// The path with its folder made canonical (the file itself need not exist).
std::string ResolvedPath(const std::string& path);

}  // namespace qvn::test
