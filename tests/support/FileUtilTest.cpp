#include "support/FileUtil.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "support/FileCallWatch.h"
#include "support/ScratchFolder.h"

namespace qvn {
namespace {

namespace fs = std::filesystem;

bool Exists(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// Names in the folder apart from the given ones: leftovers of temporary files.
std::vector<std::string> EntriesOf(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  return Sorted(names);
}

TEST(FileUtil, EnsureDirectoryMakesParentsAndReportsFailure) {
  test::ScratchFolder dir;
  EXPECT_TRUE(EnsureDirectory(dir / "a/b/c/"));
  EXPECT_TRUE(fs::is_directory(dir / "a/b/c"));
  EXPECT_TRUE(EnsureDirectory(dir / "a/b/c"));
  const std::string file = dir.Write("plain", "x");
  EXPECT_FALSE(EnsureDirectory(file + "/sub/"));
  EXPECT_FALSE(EnsureDirectory(file));
  // The empty path names no folder (it is not the root); slashes alone are the root.
  EXPECT_FALSE(EnsureDirectory(""));
  EXPECT_TRUE(EnsureDirectory("/"));
  EXPECT_TRUE(EnsureDirectory("///"));
}

TEST(FileUtil, CreateProbeFileTellsWhetherAFolderIsWritable) {
  test::ScratchFolder dir;
  EXPECT_TRUE(CreateProbeFile(dir / "new/folder/probe.tmp", true));
  EXPECT_TRUE(fs::is_directory(dir / "new/folder"));
  EXPECT_FALSE(Exists(dir / "new/folder/probe.tmp"));
  const std::string kept = dir.Write("kept.tmp", "old contents");
  EXPECT_TRUE(CreateProbeFile(kept, false));
  EXPECT_EQ(fs::file_size(kept), 0u);
  const std::string file = dir.Write("plain", "x");
  EXPECT_FALSE(CreateProbeFile(file + "/probe.tmp", true));

  // A link under the probe's name is replaced, its target left alone.
  const std::string target = dir.Write("precious", "data");
  fs::create_symlink(target, dir / "linked.tmp");
  EXPECT_TRUE(CreateProbeFile(dir / "linked.tmp", false));
  EXPECT_FALSE(fs::is_symlink(dir / "linked.tmp"));
  EXPECT_EQ(fs::file_size(target), 4u);

  // A probe left over in a folder that is no longer writable proves nothing.
  if (::geteuid() != 0) {
    const std::string locked = dir.Mkdir("locked");
    const std::string stale = dir.Write("locked/probe.tmp", "");
    ::chmod(locked.c_str(), 0555);
    EXPECT_FALSE(CreateProbeFile(stale, false));
    ::chmod(locked.c_str(), 0755);
  }
}

TEST(FileUtil, ClearReadOnlyGivesTheOwnerWriteRights) {
  test::ScratchFolder dir;
  const std::string file = dir.Write("ro.txt", "x");
  ::chmod(file.c_str(), 0444);
  ClearReadOnly(file);
  struct stat st{};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

class ListFilesMask : public ::testing::TestWithParam<std::pair<const char*, std::vector<std::string>>> {};

TEST_P(ListFilesMask, MatchesLikeTheShell) {
  test::ScratchFolder dir;
  for (const char* name : {"a.txt", "B.TXT", "noext", ".hidden", "c.upd"}) dir.Write(name, "x");
  dir.Mkdir("sub.txt");  // a folder is never listed
  fs::create_symlink(dir / "a.txt", dir / "link.txt");
  std::vector<std::string> expected;
  for (const std::string& name : GetParam().second) expected.push_back(dir / name);
  EXPECT_EQ(Sorted(ListFiles(dir.path(), GetParam().first)), Sorted(expected)) << GetParam().first;
  EXPECT_EQ(Sorted(ListFiles(dir.path() + "/", GetParam().first)), Sorted(expected)) << GetParam().first;
}

INSTANTIATE_TEST_SUITE_P(
    Masks, ListFilesMask,
    ::testing::Values(
        std::make_pair("*.*", std::vector<std::string>{".hidden", "B.TXT", "a.txt", "c.upd", "link.txt", "noext"}),
        std::make_pair("*", std::vector<std::string>{".hidden", "B.TXT", "a.txt", "c.upd", "link.txt", "noext"}),
        std::make_pair("*.txt", std::vector<std::string>{"B.TXT", "a.txt", "link.txt"}),
        std::make_pair("noext.*", std::vector<std::string>{"noext"}),
        std::make_pair("a.*", std::vector<std::string>{"a.txt"}),
        std::make_pair("?.upd", std::vector<std::string>{"c.upd"}),
        std::make_pair("*.none", std::vector<std::string>{})));

// The typed listing gives what ListFiles gives, in the same order, and calls
// only regular files regular: not a link (even to a regular file), a pipe or a
// link to a folder.
TEST(FileUtil, ListFilesTypedTellsRegularFilesApart) {
  test::ScratchFolder dir;
  dir.Write("a.exe", "x");
  dir.Write("b.dll", "y");
  dir.Mkdir("sub.dll");
  fs::create_symlink(dir / "a.exe", dir / "link.dll");
  fs::create_directory_symlink(dir / "sub.dll", dir / "folderlink");
  ASSERT_EQ(::mkfifo((dir / "pipe.exe").c_str(), 0644), 0);

  const std::vector<ListedFile> typed = ListFilesTyped(dir.path(), "*.*");
  const std::vector<std::string> plain = ListFiles(dir.path(), "*.*");
  ASSERT_EQ(typed.size(), plain.size());
  std::vector<std::string> regular;
  for (std::size_t i = 0; i < typed.size(); ++i) {
    EXPECT_EQ(typed[i].path, plain[i]);
    if (typed[i].regular) regular.push_back(typed[i].path);
  }
  EXPECT_EQ(Sorted(plain), Sorted({dir / "a.exe", dir / "b.dll", dir / "folderlink", dir / "link.dll",
                                   dir / "pipe.exe"}));
  EXPECT_EQ(Sorted(regular), Sorted({dir / "a.exe", dir / "b.dll"}));
}

TEST(FileUtil, ListFilesOfAMissingFolderIsEmpty) {
  test::ScratchFolder dir;
  EXPECT_TRUE(ListFiles(dir / "missing", "*.*").empty());
}

TEST(FileUtil, RecursiveListingsGoDepthFirstAndStayOutOfLinks) {
  test::ScratchFolder dir;
  test::ScratchFolder outside;
  outside.Write("foreign.txt", "x");
  dir.Write("tree/f1.txt", "1");
  dir.Write("tree/s1/f2.txt", "2");
  dir.Write("tree/s1/s2/f3.txt", "3");
  dir.Write("tree/s1/other.dat", "4");
  dir.Mkdir("tree/s3");
  fs::create_directory_symlink(outside.path(), dir / "tree/link");

  std::vector<std::string> files{"already there"};
  ListFilesRecursive(dir / "tree/*.txt", files);
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(files[0], "already there");  // appends, does not clear
  EXPECT_EQ(files[1], dir / "tree/f1.txt");  // the folder's own files first
  EXPECT_EQ(Sorted({files[2], files[3]}), Sorted({dir / "tree/s1/f2.txt", dir / "tree/s1/s2/f3.txt"}));

  std::vector<std::string> folders;
  ListFoldersRecursive(dir / "tree", folders);
  ASSERT_EQ(Sorted(folders), Sorted({dir / "tree/s1/", dir / "tree/s1/s2/", dir / "tree/s3/"}));
  const auto parent = std::find(folders.begin(), folders.end(), dir / "tree/s1/");
  const auto child = std::find(folders.begin(), folders.end(), dir / "tree/s1/s2/");
  EXPECT_LT(parent, child);
}

TEST(FileUtil, DeleteTreeRefusesRootsAndShortPaths) {
  for (const char* path : {"/", "//", "///", "", "/a"}) EXPECT_FALSE(DeleteTree(path, false)) << path;
  // A relative path of three characters deletes nothing either.
  test::ScratchFolder dir;
  dir.Write("ab/keep.txt", "x");
  const std::string cwd = fs::current_path();
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  const bool result = DeleteTree("ab/", true);
  ASSERT_EQ(::chdir(cwd.c_str()), 0);
  EXPECT_FALSE(result);
  EXPECT_TRUE(Exists(dir / "ab/keep.txt"));
  // A link to the root is refused as the root itself.
  fs::create_directory_symlink("/", dir / "rootlink");
  EXPECT_FALSE(DeleteTree(dir / "rootlink", false));
}

TEST(FileUtil, DeleteTreeRemovesReadOnlyContents) {
  test::ScratchFolder dir;
  const std::string ro = dir.Write("tree/ro.txt", "x");
  const std::string inner = dir.Write("tree/locked/inner.txt", "y");
  dir.Write("tree/a/b/c/deep.txt", "z");
  ::chmod(ro.c_str(), 0444);
  ::chmod(inner.c_str(), 0444);
  ::chmod((dir / "tree/locked").c_str(), 0555);

  EXPECT_TRUE(DeleteTree(dir / "tree/", false));
  EXPECT_TRUE(fs::is_directory(dir / "tree"));
  EXPECT_TRUE(fs::is_empty(dir / "tree"));
  EXPECT_TRUE(DeleteTree(dir / "tree", true));
  EXPECT_FALSE(Exists(dir / "tree"));
  EXPECT_TRUE(DeleteTree(dir / "tree", true));  // missing: nothing to do
}

TEST(FileUtil, DeleteTreeNeverDeletesThroughALink) {
  test::ScratchFolder dir;
  test::ScratchFolder outside;
  const std::string foreign = outside.Write("sub/foreign.txt", "x");
  dir.Write("tree/own.txt", "y");
  fs::create_directory_symlink(outside.path(), dir / "tree/link");
  fs::create_directory_symlink(outside.path(), dir / "toplink");

  EXPECT_TRUE(DeleteTree(dir / "tree", true));
  EXPECT_FALSE(Exists(dir / "tree"));
  EXPECT_TRUE(DeleteTree(dir / "toplink", false));
  EXPECT_TRUE(Exists(dir / "toplink"));
  EXPECT_TRUE(DeleteTree(dir / "toplink", true));
  EXPECT_FALSE(Exists(dir / "toplink"));
  EXPECT_TRUE(Exists(foreign));
}

TEST(FileUtil, RemoveFileTakesALinkItselfAndNeverAFullFolder) {
  test::ScratchFolder dir;
  const std::string target = dir.Write("target", "kept");
  const std::string link = dir / "link";
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  const std::string dangling = dir / "dangling";
  ASSERT_EQ(::symlink((dir / "none").c_str(), dangling.c_str()), 0);
  EXPECT_TRUE(FileExists(dangling));  // a link counts, wherever it points
  EXPECT_TRUE(RemoveFile(link));
  EXPECT_FALSE(FileExists(link));
  EXPECT_TRUE(FileExists(target));
  EXPECT_TRUE(RemoveFile(dir / "none"));  // nothing there: nothing left
  fs::create_directories(dir / "full/sub");
  EXPECT_FALSE(RemoveFile(dir / "full"));
  EXPECT_TRUE(RemoveFile(dir / "full/sub"));
  EXPECT_FALSE(FileExists(dir / "full/sub"));
  EXPECT_FALSE(FileExists(""));
}

// A sub-folder swapped for a link to a foreign folder while the tree is being
// deleted (here: as its first file goes) must not lead the deletion there.
TEST(FileUtil, DeleteTreeStaysInsideWhenASubFolderBecomesALink) {
  test::ScratchFolder dir;
  test::ScratchFolder outside;
  dir.Write("tree/first", "removed first");
  dir.Write("tree/sub/module.bin", "inside");
  dir.Write("tree/sub/deeper/data.bin", "inside");
  const std::string foreignModule = outside.Write("module.bin", "foreign");
  const std::string foreignData = outside.Write("deeper/data.bin", "foreign");
  bool swapped = false;
  const test::FileCallWatch watch([&](const std::string& removing) {
    if (swapped || fs::path(removing).filename() != "first") return;
    swapped = true;
    std::error_code ec;  // the walk may have removed the sub-folder already
    fs::rename(dir / "tree/sub", dir / "moved-away", ec);
    fs::create_directory_symlink(outside.path(), dir / "tree/sub", ec);
  });

  (void)DeleteTree(dir / "tree", true);
  EXPECT_TRUE(swapped);
  EXPECT_EQ(test::Slurp(foreignModule), "foreign");
  EXPECT_EQ(test::Slurp(foreignData), "foreign");
}

TEST(FileUtil, SaveLinesWritesWindows1252WithCrLf) {
  test::ScratchFolder dir;
  const std::string file = dir / "lines.txt";
  ASSERT_TRUE(SaveLines({"Grüße", "", "€ 5", "日本"}, file));
  EXPECT_EQ(test::Slurp(file), "Gr\xFC\xDF" "e\r\n\r\n\x80 5\r\n??\r\n");
  std::vector<std::string> lines{"stale"};
  ASSERT_TRUE(LoadLines(lines, file));
  EXPECT_EQ(lines, (std::vector<std::string>{"Grüße", "", "€ 5", "??"}));
  // Replacing keeps the file's permissions and leaves no temporary file.
  ::chmod(file.c_str(), 0600);
  ASSERT_TRUE(SaveLines({}, file));
  EXPECT_EQ(test::Slurp(file), "");
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(EntriesOf(dir.path()), std::vector<std::string>{"lines.txt"});
  EXPECT_FALSE(SaveLines({"x"}, dir / "missing/lines.txt"));
}

class LoadLineEnds : public ::testing::TestWithParam<std::pair<std::string, std::vector<std::string>>> {};

TEST_P(LoadLineEnds, SplitAtCrLfCrOrLf) {
  test::ScratchFolder dir;
  const std::string file = dir.Write("in.txt", GetParam().first);
  std::vector<std::string> lines;
  ASSERT_TRUE(LoadLines(lines, file));
  EXPECT_EQ(lines, GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadLineEnds,
    ::testing::Values(std::make_pair(std::string("a\r\nb\rc\nd"), std::vector<std::string>{"a", "b", "c", "d"}),
                      std::make_pair(std::string("a\r\n\r\n"), std::vector<std::string>{"a", ""}),
                      std::make_pair(std::string("\n"), std::vector<std::string>{""}),
                      std::make_pair(std::string("x\r"), std::vector<std::string>{"x"}),
                      std::make_pair(std::string("\r\r\n"), std::vector<std::string>{"", ""}),
                      std::make_pair(std::string("\n\r"), std::vector<std::string>{"", ""}),
                      std::make_pair(std::string(""), std::vector<std::string>{}),
                      std::make_pair(std::string("a\0b\x81", 4), std::vector<std::string>{
                                                                     std::string("a\0b\xC2\x81", 5)})));

TEST(FileUtil, LoadLinesTellsMissingFromUnreadable) {
  test::ScratchFolder dir;
  std::vector<std::string> lines{"stale"};
  EXPECT_TRUE(LoadLines(lines, dir / "missing.txt"));
  EXPECT_TRUE(lines.empty());
  lines = {"stale"};
  EXPECT_FALSE(LoadLines(lines, dir.path()));  // a folder cannot be read as text
  EXPECT_TRUE(lines.empty());
}

TEST(FileUtil, FileBytesRoundTripUnchanged) {
  test::ScratchFolder dir;
  const std::string bytes("\0\r\n\xFF\x80 end", 8);
  const std::string file = dir / "data.bin";
  ASSERT_TRUE(WriteFileBytes(file, bytes));
  EXPECT_EQ(ReadFileBytes(file), bytes);
  EXPECT_EQ(ReadFileBytes(file, 3), bytes.substr(0, 3));
  EXPECT_EQ(ReadFileBytes(file, 0), "");
  EXPECT_EQ(ReadFileBytes(file, 1000), bytes);
  ASSERT_TRUE(WriteFileBytes(file, "new"));
  EXPECT_EQ(ReadFileBytes(file), "new");
  EXPECT_EQ(EntriesOf(dir.path()), std::vector<std::string>{"data.bin"});
  EXPECT_EQ(ReadFileBytes(dir / "missing.bin"), "");
  EXPECT_FALSE(WriteFileBytes(dir / "missing/data.bin", bytes));
  EXPECT_FALSE(WriteFileBytes(dir.path(), bytes));  // a folder is not replaced
}

}  // namespace
}  // namespace qvn
