#include "support/IniFile.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "support/ScratchFolder.h"

namespace qvn {
namespace {

// One INI text with its lines ended in different ways.
std::string Lines(const std::vector<std::string>& lines, const std::string& end) {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

const std::vector<std::string> kSample = {
    "; comment=not a key",
    "orphan=before any section",
    "[Module]",
    "  Name =  qvnus.exe  ",
    "Version=1.2.3",
    "name=second spelling loses",
    "Quoted=\"  spaced  \"",
    "Single='x'",
    "Mismatch=\"x'",
    "Empty=",
    "no equals sign",
    "=no key",
    "[ empty section ]",
    "[MODULE]",
    "Version=9",
    "Extra=1",
    "[Gr\xFC\xDF" "e]",
    "Schl\xFC" "ssel=Wert \x80",
};

class IniLineEnds : public ::testing::TestWithParam<std::string> {};

TEST_P(IniLineEnds, ReadsTheSample) {
  const IniFile ini = IniFile::Parse(Lines(kSample, GetParam()));
  EXPECT_EQ(ini.SectionNames(), (std::vector<std::string>{"Module", "empty section", "Grüße"}));
  EXPECT_EQ(ini.KeyNames("module"),
            (std::vector<std::string>{"Name", "Version", "Quoted", "Single", "Mismatch", "Empty", "Extra"}));
  EXPECT_EQ(ini.ReadText("MODULE", "NAME"), "qvnus.exe");
  EXPECT_EQ(ini.ReadText("Module", "Version"), "1.2.3");  // the first wins, across repeated sections
  EXPECT_EQ(ini.ReadText("Module", "Extra"), "1");
  EXPECT_EQ(ini.ReadText("Module", "Quoted"), "  spaced  ");
  EXPECT_EQ(ini.ReadText("Module", "Single"), "x");
  EXPECT_EQ(ini.ReadText("Module", "Mismatch"), "\"x'");
  EXPECT_EQ(ini.ReadText("Module", "Empty", "default"), "");
  EXPECT_EQ(ini.ReadText("Module", "Missing", "default"), "default");
  EXPECT_EQ(ini.ReadText("Nowhere", "Name", "default"), "default");
  EXPECT_EQ(ini.ReadText("", "orphan", "default"), "default");
  EXPECT_TRUE(ini.HasSection("EMPTY SECTION"));
  EXPECT_TRUE(ini.KeyNames("empty section").empty());
  EXPECT_EQ(ini.ReadText("GRÜSSE", "x", "d"), "d");
  EXPECT_EQ(ini.ReadText("GRÜßE", "SCHLÜSSEL"), "Wert €");
}

INSTANTIATE_TEST_SUITE_P(Ends, IniLineEnds, ::testing::Values("\r\n", "\n", "\r"));

TEST(IniFile, ReadIntegerTakesLeadingDigits) {
  const std::pair<const char*, int32_t> cases[] = {
      {"42", 42},      {"  -7 ", -7},  {"+5", 5},          {"12abc", 12},         {"abc", -1},
      {"", -1},        {"- 5", -1},    {"0x1F", 0},        {"99999999999", INT32_MAX},
      {"-99999999999", INT32_MIN},     {"\"17\"", 17}};
  for (const auto& [value, expected] : cases) {
    const IniFile ini = IniFile::Parse(std::string("[S]\nk=") + value + "\n");
    EXPECT_EQ(ini.ReadInteger("s", "K", -1), expected) << value;
  }
  EXPECT_EQ(IniFile::Parse("[S]\n").ReadInteger("S", "k", 3), 3);
}

TEST(IniFile, SurvivesBinaryGarbage) {
  std::mt19937 random(20261212);
  std::string garbage(1 << 20, '\0');
  for (char& c : garbage) c = static_cast<char>(random() % 256);
  garbage += "\n[Tail]\nkey=value\nnul=a";
  garbage += std::string("\0b", 2);
  const IniFile ini = IniFile::Parse(garbage);
  EXPECT_EQ(ini.ReadText("Tail", "key"), "value");
  EXPECT_EQ(ini.ReadText("Tail", "nul"), std::string("a\0b", 3));
  EXPECT_TRUE(IniFile::Parse(std::string(1000, '[')).KeyNames("[").empty());
  EXPECT_TRUE(IniFile::Parse(std::string(1000, '=')).SectionNames().empty());
}

TEST(IniFile, LoadReadsAtMostTheCap) {
  test::ScratchFolder dir;
  std::string big = "[A]\r\nk=1\r\n";
  big.resize(IniFile::kMaxBytes, ';');
  big += "\r\n[B]\r\nk=2\r\n";
  const std::string file = dir.Write("big.ini", big);
  const IniFile ini = IniFile::Load(file);
  EXPECT_EQ(ini.ReadInteger("A", "k", 0), 1);
  EXPECT_FALSE(ini.HasSection("B"));
  // Erasing from a file that cannot be read whole would lose its tail.
  EXPECT_FALSE(IniFile::EraseSection(file, "A"));
  EXPECT_EQ(test::Slurp(file).size(), big.size());
}

TEST(IniFile, LoadOfAMissingFileIsEmpty) {
  test::ScratchFolder dir;
  EXPECT_TRUE(IniFile::Load(dir / "missing.ini").SectionNames().empty());
  EXPECT_EQ(ReadIniText(dir / "missing.ini", "S", "k", "d"), "d");
  EXPECT_EQ(ReadIniInteger(dir / "missing.ini", "S", "k", 7), 7);
}

TEST(IniFile, FreeFunctionsReadTheFile) {
  test::ScratchFolder dir;
  const std::string file = dir.Write("client.ini", "[Client]\r\nqvnus=1.0\r\nCount=3\r\n[Other]\r\n");
  EXPECT_EQ(ReadIniText(file, "client", "QVNUS"), "1.0");
  EXPECT_EQ(ReadIniInteger(file, "Client", "Count", 0), 3);
  EXPECT_EQ(ReadIniSectionNames(file), (std::vector<std::string>{"Client", "Other"}));
  EXPECT_EQ(ReadIniKeyNames(file, "CLIENT"), (std::vector<std::string>{"qvnus", "Count"}));
}

TEST(IniFile, EraseSectionRemovesEveryCopyAndKeepsTheRestByteForByte) {
  test::ScratchFolder dir;
  const std::string file =
      dir.Write("msg.ini", "[A]\r\na=1\r\n[b]\r\nx=\xE4\r\n[ B ]\ny=2\r[C]\nc=\xE4\x80");
  ASSERT_TRUE(IniFile::EraseSection(file, "B"));
  EXPECT_EQ(test::Slurp(file), "[A]\r\na=1\r\n[C]\r\nc=\xE4\x80\r\n");
  EXPECT_FALSE(IniFile::Load(file).HasSection("b"));
}

TEST(IniFile, EraseSectionLeavesOtherFilesAlone) {
  test::ScratchFolder dir;
  const std::string text = "[A]\na=1";  // no final line end
  const std::string file = dir.Write("msg.ini", text);
  EXPECT_TRUE(IniFile::EraseSection(file, "Missing"));
  EXPECT_EQ(test::Slurp(file), text);
  EXPECT_TRUE(IniFile::EraseSection(dir / "none.ini", "A"));
  EXPECT_FALSE(std::filesystem::exists(dir / "none.ini"));
  EXPECT_FALSE(IniFile::EraseSection(dir.path(), "A"));  // a folder is not an INI file
}

}  // namespace
}  // namespace qvn
