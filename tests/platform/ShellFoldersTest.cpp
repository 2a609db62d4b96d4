#include "platform/ShellFolders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "support/ScratchFolder.h"

namespace qvn::platform {
namespace {

namespace fs = std::filesystem;

TEST(ShellFolders, VariablesChooseTheLocations) {
  test::ScopedEnv home("HOME", "/home/tester");
  {
    test::ScopedEnv qvn("QVN_COMMON_APPDATA", "/srv/appdata/");
    test::ScopedEnv xdg("XDG_DATA_HOME", "/xdg/data");
    EXPECT_EQ(CommonAppDataFolder(), "/srv/appdata");
  }
  {
    test::ScopedEnv qvn("QVN_COMMON_APPDATA", "");
    test::ScopedEnv xdg("XDG_DATA_HOME", "/xdg/data");
    EXPECT_EQ(CommonAppDataFolder(), "/xdg/data");
  }
  {
    test::ScopedEnv qvn("QVN_COMMON_APPDATA", std::nullopt);
    test::ScopedEnv xdg("XDG_DATA_HOME", "relative/data");  // not absolute: ignored
    EXPECT_EQ(CommonAppDataFolder(), "/home/tester/.local/share");
  }
  {
    test::ScopedEnv qvn("QVN_DESKTOP", "/d/Desktop");
    EXPECT_EQ(DesktopFolder(), "/d/Desktop");
  }
  {
    test::ScopedEnv qvn("QVN_DESKTOP", std::nullopt);
    test::ScopedEnv xdg("XDG_DESKTOP_DIR", "/xdg/Schreibtisch/");
    EXPECT_EQ(DesktopFolder(), "/xdg/Schreibtisch");
  }
  {
    test::ScopedEnv qvn("QVN_DESKTOP", std::nullopt);
    test::ScopedEnv xdg("XDG_DESKTOP_DIR", std::nullopt);
    EXPECT_EQ(DesktopFolder(), "/home/tester/Desktop");
    EXPECT_EQ(SpecialFolderPath(SpecialFolder::Desktop), "/home/tester/Desktop");
  }
  EXPECT_EQ(SpecialFolderPath(SpecialFolder::Windows), "/");
}

bool IsPrivate(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 0777) == 0700;
}

std::string UsualName(const test::ScratchFolder& base) {
  return base / ("kalvorn-" + std::to_string(::geteuid()));
}

TEST(ShellFolders, PrivateTempFolderIsMadeOnceAndReused) {
  test::ScratchFolder base;
  const std::string first = PrivateTempFolderBelow(base.path() + "/");
  EXPECT_EQ(first, UsualName(base));
  EXPECT_TRUE(IsPrivate(first));
  EXPECT_EQ(PrivateTempFolderBelow(base.path()), first);
  test::ScopedEnv tmpdir("TMPDIR", base.path());
  EXPECT_EQ(UserTempFolder(), first);
  EXPECT_EQ(PrivateTempFolderBelow(base / "missing"), "");
}

struct Trap {
  const char* what;
  std::function<bool(const std::string& usual, const test::ScratchFolder& elsewhere)> plant;
};

class UntrustedTempFolder : public ::testing::TestWithParam<Trap> {};

TEST_P(UntrustedTempFolder, IsNeverUsed) {
  test::ScratchFolder base;
  test::ScratchFolder elsewhere;
  const std::string usual = UsualName(base);
  if (!GetParam().plant(usual, elsewhere)) GTEST_SKIP() << "cannot plant " << GetParam().what;
  const std::string chosen = PrivateTempFolderBelow(base.path());
  EXPECT_NE(chosen, usual) << GetParam().what;
  EXPECT_EQ(chosen, usual + "-1") << GetParam().what;
  EXPECT_TRUE(IsPrivate(chosen)) << GetParam().what;
  EXPECT_EQ(PrivateTempFolderBelow(base.path()), chosen) << "the same folder on every call";
}

INSTANTIATE_TEST_SUITE_P(
    Traps, UntrustedTempFolder,
    ::testing::Values(
        Trap{"a link to a private folder",
             [](const std::string& usual, const test::ScratchFolder& elsewhere) {
               const std::string target = elsewhere.Mkdir("target");
               ::chmod(target.c_str(), 0700);
               return ::symlink(target.c_str(), usual.c_str()) == 0;
             }},
        Trap{"a folder open to others",
             [](const std::string& usual, const test::ScratchFolder&) {
               return ::mkdir(usual.c_str(), 0700) == 0 && ::chmod(usual.c_str(), 0777) == 0;
             }},
        Trap{"a folder open to the group",
             [](const std::string& usual, const test::ScratchFolder&) {
               return ::mkdir(usual.c_str(), 0700) == 0 && ::chmod(usual.c_str(), 0750) == 0;
             }},
        Trap{"a plain file",
             [](const std::string& usual, const test::ScratchFolder&) {
               return ::close(::creat(usual.c_str(), 0600)) == 0;
             }},
        Trap{"another user's folder", [](const std::string& usual, const test::ScratchFolder&) {
               // Only root can give a folder away.
               return ::geteuid() == 0 && ::mkdir(usual.c_str(), 0700) == 0 &&
                      ::chown(usual.c_str(), 65534, 65534) == 0;
             }}));

struct FolderCase {
  const char* what;
  std::function<std::string(const test::ScratchFolder&)> make;  // gives the path to test
  bool privateFolder;
};

class PrivateFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(PrivateFolder, OnlyARealFolderOfOursClosedToOthers) {
  test::ScratchFolder base;
  const std::string path = GetParam().make(base);
  EXPECT_EQ(IsPrivateFolder(path), GetParam().privateFolder) << GetParam().what;
}

std::string FolderWithMode(const test::ScratchFolder& base, mode_t mode) {
  const std::string path = base / "f";
  ::mkdir(path.c_str(), 0700);
  ::chmod(path.c_str(), mode);
  return path;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrivateFolder,
    ::testing::Values(
        FolderCase{"0700", [](const test::ScratchFolder& b) { return FolderWithMode(b, 0700); }, true},
        FolderCase{"open to the group", [](const test::ScratchFolder& b) { return FolderWithMode(b, 0750); }, false},
        FolderCase{"open to others", [](const test::ScratchFolder& b) { return FolderWithMode(b, 0701); }, false},
        FolderCase{"not writable by us", [](const test::ScratchFolder& b) { return FolderWithMode(b, 0500); }, false},
        FolderCase{"a link to a private folder",
                   [](const test::ScratchFolder& b) {
                     const std::string link = b / "link";
                     (void)::symlink(FolderWithMode(b, 0700).c_str(), link.c_str());
                     return link;
                   },
                   false},
        FolderCase{"a file", [](const test::ScratchFolder& b) { return b.Write("file", ""); }, false},
        FolderCase{"missing", [](const test::ScratchFolder& b) { return b / "missing"; }, false}));

TEST(ShellFolders, WhenEveryFixedNameIsTakenAFreshFolderIsMade) {
  test::ScratchFolder base;
  const std::string usual = UsualName(base);
  for (int i = 0; i < 10; ++i) {
    const std::string name = i == 0 ? usual : usual + "-" + std::to_string(i);
    ASSERT_EQ(::symlink("/", name.c_str()), 0);
  }
  const std::string chosen = PrivateTempFolderBelow(base.path());
  EXPECT_EQ(chosen.rfind(usual + ".", 0), 0u) << chosen;
  EXPECT_TRUE(IsPrivate(chosen));
}

}  // namespace
}  // namespace qvn::platform
