#include "base/PosixFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/ScratchFolder.h"

namespace qvn {
namespace {

namespace fs = std::filesystem;

std::size_t EntriesIn(const std::string& folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
  return count;
}

mode_t ModeOf(const std::string& file) {
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

TEST(PosixFile, ReadTellsMissingFromFailedAndHonoursTheCap) {
  test::ScratchFolder dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string file = dir.Write("data.bin", std::string("ab\0cd", 5));
  std::string out = "left over";
  EXPECT_EQ(ReadWholeFile(file, out), ReadStatus::Ok);
  EXPECT_EQ(out, std::string("ab\0cd", 5));
  EXPECT_EQ(ReadWholeFile(file, out, 3, OverCap::Truncate), ReadStatus::Ok);
  EXPECT_EQ(out, "ab" + std::string(1, '\0'));
  // State that may be written back is never cut short: over the cap is unreadable.
  EXPECT_EQ(ReadWholeFile(file, out, 4), ReadStatus::Failed);
  EXPECT_EQ(out, "");
  EXPECT_EQ(ReadWholeFile(file, out, 5), ReadStatus::Ok);

  EXPECT_EQ(ReadWholeFile(dir / "absent", out), ReadStatus::Missing);
  EXPECT_EQ(out, "");
  EXPECT_EQ(ReadWholeFile(dir.path(), out), ReadStatus::Failed);  // a folder reads with an error

  // A FIFO would block an ordinary open until a writer comes; it is refused at once.
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(ReadWholeFile(fifo, out), ReadStatus::Failed);
  EXPECT_EQ(ReadWholeFile(fifo, out, 10, OverCap::Truncate), ReadStatus::Failed);
  EXPECT_EQ(ReadWholeFile("/dev/zero", out, 10, OverCap::Truncate), ReadStatus::Failed);
}

// The umask is read as it stands, without being changed for the moment.
class ProcessUmaskTest : public ::testing::TestWithParam<mode_t> {};

TEST_P(ProcessUmaskTest, GivesTheMaskInForce) {
  const mode_t previous = ::umask(GetParam());
  const mode_t seen = ProcessUmask();
  const mode_t after = ::umask(previous);
  EXPECT_EQ(seen, GetParam());
  EXPECT_EQ(after, GetParam()) << "reading the mask leaves it as it was";
}

INSTANTIATE_TEST_SUITE_P(Masks, ProcessUmaskTest, ::testing::Values(mode_t{0}, mode_t{022}, mode_t{027}, mode_t{077}));

TEST(PosixFile, ReplaceLeavesOnlyTheNewFileWithTheGivenMode) {
  test::ScratchFolder dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string target = dir.Write("hive.reg", "old content that is longer");
  ASSERT_TRUE(ReplaceFileAtomically(target, "new", 0600));
  EXPECT_EQ(test::Slurp(target), "new");
  EXPECT_EQ(ModeOf(target), 0600u);
  ASSERT_TRUE(ReplaceFileAtomically(dir / "fresh.txt", "", 0644));
  EXPECT_EQ(ModeOf(dir / "fresh.txt"), 0644u);
  EXPECT_EQ(EntriesIn(dir.path()), 2u) << "no temporary file is left behind";

  // A folder in the target's place cannot be replaced; the temporary file goes again.
  dir.Mkdir("taken");
  EXPECT_FALSE(ReplaceFileAtomically(dir / "taken", "x", 0644));
  EXPECT_TRUE(fs::is_directory(dir / "taken"));
  EXPECT_EQ(EntriesIn(dir.path()), 3u);
  EXPECT_FALSE(ReplaceFileAtomically(dir / "no/such/folder/file", "x", 0644));
}

}  // namespace
}  // namespace qvn
