#include "platform/Locale.h"

#include <gtest/gtest.h>
#include <locale.h>

#include "support/ScratchFolder.h"

namespace qvn::platform {
namespace {

TEST(Locale, GermanIsTheSystemsOwnSetting) {
  const Locale german = Locale::German();
  EXPECT_EQ(german.ShortDateFormat(), "dd.MM.yyyy");
  EXPECT_EQ(german.ShortTimeFormat(), "HH:mm");
  EXPECT_EQ(german.ThousandSeparator(), ".");
  EXPECT_EQ(german.DecimalSeparator(), ",");
  EXPECT_EQ(german.ShortDateTimeFormat(), "dd.MM.yyyy HH:mm");
}

struct FormatCase {
  const char* pattern;
  const char* text;
};

class Format : public ::testing::TestWithParam<FormatCase> {};

TEST_P(Format, FillsTheFields) {
  const TDateTime evening = *TryEncodeDateTime({2024, 3, 5, 19, 8, 9, 0});
  EXPECT_EQ(FormatDateTime(GetParam().pattern, evening), GetParam().text) << GetParam().pattern;
}

INSTANTIATE_TEST_SUITE_P(Cases, Format,
                         ::testing::Values(FormatCase{"dd.MM.yyyy HH:mm", "05.03.2024 19:08"},
                                           FormatCase{"d.M.yy H:m:s", "5.3.24 19:8:9"},
                                           FormatCase{"hh:mm:ss AP", "07:08:09 PM"},
                                           FormatCase{"h:mm ap", "7:08 pm"},
                                           FormatCase{"yyyy-MM-dd'T'HH", "2024-03-05T19"},
                                           FormatCase{"H 'Uhr' mm", "19 Uhr 08"},
                                           FormatCase{"''dd''", "'05'"},
                                           FormatCase{"", ""}));

TEST(Locale, MidnightIsTwelveOnTheTwelveHourClock) {
  const TDateTime midnight = *TryEncodeDateTime({2024, 1, 1, 0, 5, 0, 0});
  EXPECT_EQ(FormatDateTime("h:mm AP", midnight), "12:05 AM");
}

struct StrftimeCase {
  const char* format;
  bool dropSeconds;
  std::optional<std::string> pattern;
};

class Strftime : public ::testing::TestWithParam<StrftimeCase> {};

TEST_P(Strftime, BecomesAPattern) {
  EXPECT_EQ(PatternFromStrftime(GetParam().format, GetParam().dropSeconds), GetParam().pattern)
      << GetParam().format;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Strftime,
    ::testing::Values(StrftimeCase{"%d.%m.%Y", false, "dd.MM.yyyy"},
                      StrftimeCase{"%m/%d/%y", false, "MM/dd/yy"}, StrftimeCase{"%D", false, "MM/dd/yy"},
                      StrftimeCase{"%F", false, "yyyy-MM-dd"}, StrftimeCase{"%-d.%-m.%Y", false, "d.M.yyyy"},
                      StrftimeCase{"%H:%M:%S", true, "HH:mm"}, StrftimeCase{"%T", true, "HH:mm"},
                      StrftimeCase{"%I:%M:%S %p", true, "hh:mm AP"}, StrftimeCase{"%r", true, "hh:mm AP"},
                      StrftimeCase{"%H.%M", true, "HH.mm"}, StrftimeCase{"%H h %M", false, "HH 'h' mm"},
                      StrftimeCase{"%Y年%m月%d日", false, "yyyy年MM月dd日"},
                      StrftimeCase{"100%% %d", false, "100% dd"}, StrftimeCase{"%a %d", false, std::nullopt},
                      StrftimeCase{"%d %", false, std::nullopt}));

TEST(Locale, ACLocaleOrAnUnknownOneGivesTheGermanSettings) {
  test::ScopedEnv numeric("LC_NUMERIC", std::nullopt);
  test::ScopedEnv time("LC_TIME", std::nullopt);
  for (const char* name : {"C", "POSIX", "C.UTF-8", "xx_YY.UTF-8"}) {
    test::ScopedEnv all("LC_ALL", name);
    const Locale locale = Locale::FromEnvironment();
    EXPECT_EQ(locale.ShortDateTimeFormat(), "dd.MM.yyyy HH:mm") << name;
    EXPECT_EQ(locale.ThousandSeparator(), ".") << name;
    EXPECT_EQ(locale.DecimalSeparator(), ",") << name;
  }
  test::ScopedEnv all("LC_ALL", std::nullopt);
  test::ScopedEnv lang("LANG", std::nullopt);
  EXPECT_EQ(Locale::FromEnvironment().ShortDateTimeFormat(), "dd.MM.yyyy HH:mm");
}

TEST(Locale, AnInstalledLocaleIsRead) {
  // Only where the machine has the locale; the result must then be its own.
  locale_t probe = ::newlocale(LC_ALL_MASK, "en_US.UTF-8", static_cast<locale_t>(nullptr));
  if (!probe) GTEST_SKIP() << "en_US.UTF-8 is not installed";
  ::freelocale(probe);
  test::ScopedEnv all("LC_ALL", "en_US.UTF-8");
  const Locale locale = Locale::FromEnvironment();
  EXPECT_EQ(locale.ThousandSeparator(), ",");
  EXPECT_EQ(locale.DecimalSeparator(), ".");
  EXPECT_EQ(locale.ShortDateFormat(), "MM/dd/yyyy");
}

}  // namespace
}  // namespace qvn::platform
