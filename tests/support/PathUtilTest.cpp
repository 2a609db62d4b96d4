#include "support/PathUtil.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/ScratchFolder.h"

namespace qvn {
namespace {

TEST(PathUtil, IncludeSingleBackslashEndsInExactlyOneSlash) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""}, {"a", "a/"}, {"a/", "a/"}, {"a//", "a/"}, {"/x/y///", "/x/y/"}, {"/", "/"}, {"//", "/"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(IncludeSingleBackslash(in), out) << in;
}

TEST(PathUtil, StripTrailingBackslashesRemovesAll) {
  EXPECT_EQ(StripTrailingBackslashes("/a/b//"), "/a/b");
  EXPECT_EQ(StripTrailingBackslashes("/a/b"), "/a/b");
  EXPECT_EQ(StripTrailingBackslashes("/"), "");
}

TEST(PathUtil, FileExtensionIsLowerCaseWithoutDot) {
  const std::pair<const char*, const char*> cases[] = {
      {"/opt/Setup.EXE", "exe"}, {"Link.Lnk", "lnk"},    {"a.tar.gz", "gz"}, {"/x.d/file", ""},
      {"noext", ""},             {"file.", ""},          {".bashrc", "bashrc"}, {"", ""}};
  for (const auto& [in, out] : cases) EXPECT_EQ(FileExtension(in), out) << in;
}

TEST(PathUtil, LongFolderPathTakesTheOnDiskSpelling) {
  test::ScratchFolder dir;
  dir.Mkdir("Alpha/beta");
  EXPECT_EQ(LongFolderPath(dir.path() + "/ALPHA/Beta"), dir.path() + "/Alpha/beta/");
  EXPECT_EQ(LongFolderPath(dir.path() + "//Alpha/beta//"), dir.path() + "/Alpha/beta/");
  // Names not on disk stay as given.
  EXPECT_EQ(LongFolderPath(dir.path() + "/alpha/Gamma"), dir.path() + "/Alpha/Gamma/");
  // Two entries that differ only in case: the given spelling is kept.
  dir.Mkdir("Two");
  dir.Mkdir("TWO");
  EXPECT_EQ(LongFolderPath(dir.path() + "/two"), dir.path() + "/two/");
  EXPECT_EQ(LongFolderPath("/"), "/");
  EXPECT_EQ(LongFolderPath(""), "");
}

TEST(PathUtil, ProgramPathIsTheRunningExecutable) {
  const std::string path = GetProgramPath();
  EXPECT_EQ(std::filesystem::path(path), std::filesystem::canonical("/proc/self/exe"));
  EXPECT_EQ(GetProgramPath(false), path);
  const std::string folder = GetProgramFolder();
  EXPECT_EQ(folder, path.substr(0, path.rfind('/') + 1));
}

TEST(PathUtil, ShellFoldersEndInOneSlash) {
  test::ScratchFolder dir;
  test::ScopedEnv appdata("QVN_COMMON_APPDATA", dir.path() + "//");
  test::ScopedEnv desktop("QVN_DESKTOP", dir.path() + "/Desk");
  test::ScopedEnv tmpdir("TMPDIR", dir.path());
  EXPECT_EQ(GetSpecialFolder(SpecialFolder::CommonAppData), dir.path() + "/");
  EXPECT_EQ(GetSpecialFolder(SpecialFolder::Desktop), dir.path() + "/Desk/");
  EXPECT_EQ(GetSpecialFolder(SpecialFolder::Windows), "/");
  EXPECT_EQ(GetTempFolder(), dir.path() + "/kalvorn-" + std::to_string(::geteuid()) + "/");
}

}  // namespace
}  // namespace qvn
