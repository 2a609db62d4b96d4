#include "base/TempName.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/ScratchFolder.h"

namespace qvn {
namespace {

using test::ScratchFolder;

TEST(TempName, PrefixSixteenRandomHexDigitsAndTmp) {
  const std::string a = TemporaryName(".~x-");
  const std::string b = TemporaryName(".~x-");
  ASSERT_EQ(a.size(), 4u + 16u + 4u) << a;
  EXPECT_EQ(a.substr(0, 4), ".~x-");
  EXPECT_EQ(a.substr(20), ".tmp");
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef", 4), 20u) << a;
  EXPECT_NE(a, b);
}

TEST(TempName, CreatesANewFileInTheFolderGiven) {
  ScratchFolder dir;
  const UniqueFd folder(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  std::string name;
  UniqueFd fd = CreateTemporaryFile(folder.get(), "p.", 0600, name);
  ASSERT_TRUE(fd.valid());
  ASSERT_TRUE(WriteAll(fd.get(), "data"));
  struct stat st {};
  ASSERT_EQ(::stat((dir / name).c_str(), &st), 0) << name;
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 077, 0u);
  EXPECT_EQ(test::Slurp(dir / name), "data");
}

TEST(TempName, AFolderThatCannotTakeTheFileGivesNoFileAndNoName) {
  ScratchFolder dir;
  std::string name = "stale";
  const UniqueFd fd = CreateTemporaryFile(AT_FDCWD, dir / "missing/p.", 0600, name);
  EXPECT_FALSE(fd.valid());
  EXPECT_TRUE(name.empty());  // nothing for a caller to remove later
}

}  // namespace
}  // namespace qvn
