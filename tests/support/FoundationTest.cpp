#include "support/Foundation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <stdexcept>
#include <string>

#include "base/TextCodec.h"

namespace qvn {
namespace {

namespace fs = std::filesystem;

fs::path MakeTempDir() {
  std::string pattern = (fs::temp_directory_path() / "qvn-foundation-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

class FoundationTest : public ::testing::Test {
 protected:
  void TearDown() override { fs::remove_all(dir_); }

  // Puts a raw text into the settings key, as another program might have.
  void Store(std::string_view key, std::string_view text) {
    ASSERT_TRUE(registry_.WriteText(core_.SettingsKey(), key, text));
  }

  fs::path dir_ = MakeTempDir();
  platform::Registry registry_{dir_};
  TFoundation core_ = TFoundation::ForUpdateService(registry_);
};

TEST_F(FoundationTest, IdentityAndSettingsKey) {
  platform::Registry unused{dir_};
  const TFoundation fresh(unused);
  EXPECT_EQ(fresh.AppSuiteName(), "Pellan");
  EXPECT_EQ(fresh.AppShortName(), "Pellan");
  EXPECT_EQ(fresh.AppUID(), "{00000000-0000-0000-0000-000000000000}");
  EXPECT_EQ(fresh.AppFirm(), "KALVORN");

  EXPECT_EQ(core_.SettingsKey(), "Software\\KALVORN\\Update Service");
  EXPECT_EQ(core_.SettingsKey(), setting::kSettingsKey);
  EXPECT_EQ(core_.AppShortName(), "qvn");
  EXPECT_EQ(core_.AppUID(), kUpdateServiceAppUID);

  core_.SetAppShortName("ABCDEFGHIJ");
  EXPECT_EQ(core_.AppShortName(), "ABCDEFGH");
  core_.SetAppShortName("ÄÖÜäöüßéX");  // eight characters, not eight bytes
  EXPECT_EQ(core_.AppShortName(), "ÄÖÜäöüßé");
  EXPECT_TRUE(core_.WriteString("", "Probe", "x"));
  EXPECT_TRUE(registry_.ReadText("Software\\KALVORN\\Update Service", "Probe"));
}

TEST_F(FoundationTest, EmptyAppUidBecomesANewGuid) {
  const std::regex guid(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\})");
  EXPECT_TRUE(std::regex_match(std::string(kUpdateServiceAppUID), guid));
  core_.SetAppUID("");
  const std::string first = core_.AppUID();
  core_.SetAppUID("");
  EXPECT_TRUE(std::regex_match(first, guid)) << first;
  EXPECT_TRUE(std::regex_match(core_.AppUID(), guid));
  EXPECT_NE(first, core_.AppUID());
}

TEST_F(FoundationTest, StoredFormsOfEachKind) {
  ASSERT_TRUE(core_.WriteBool("", setting::kCheckUpdates, false));
  ASSERT_TRUE(core_.WriteInteger("", setting::kCheckInterval, -42));
  ASSERT_TRUE(core_.WriteTime("", setting::kCheckTime, *TryEncodeTime(7, 5, 9)));
  const TDateTime moment = *TryEncodeDateTime({2026, 12, 12, 15, 30, 14, 0});
  ASSERT_TRUE(core_.WriteDate("", setting::kMigration, moment));
  ASSERT_TRUE(core_.WriteDate("", "Old", *TryEncodeDate(1970, 1, 1)));  // no DOS form

  auto raw = [&](std::string_view key) { return registry_.ReadText(core_.SettingsKey(), key); };
  EXPECT_EQ(raw(setting::kCheckUpdates), "0");
  EXPECT_EQ(raw(setting::kCheckInterval), "-42");
  EXPECT_EQ(raw(setting::kCheckTime), "070509");
  EXPECT_EQ(raw(setting::kMigration), "5D8C7BC7");
  EXPECT_EQ(raw("Old"), "00000000");

  EXPECT_FALSE(core_.ReadBool("", setting::kCheckUpdates, true));
  EXPECT_EQ(core_.ReadInteger("", setting::kCheckInterval, 0), -42);
  EXPECT_EQ(core_.ReadTime("", setting::kCheckTime, {}), *TryEncodeTime(7, 5, 9));
  EXPECT_EQ(core_.ReadDate("", setting::kMigration, {}), moment);
  EXPECT_EQ(core_.ReadDate("", "Old", setting::kMigrationDefault), setting::kMigrationDefault);
}

TEST_F(FoundationTest, MalformedValuesReadAsTheDefault) {
  const TDateTime noon = setting::kCheckTimeDefault;
  const TDateTime other = *TryEncodeTime(1, 2, 3);
  const struct {
    const char* stored;
    std::optional<TDateTime> time;  // nullopt: the default
  } times[] = {{"0C0000", noon},   {"0c1e00", *TryEncodeTime(12, 30, 0)},
               {"0C00", {}},       {"1E0000", {}},
               {"003C00", {}},     {"0C000000", {}},
               {"GG0000", {}},     {"", {}}};
  for (const auto& c : times) {
    Store(setting::kCheckTime, c.stored);
    EXPECT_EQ(core_.ReadTime("", setting::kCheckTime, other), c.time.value_or(other)) << c.stored;
  }

  const struct {
    const char* stored;
    std::optional<bool> value;
  } booleans[] = {{"yes", {}}, {"2", true}, {"0", false}, {"-1", true},
                  {"", {}},    {"1x", {}},  {"99999999999", {}}};
  for (const auto& c : booleans) {
    Store(setting::kPreDownload, c.stored);
    for (bool fallback : {false, true}) {
      EXPECT_EQ(core_.ReadBool("", setting::kPreDownload, fallback), c.value.value_or(fallback))
          << c.stored;
    }
  }

  const struct {
    const char* stored;
    std::optional<int32_t> value;
  } integers[] = {{"1", 1},           {"-2147483648", INT32_MIN}, {"2147483648", {}},
                  {"abc", {}},        {"", {}},                   {"+7", 7}};
  for (const auto& c : integers) {
    Store(setting::kNotifyLevel, c.stored);
    EXPECT_EQ(core_.ReadInteger("", setting::kNotifyLevel, 77), c.value.value_or(77)) << c.stored;
  }

  for (const char* stored : {"00000000", "0000000", "5D8C7BC7X", "ZZZZZZZZ", "00000001"}) {
    Store(setting::kMigration, stored);
    EXPECT_EQ(core_.ReadDate("", setting::kMigration, setting::kMigrationDefault),
              setting::kMigrationDefault)
        << stored;
  }
}

TEST_F(FoundationTest, TextsFallBackWhenMissingEmptyOrOfAnotherType) {
  EXPECT_EQ(core_.ReadString("", setting::kClient, "dflt"), "dflt");
  Store(setting::kClient, "");
  EXPECT_EQ(core_.ReadString("", setting::kClient, "dflt"), "dflt");
  ASSERT_TRUE(registry_.WriteDWord(core_.SettingsKey(), setting::kClient, 5));
  EXPECT_EQ(core_.ReadString("", setting::kClient, "dflt"), "dflt");
  EXPECT_TRUE(core_.ReadBool("", setting::kClient, true));
  Store(setting::kClient, "/opt/kalvorn/qvnus");
  EXPECT_EQ(core_.ReadString("", setting::kClient, "dflt"), "/opt/kalvorn/qvnus");
}

TEST_F(FoundationTest, SectionsAreSubKeysCreatedOnlyByWrites) {
  const std::string app = "{11111111-2222-3333-4444-555555555555}";
  EXPECT_EQ(core_.ReadString(app, setting::kUpdateID, ""), "");
  EXPECT_EQ(core_.ReadSecret(app, setting::kNotifyMail), "");
  EXPECT_FALSE(registry_.KeyExists(core_.SettingsKey() + "\\" + app));
  ASSERT_TRUE(core_.WriteString(app, setting::kUpdateID, "AB12CD34"));
  EXPECT_EQ(registry_.ReadText(core_.SettingsKey() + "\\" + app, setting::kUpdateID), "AB12CD34");
  EXPECT_EQ(core_.ReadString("", setting::kUpdateID, "none"), "none");
}

TEST_F(FoundationTest, SecretsAreStoredEncipheredInFixedSize) {
  EXPECT_EQ(core_.ReadSecret("", setting::kNotifyMail), "");  // never written

  const std::string address = "jürgen.müller@example.de";
  ASSERT_TRUE(core_.WriteSecret("", setting::kNotifyMail, address));
  const auto data = registry_.ReadBinary(core_.SettingsKey(), setting::kNotifyMail);
  ASSERT_TRUE(data);
  ASSERT_EQ(data->size(), TFoundation::kSecretBytes);
  EXPECT_NE((*data)[0], 0);
  const std::string bytes(data->begin(), data->end());
  EXPECT_EQ(bytes.find("example"), std::string::npos);
  EXPECT_EQ(core_.ReadSecret("", setting::kNotifyMail), address);

  // The initialisation text has no effect in the mode the store uses.
  TFoundation other = TFoundation::ForUpdateService(registry_);
  other.SetAppUID("");
  EXPECT_EQ(other.ReadSecret("", setting::kNotifyMail), address);

  // A first zero byte means empty; bytes that are no ciphertext give some text.
  ASSERT_TRUE(registry_.WriteBinary(core_.SettingsKey(), "Zero", std::vector<uint8_t>(255, 0)));
  EXPECT_EQ(core_.ReadSecret("", "Zero"), "");
  std::vector<uint8_t> junk(255, 0xFF);
  junk[100] = 0;
  ASSERT_TRUE(registry_.WriteBinary(core_.SettingsKey(), "Junk", junk));
  EXPECT_NO_THROW((void)core_.ReadSecret("", "Junk"));
  ASSERT_TRUE(registry_.WriteBinary(core_.SettingsKey(), "Long", std::vector<uint8_t>(999, 'z')));
  EXPECT_NO_THROW((void)core_.ReadSecret("", "Long"));
}

TEST_F(FoundationTest, SecretsThatDoNotFitAreRefusedAndLeaveTheOldValue) {
  const std::string longest(183, 'a');  // 184 padded bytes -> 246 characters + zero
  ASSERT_TRUE(core_.WriteSecret("", setting::kNotifyMail, longest));
  EXPECT_EQ(core_.ReadSecret("", setting::kNotifyMail), longest);

  for (const std::string& text : {std::string(184, 'b'), std::string(255, 'c'),
                                  std::string(256, 'd'), std::string(300, 'e')}) {
    EXPECT_FALSE(TFoundation::SecretFits(text));
    EXPECT_FALSE(core_.WriteSecret("", setting::kNotifyMail, text)) << text.size();
    EXPECT_EQ(core_.ReadSecret("", setting::kNotifyMail), longest);
  }
  EXPECT_FALSE(core_.WriteSecret("", "Fresh", std::string(200, 'f')));
  EXPECT_FALSE(registry_.ReadValue(core_.SettingsKey(), "Fresh"));
}

}  // namespace
}  // namespace qvn
