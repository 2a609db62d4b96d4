#include "main/InstallationFingerprint.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/Crc32.h"
#include "support/ScratchFolder.h"

namespace qvn {
namespace {

namespace fs = std::filesystem;

class InstallationFingerprintTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir_.empty()); }

  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }

  // The folder's files in the order the file system enumerates them.
  std::vector<fs::path> Listed() const {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      if (!entry.is_directory()) files.push_back(entry.path());
    }
    return files;
  }

  test::ScratchFolder scratch_;
  fs::path dir_ = scratch_.path();
};

TEST_F(InstallationFingerprintTest, SingleFileOrEmptyOrMissingFolderGivesZero) {
  EXPECT_EQ(InstallationFingerprint(dir_ / "absent"), "00000000");
  EXPECT_EQ(InstallationFingerprint(dir_), "00000000");
  Write("app.exe", "123456789");
  EXPECT_EQ(InstallationFingerprint(dir_), "00000000");
}

// Of every listed file but the last, the .exe and .dll files (any case) count;
// other files, sub-folders and the last listed file never do.
TEST_F(InstallationFingerprintTest, SumsProgramFilesButTheLastListed) {
  const std::vector<std::pair<std::string, bool>> files = {
      {"app.exe", true},   {"core.dll", true},    {"UPPER.DLL", true}, {"Tool.Exe", true},
      {"readme.txt", false}, {"libx.so", false},  {"exe", false},      {"data.exe.bak", false},
      {".hidden.dll", true}};
  for (std::size_t i = 0; i < files.size(); ++i) Write(files[i].first, "content " + std::to_string(i));
  fs::create_directory(dir_ / "sub.dll");
  Write("sub.dll/inner.exe", "not listed");

  const std::vector<fs::path> listed = Listed();
  ASSERT_EQ(listed.size(), files.size());
  uint64_t expected = 0;
  for (std::size_t i = 0; i + 1 < listed.size(); ++i) {
    for (const auto& [name, counts] : files) {
      if (name == listed[i].filename() && counts) expected += FileCrcValue(listed[i]);
    }
  }
  EXPECT_EQ(InstallationFingerprintSum(dir_), expected);
  EXPECT_EQ(InstallationFingerprint(dir_), InstallationFingerprintText(expected));

  // Whichever file is listed last, changing it leaves the fingerprint alone,
  // while changing a counted file changes it.
  const std::string before = InstallationFingerprint(dir_);
  std::ofstream(listed.back(), std::ios::binary | std::ios::app) << "changed";
  EXPECT_EQ(InstallationFingerprint(dir_), before);
  for (std::size_t i = 0; i + 1 < listed.size(); ++i) {
    const std::string ext = listed[i].extension().string();
    if (ext == ".exe" || ext == ".dll") {
      std::ofstream(listed[i], std::ios::binary | std::ios::app) << "changed";
      EXPECT_NE(InstallationFingerprint(dir_), before);
      break;
    }
  }
}

TEST(InstallationFingerprintText, HexWithAtLeastEightDigits) {
  EXPECT_EQ(InstallationFingerprintText(0), "00000000");
  EXPECT_EQ(InstallationFingerprintText(0xCBF43926u), "CBF43926");
  EXPECT_EQ(InstallationFingerprintText(0x1A2B3C4D5ull), "1A2B3C4D5");
}

// Sums beyond 32 bits keep their carry.
TEST_F(InstallationFingerprintTest, SumWiderThanThirtyTwoBits) {
  uint64_t total = 0;
  int made = 0;
  for (int n = 0; made < 6; ++n) {
    const std::string bytes = "x" + std::to_string(n);
    if (CrcOfBytes(bytes) < 0xF0000000u) continue;
    Write("m" + std::to_string(made++) + ".dll", bytes);
  }
  const std::vector<fs::path> listed = Listed();
  for (std::size_t i = 0; i + 1 < listed.size(); ++i) total += FileCrcValue(listed[i]);
  EXPECT_GT(total, 0xFFFFFFFFull);
  EXPECT_EQ(InstallationFingerprint(dir_), InstallationFingerprintText(total));
  EXPECT_EQ(InstallationFingerprint(dir_).size(), 9u);
}

TEST_F(InstallationFingerprintTest, UnopenableProgramFileIsRaised) {
  // Two pipes: whatever the order, at least one is not the last listed file.
  ASSERT_EQ(::mkfifo((dir_ / "a.exe").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo((dir_ / "b.dll").c_str(), 0644), 0);
  EXPECT_THROW((void)InstallationFingerprint(dir_), ECrcOpenError);
}

TEST_F(InstallationFingerprintTest, QvnpkgFingerprintPrintsTheFingerprint) {
  const fs::path tool = fs::path(QVN_BIN_DIR) / "qvnpkg";
  if (!fs::exists(tool)) GTEST_SKIP() << "qvnpkg is not built";
  Write("a.exe", "123456789");
  Write("b.dll", "abc");
  Write("c.dll", "other");
  std::string out;
  EXPECT_EQ(test::RunCommand(tool.string() + " fingerprint '" + dir_.string() + "' 2>&1", out), 0);
  EXPECT_EQ(out, InstallationFingerprint(dir_) + "\n");
  EXPECT_NE(out, "00000000\n");
  EXPECT_EQ(test::RunCommand(tool.string() + " fingerprint '" + (dir_ / "absent").string() + "' 2>&1", out), 2);
  EXPECT_EQ(out.rfind("qvnpkg: ", 0), 0u);
}

}  // namespace
}  // namespace qvn
