#include "support/RegistryUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace qvn {
namespace {

namespace fs = std::filesystem;

TEST(RegistryUtil, WriteDeleteAndListBelowTheCurrentUser) {
  std::string pattern = (fs::temp_directory_path() / "qvn-regutil-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  platform::Registry registry(dir);
  constexpr std::string_view kRun = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  constexpr std::string_view kMail = "Software\\Microsoft\\Windows\\CurrentVersion\\UnreadMail";

  EXPECT_TRUE(GetRegSubKeyNames(registry, kMail).empty());
  EXPECT_FALSE(registry.KeyExists(kMail));  // listing does not create the key

  EXPECT_TRUE(WriteRegText(registry, kRun, "KALVORN Update Services", "/opt/qvn/qvntask"));
  EXPECT_EQ(registry.ReadText(kRun, "KALVORN Update Services"), "/opt/qvn/qvntask");
  EXPECT_TRUE(DeleteRegValue(registry, kRun, "KALVORN Update Services"));
  EXPECT_FALSE(registry.ReadText(kRun, "KALVORN Update Services"));
  EXPECT_TRUE(DeleteRegValue(registry, "Software\\New", "x"));
  EXPECT_TRUE(registry.KeyExists("Software\\New"));  // opened for writing, so created

  ASSERT_TRUE(registry.CreateKey(std::string(kMail) + "\\zoe@example.de"));
  ASSERT_TRUE(registry.CreateKey(std::string(kMail) + "\\Anna@example.de"));
  EXPECT_EQ(GetRegSubKeyNames(registry, kMail),
            (std::vector<std::string>{"Anna@example.de", "zoe@example.de"}));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace qvn
