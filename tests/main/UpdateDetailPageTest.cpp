// The detail window's page: its ten lines for the cases the callers pass.
#include "main/UpdateDetailPage.h"

#include <gtest/gtest.h>

namespace qvn {
namespace {

const std::string kSupportLine = "<a target=\"_blank\" href=\"http://www.kalvorn.example/support/\">"
                                 "http://www.kalvorn.example/support/</a>";

TEST(UpdateDetailPage, TenLinesWithEveryValueInPlace) {
  const UpdateDetailFacts facts{"KALVORN® Praxis", "A1B2C3D4", "http://x.example/i", "Behebt Fehler.",
                                "Downloadgröße: 1,50 KB"};
  const std::vector<std::string> expected{
      "<html><head></head><body bgcolor=\"#FFFFFF\" text=\"#000000\">",
      "<font face=\"Tahoma\" size=2>",
      "<b>KALVORN® Praxis - Update #A1B2C3D4</b><p>",
      "Downloadgröße: 1,50 KB<p>",
      "Behebt Fehler.<p>",
      "Weitere Informationen:<br>",
      "<a target=\"_blank\" href=\"http://x.example/i\">http://x.example/i</a><p><p>",
      "Hilfe und Support:<br>",
      kSupportLine,
      "</body></html>",
  };
  EXPECT_EQ(UpdateDetailPageLines(facts, "Tahoma"), expected);
}

struct LineCase {
  const char* name;
  UpdateDetailFacts facts;
  std::size_t line;  // 0-based
  std::string expected;
};

class UpdateDetailPageLine : public testing::TestWithParam<LineCase> {};

TEST_P(UpdateDetailPageLine, Reads) {
  const auto lines = UpdateDetailPageLines(GetParam().facts, "Segoe UI");
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[GetParam().line], GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateDetailPageLine,
    testing::Values(
        LineCase{"NoDescriptionGivesTheDefaultSentence", {"Kasse 7", "0000A0F1", "l", "", "s"}, 4,
                 "Dieses Update enthält aktuelle Optimierungen sowie Fehlerbereinigungen für Kasse 7.<p>"},
        LineCase{"NoLinkIsNotAvailable", {"T", "1", "", "d", "s"}, 6, "(nicht verfügbar)<p>"},
        LineCase{"MarkupInTheTitleStaysUnescaped", {"A<B & C", "1", "l", "d", "s"}, 2,
                 "<b>A<B & C - Update #1</b><p>"},
        LineCase{"MarkupInTheDescriptionStays", {"T", "1", "l", "<i>neu</i> & mehr", "s"}, 4,
                 "<i>neu</i> & mehr<p>"},
        LineCase{"FontOfTheWelcomeText", {"T", "1", "l", "d", "s"}, 1, "<font face=\"Segoe UI\" size=2>"},
        LineCase{"InstallationDateLineAsGiven", {"T", "1", "l", "d", "Installationsdatum: 01.02.2026 10:00"}, 3,
                 "Installationsdatum: 01.02.2026 10:00<p>"}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qvn
