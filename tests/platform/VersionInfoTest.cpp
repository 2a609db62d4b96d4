#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "PeFixture.h"
#include "platform/ProgramVersion.h"
#include "platform/VersionInfo.h"

// The test program carries our own version block, as every program of ours does.
QVN_PROGRAM_VERSION("Plattformtests", "test_platform");

namespace qvn::platform {
namespace {

using qvn::testing::BuildPe;
using qvn::testing::BuildVersionBlock;
using qvn::testing::PeDamage;
using qvn::testing::StringTable;
using qvn::testing::TempFolder;
using qvn::testing::VersionLayout;

constexpr std::pair<uint16_t, uint16_t> kGerman1252{0x0407, 0x04E4};

const StringTable kGermanTable{"040704E4",
                               {{"CompanyName", "KALVORN"},
                                {"FileVersion", "3.1.0.7"},
                                {"ProductName", "Produkt DE"},
                                {"Comments", "Kommentar"}}};
const StringTable kEnglishTable{"040904E4",
                                {{"CompanyName", "KALVORN Inc."},
                                 {"FileDescription", "English description"},
                                 {"FileVersion", "2.0"},
                                 {"ProductName", "Product EN"}}};

struct VersionCase {
  const char* name;
  VersionLayout layout;
  VersionStrings expected;
};

VersionStrings Strings(std::initializer_list<std::pair<std::size_t, const char*>> entries) {
  VersionStrings s;
  for (const auto& [i, text] : entries) s[i] = text;
  return s;
}

class VersionTranslation : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionTranslation, ReadsEachNameFromTheTranslationOrTheFallbackTable) {
  const VersionCase& c = GetParam();
  TempFolder folder;
  for (bool pe32Plus : {false, true}) {
    const auto file = folder / (std::string(c.name) + (pe32Plus ? "64.dll" : "32.exe"));
    qvn::testing::WriteBytes(file, BuildPe(BuildVersionBlock(c.layout), {.pe32Plus = pe32Plus}));
    EXPECT_EQ(ReadVersionStrings(file), c.expected) << file;
    EXPECT_EQ(GetFileVersionText(file), c.expected[kFileVersionIndex]) << file;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VersionTranslation,
    ::testing::Values(
        // The translation's table wins; names it lacks come from 040904E4, each at its place.
        VersionCase{"translated",
                    {kGerman1252, {kEnglishTable, kGermanTable}},
                    Strings({{0, "KALVORN"},
                             {1, "English description"},
                             {2, "3.1.0.7"},
                             {7, "Produkt DE"},
                             {9, "Kommentar"}})},
        // No translation: everything from the fallback table.
        VersionCase{
            "untranslated",
            {std::nullopt, {kGermanTable, kEnglishTable}},
            Strings({{0, "KALVORN Inc."}, {1, "English description"}, {2, "2.0"}, {7, "Product EN"}})},
        // A translation with no table of its own and no fallback table: nothing.
        VersionCase{"orphan", {kGerman1252, {StringTable{"040C04E4", {{"FileVersion", "9"}}}}}, {}},
        // No CompanyName: FileVersion still stands as entry 2.
        VersionCase{"nocompany",
                    {std::pair<uint16_t, uint16_t>{0x0409, 0x04B0},
                     {StringTable{"040904b0", {{"FileVersion", "1.2.3"}, {"InternalName", "tool"}}}}},
                    Strings({{2, "1.2.3"}, {3, "tool"}})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VersionInfo, DamagedResourceTreesGiveNothingAndEnd) {
  TempFolder folder;
  const auto block = BuildVersionBlock({kGerman1252, {kGermanTable}});
  for (PeDamage damage : {PeDamage::NameLevelLoopsToRoot, PeDamage::LanguageLevelLoops,
                          PeDamage::DataOutsideSection, PeDamage::NoResourceDirectory}) {
    const auto file = folder / ("damaged" + std::to_string(static_cast<int>(damage)) + ".dll");
    qvn::testing::WriteBytes(file, BuildPe(block, {.damage = damage}));
    EXPECT_FALSE(ReadVersionBlock(file)) << file;
    EXPECT_EQ(ReadVersionStrings(file), VersionStrings{}) << file;
  }
}

TEST(VersionInfo, EveryTruncationOrCorruptedByteEndsCleanly) {
  // Every prefix of a good file, and the file with each byte set to 0xFF in
  // turn: the reader ends with the right strings or none, never reading past
  // the data it was given.
  TempFolder folder;
  const auto good = BuildPe(BuildVersionBlock({kGerman1252, {kGermanTable}}));
  const auto file = folder / "cut.exe";
  for (std::size_t size = 0; size < good.size(); ++size) {
    qvn::testing::WriteBytes(file, std::vector<uint8_t>(good.begin(), good.begin() + size));
    const std::string version = GetFileVersionText(file);
    EXPECT_TRUE(version.empty() || version == "3.1.0.7") << size;
  }
  for (std::size_t at = 0; at < good.size(); ++at) {
    auto bad = good;
    bad[at] = 0xFF;
    qvn::testing::WriteBytes(file, bad);
    (void)ReadVersionStrings(file);
  }
}

TEST(VersionInfo, BlockWithBrokenLengthsGivesNothingBeyondIt) {
  auto block = BuildVersionBlock({kGerman1252, {kGermanTable}});
  EXPECT_EQ(ParseVersionStrings(block)[kFileVersionIndex], "3.1.0.7");
  for (uint16_t length : {0, 1, 5}) {  // a length below the header cannot be walked
    auto bad = block;
    bad[0] = static_cast<uint8_t>(length);
    bad[1] = 0;
    EXPECT_EQ(ParseVersionStrings(bad), VersionStrings{}) << length;
  }
  EXPECT_EQ(ParseVersionStrings({}), VersionStrings{});
}

TEST(VersionInfo, ReadsOurOwnElfProgramsAndIgnoresOtherFiles) {
  const VersionStrings own = ReadVersionStrings("/proc/self/exe");
  EXPECT_EQ(own[0], "KALVORN");
  EXPECT_EQ(own[1], "Plattformtests");
  EXPECT_EQ(own[kFileVersionIndex], QVN_VERSION);
  EXPECT_EQ(own[3], "test_platform");
  EXPECT_EQ(own[8], QVN_VERSION);
  // Every module of ours that the update server may list carries the block.
  for (const char* module : {"qvntmd", "qvntask", "qvnupd", "qvnpkg", "libqvnref.so", "libqvnres.so"}) {
    const VersionStrings strings = ReadVersionStrings(std::filesystem::path(QVN_BIN_DIR) / module);
    EXPECT_EQ(strings[kFileVersionIndex], QVN_VERSION) << module;
    EXPECT_EQ(strings[6], module);  // OriginalFilename
  }

  TempFolder folder;
  qvn::testing::WriteBytes(folder / "text.dll", {'h', 'e', 'l', 'l', 'o'});
  EXPECT_EQ(GetFileVersionText(folder / "text.dll"), "");
  EXPECT_EQ(GetFileVersionText("/bin/sleep"), "");  // an ELF program without our block
  EXPECT_EQ(GetFileVersionText(folder / "missing.exe"), "");
  EXPECT_EQ(GetFileVersionText(folder.Path()), "");  // a folder
  ASSERT_EQ(::mkfifo((folder / "pipe.dll").c_str(), 0600), 0);
  EXPECT_EQ(GetFileVersionText(folder / "pipe.dll"), "");  // no writer: must not wait for one
}

}  // namespace
}  // namespace qvn::platform
