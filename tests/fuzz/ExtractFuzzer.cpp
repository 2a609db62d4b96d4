// Fuzz target: TZipExtractor::Extract on arbitrary bytes. Besides crashes and
// hangs (found by the sanitizers and libFuzzer), it aborts when extraction
// writes anything outside DestDir, leaves a temporary file behind, writes
// through the symbolic link placed in DestDir, or leaves something in DestDir
// that is not a plain file.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "support/ZipExtractor.h"
#include "support/ZipTarget.h"

namespace fs = std::filesystem;

namespace {

const std::string kPassword = "{8F1B2C3D-4E5F-4A6B-9C7D-0E1F2A3B4C5D}UPD00042";
const std::string kSentinel = "the installed world outside DestDir\n";

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "extract fuzzer: %s\n", what.c_str());
  std::abort();
}

// root/ holds in.upd (the input), sentinel.txt and dest/ with a symbolic link
// "link.bin" to the sentinel.
struct Workspace {
  fs::path root, dest, archive, sentinel;

  Workspace() {
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "qvnfuzzXXXXXX").string();
    if (!::mkdtemp(pattern.data())) Fail("no work folder");
    root = pattern;
    dest = root / "dest";
    archive = root / "in.upd";
    sentinel = root / "sentinel.txt";
    fs::create_directory(dest);
    std::ofstream(sentinel, std::ios::binary) << kSentinel;
    std::atexit([] { std::error_code ec; fs::remove_all(Instance().root, ec); });
  }

  static Workspace& Instance() {
    static Workspace workspace;
    return workspace;
  }

  void ResetDest() {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dest)) fs::remove_all(e.path(), ec);
    fs::create_symlink(sentinel, dest / "link.bin");
  }

  void Check() const {
    std::set<std::string> top;
    for (const auto& e : fs::directory_iterator(root)) top.insert(e.path().filename().string());
    if (top != std::set<std::string>{"dest", "in.upd", "sentinel.txt"}) Fail("wrote outside DestDir");
    if (ReadAll(sentinel) != kSentinel) Fail("wrote through a symbolic link");
    if (!fs::is_symlink(dest / "link.bin")) Fail("replaced the symbolic link");
    for (const auto& e : fs::directory_iterator(dest)) {
      const std::string name = e.path().filename().string();
      if (name == "link.bin") continue;
      if (name.rfind(qvn::kZipTempPrefix, 0) == 0) Fail("left a temporary file: " + name);
      if (!e.is_regular_file() || e.is_symlink()) Fail("left a non-file: " + name);
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Workspace& ws = Workspace::Instance();
  ws.ResetDest();
  {
    std::ofstream out(ws.archive, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  qvn::TZipExtractor extractor;
  extractor.ZipName = ws.archive.string();
  extractor.Password = kPassword;
  extractor.DestDir = ws.dest.string();
  int count = -1;
  try {
    count = extractor.Extract();
  } catch (const qvn::EZipError&) {
  }
  if (count > static_cast<int>(extractor.Results().size())) Fail("count above member count");
  ws.Check();
  return 0;
}
