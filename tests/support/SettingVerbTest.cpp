// qvnpkg setting get/set through the built program, with the registry in the
// test's own folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

struct RunResult {
  int status = -1;
  std::string output;  // standard output and error
};

class SettingVerbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(program_)) GTEST_SKIP() << "qvnpkg is not built: " << program_;
    std::string pattern = (fs::temp_directory_path() / "qvn-setting-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  RunResult Run(const std::string& arguments) const {
    const std::string command = "QVN_REGISTRY='" + (dir_ / "registry").string() + "' '" +
                                program_.string() + "' setting " + arguments + " 2>&1";
    RunResult result;
    result.status = qvn::test::RunCommand(command, result.output);
    return result;
  }

  std::string Hive() const {
    std::ifstream in(dir_ / "registry" / "HKEY_CURRENT_USER.reg", std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  fs::path program_ = fs::path(QVN_BIN_DIR) / "qvnpkg";
  fs::path dir_;
};

TEST_F(SettingVerbTest, GetsDefaultsAndSetsEachKindInItsStoredForm) {
  struct Case {
    const char* name;
    const char* defaultValue;
    const char* newValue;
    const char* stored;  // what the hive holds afterwards
  };
  const Case cases[] = {
      {"CheckUpdates", "1", "0", "\"CheckUpdates\"=\"0\""},
      {"NotifyType", "0", "1", "\"NotifyType\"=\"1\""},
      {"CheckTime", "12:00:00", "07:30:00", "\"CheckTime\"=\"071E00\""},
      {"Migration", "1899-12-31 00:00:00", "2026-12-12 15:30:14", "\"Migration\"=\"5D8C7BC7\""},
      {"Client", "", "/opt/kalvorn/qvnus", "\"Client\"=\"/opt/kalvorn/qvnus\""},
      {"NotifyMail", "", "anna@example.de", "\"NotifyMail\"=hex:"},
      {"Proxy", "", "http://proxy.example.de:3128", "\"Proxy\"=\"http://proxy.example.de:3128\""},
      {"ProxyUser", "", "CORP\\anna", "\"ProxyUser\"=\"CORP\\\\anna\""},
      {"ProxyPassword", "", "p@ss:w%rd 1", "\"ProxyPassword\"=hex:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult get = Run(std::string("get ") + c.name);
    EXPECT_EQ(get.status, 0);
    EXPECT_EQ(get.output, std::string(c.defaultValue) + "\n");
    EXPECT_EQ(Run(std::string("set ") + c.name + " '" + c.newValue + "'").status, 0);
    get = Run(std::string("get ") + c.name);
    EXPECT_EQ(get.output, std::string(c.newValue) + "\n");
    EXPECT_NE(Hive().find(c.stored), std::string::npos) << Hive();
  }
  EXPECT_EQ(Hive().find("anna@example.de"), std::string::npos);
  EXPECT_EQ(Hive().find("w%rd"), std::string::npos);
}

TEST_F(SettingVerbTest, UnknownNamesAndMalformedValuesAreBadUse) {
  const std::string bad[] = {"get NoSuchSetting",
                       "set CheckUpdates yes",
                       "set CheckInterval 1.5",
                       "set CheckTime 25:00:00",
                       "set CheckTime 0C0000",
                       "set Migration 1970-01-01\\ 00:00:00",
                       "set NotifyMail " + std::string(200, 'a'),
                       "get",
                       "set CheckTime"};
  for (const std::string& arguments : bad) {
    const RunResult result = Run(arguments);
    EXPECT_EQ(result.status, 2) << arguments;
    EXPECT_EQ(result.output.rfind("qvnpkg: ", 0), 0u) << result.output;
    EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1) << result.output;
  }
  EXPECT_EQ(Run("get CheckTime").output, "12:00:00\n");  // nothing was stored
}

}  // namespace
