#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TestSupport.h"
#include "platform/FileInUse.h"

namespace qvn::platform {
namespace {

using qvn::testing::ChildProcess;
using qvn::testing::TempFolder;
using qvn::testing::WaitUntil;

mode_t Mode(const std::filesystem::path& file) {
  struct stat st {};
  ::stat(file.c_str(), &st);
  return st.st_mode & 07777;
}

TEST(FileInUse, RunningProgramIsInUseUntilItEnds) {
  TempFolder folder;
  const auto program = folder / "copied-sleep";
  std::filesystem::copy_file("/bin/sleep", program);
  ::chmod(program.c_str(), 0555);  // read-only, as installed programs often are

  EXPECT_FALSE(FileInUse(program));
  ChildProcess child({program.string(), "60"});
  ASSERT_GT(child.Pid(), 0);
  const std::string exe = "/proc/" + std::to_string(child.Pid()) + "/exe";
  ASSERT_TRUE(WaitUntil([&] {
    std::error_code error;
    return std::filesystem::read_symlink(exe, error) == program;
  }));
  EXPECT_TRUE(FileInUse(program));
  EXPECT_EQ(Mode(program), 0555u);  // the mode is given back

  child.Stop();
  EXPECT_FALSE(FileInUse(program));
  EXPECT_EQ(Mode(program), 0555u);
}

TEST(FileInUse, MappedLibraryIsInUse) {
  TempFolder folder;
  const auto library = folder / "libcopy.so";
  std::filesystem::copy_file(std::filesystem::path(QVN_BIN_DIR) / "libqvnres.so", library);
  EXPECT_FALSE(FileInUse(library));
  void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << ::dlerror();
  EXPECT_TRUE(FileInUse(library));
  ::dlclose(handle);
  EXPECT_FALSE(FileInUse(library));
}

TEST(FileInUse, MissingPlainAndReadOnlyFiles) {
  TempFolder folder;
  EXPECT_FALSE(FileInUse(folder / "missing"));
  qvn::testing::WriteText(folder / "plain.txt", "text");
  EXPECT_FALSE(FileInUse(folder / "plain.txt"));
  ::chmod((folder / "plain.txt").c_str(), 0444);
  EXPECT_FALSE(FileInUse(folder / "plain.txt"));
  EXPECT_EQ(Mode(folder / "plain.txt"), 0444u);
  EXPECT_EQ(qvn::testing::ReadText(folder / "plain.txt"), "text");
}

}  // namespace
}  // namespace qvn::platform
