// The history list and the details of an installed update from its log file.
#include "main/History.h"

#include "main/UpdateFixture.h"
#include "support/FileUtil.h"

namespace qvn::test {
namespace {

class HistoryTest : public UpdateFixture {};

TEST_F(HistoryTest, RowsNeedFourFieldsButEveryLineIsCounted) {
  ASSERT_TRUE(SaveLines({HistoryLine(kApp1, "AAAA0001", "KALVORN® Alpha", "01.02.2026"),
                         "{X}\x01" "BBBB0002\x01" "Drei Felder\x01",
                         std::string(kApp2) + "\x01" "CCCC0003\x01" "KALVORN® Beta\x01" "03.04.2026",
                         ""},
                        session->historyFile));
  LoadHistoryView(*session);
  ASSERT_EQ(ui.historyRows.size(), 2u);
  EXPECT_EQ(ui.historyRows[0], (HistoryRow{"KALVORN® Alpha", "#AAAA0001", "01.02.2026",
                                           std::string(kApp1) + "/AAAA0001"}));
  // The last field needs no closing separator.
  EXPECT_EQ(ui.historyRows[1].dateText, "03.04.2026");
  EXPECT_EQ(ui.CounterValue(Counter::InstalledUpdates), 4);
}

TEST_F(HistoryTest, MissingOrUnreadableFileShowsAnEmptyList) {
  LoadHistoryView(*session);
  EXPECT_TRUE(ui.historyRows.empty());
  EXPECT_EQ(ui.CounterValue(Counter::InstalledUpdates), 0);

  fs::create_directories(session->historyFile);  // exists, but cannot be read as a file
  HistoryLines history = LoadHistory(*session);
  EXPECT_FALSE(history.readable);
  AddHistoryLine(history.lines, HistoryLine(kApp1, "AAAA0001", "T", "01.01.2026"));
  EXPECT_FALSE(SaveHistory(*session, history));
  EXPECT_TRUE(fs::is_directory(session->historyFile));
}

TEST_F(HistoryTest, EqualLinesAreAddedOnceWithoutRegardToCase) {
  std::vector<std::string> lines;
  EXPECT_TRUE(AddHistoryLine(lines, HistoryLine(kApp1, "aaaa0001", "KALVORN® Alpha", "01.02.2026")));
  EXPECT_FALSE(AddHistoryLine(lines, HistoryLine(kApp1, "AAAA0001", "KALVORN® ALPHA", "01.02.2026")));
  EXPECT_TRUE(AddHistoryLine(lines, HistoryLine(kApp1, "AAAA0001", "KALVORN® Alpha", "02.02.2026")));
  // Every letter of the code page, not only A-Z.
  EXPECT_TRUE(AddHistoryLine(lines, HistoryLine(kApp1, "AAAA0002", "Änderung für Œuvre", "01.02.2026")));
  EXPECT_FALSE(AddHistoryLine(lines, HistoryLine(kApp1, "AAAA0002", "äNDERUNG FÜR œUVRE", "01.02.2026")));
  EXPECT_EQ(lines.size(), 3u);
}

TEST_F(HistoryTest, ControlCharactersInAFieldNeverShiftTheOthers) {
  // Server texts may hold the separator or other control characters (a line
  // break would also split the history file's line).
  const std::string line = HistoryLine(kApp1, "AAAA0001", "\x01KALVORN\x01® Al\tpha\r\n\x1f", "01.02.2026");
  EXPECT_EQ(HistoryRowOf(line), (HistoryRow{"KALVORN® Alpha", "#AAAA0001", "01.02.2026",
                                            std::string(kApp1) + "/AAAA0001"}));
  EXPECT_EQ(SplitFields(LogLine("T\x01itel", "AAAA0001", "5D8673C5", "Be\x01\x01schreibung\x7f",
                                "http://x.invalid/\x01", "a.dll;\x02")),
            (std::vector<std::string>{"Titel", "AAAA0001", "5D8673C5", "Beschreibung\x7f",
                                      "http://x.invalid/", "a.dll;"}));
}

struct LogCase {
  const char* name;
  std::string content;  // Windows-1252 bytes of the log file; empty: no file
  bool shown;
  const char* sizeLine;
};

class HistoryDetailTest : public HistoryTest, public ::testing::WithParamInterface<LogCase> {};

TEST_P(HistoryDetailTest, DoubleClickShowsTheLogFile) {
  const LogCase& c = GetParam();
  const HistoryRow row{"KALVORN® Alpha", "#AAAA0001", "06.12.2026", std::string(kApp1) + "/AAAA0001"};
  if (!c.content.empty()) WriteAll(LogFilePath(*session, kApp1, "AAAA0001"), c.content);
  lvHistoryDblClick(*session, row);
  lvHistoryDblClick(*session, std::nullopt);  // no selection: nothing
  if (!c.shown) {
    EXPECT_TRUE(ui.details.empty());
    return;
  }
  ASSERT_EQ(ui.details.size(), 1u);
  EXPECT_EQ(ui.details[0].title, "KALVORN® Alpha");
  EXPECT_EQ(ui.details[0].updateId, "AAAA0001");
  EXPECT_EQ(ui.details[0].description, "Beschreibung");
  EXPECT_EQ(ui.details[0].link, "http://x.invalid/");
  EXPECT_EQ(ui.details[0].sizeLine, c.sizeLine);
}

INSTANTIATE_TEST_SUITE_P(
    Logs, HistoryDetailTest,
    ::testing::Values(
        // 14:30:10 on 6 December 2026.
        LogCase{"Written", Utf8ToCp1252(LogLine("KALVORN® Alpha", "AAAA0001", "5D8673C5",
                                                "Beschreibung", "http://x.invalid/", "a.dll;")),
                true, "Installationsdatum: 06.12.2026 14:30"},
        LogCase{"ZeroDate", Utf8ToCp1252(LogLine("KALVORN® Alpha", "AAAA0001", "00000000",
                                                 "Beschreibung", "http://x.invalid/", "")),
                true, "Installationsdatum: 30.12.1899 00:00"},
        LogCase{"NotHex", Utf8ToCp1252(LogLine("KALVORN® Alpha", "AAAA0001", "zz8673C5",
                                               "Beschreibung", "http://x.invalid/", "")),
                true, "Installationsdatum: 30.12.1899 00:00"},
        LogCase{"FiveFields", "T\x01U\x01" "5D8673C5\x01" "D\x01L\x01", false, ""},
        LogCase{"NoFile", "", false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qvn::test
