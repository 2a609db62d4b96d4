// Start-up in its run modes: the set-up's effects on disk and registry, the
// scheduling helper's Run value, the early ends of the background mode and
// the clean-up at the end of a run.
#include "main/Startup.h"

#include <gtest/gtest.h>

#include "main/SessionFixture.h"
#include "support/Autostart.h"
#include "support/Foundation.h"

namespace qvn {
namespace {

using test::ReadFile;
using test::SessionFixture;
using test::WriteFile;

constexpr const char* kSettingsKey = "Software\\KALVORN\\Update Service";

TEST(RunMode, OnlyTheFirstArgumentAsSpelledCounts) {
  EXPECT_EQ(RunModeFromArgument("/C"), RunMode::Background);
  EXPECT_EQ(RunModeFromArgument("/c"), RunMode::Background);
  EXPECT_EQ(RunModeFromArgument("/s"), RunMode::Hidden);
  for (const char* other : {"/S", "", "/C2", "C", "-c", "/x"}) {
    EXPECT_EQ(RunModeFromArgument(other), RunMode::Interactive) << other;
  }
}

TEST(Startup, InteractiveSetupBuildsTheDataDirectoryAndRecordsTheClient) {
  SessionFixture f;
  f.products = {"{11111111-2222-3333-4444-555555555555}"};
  WriteFile(f.DataDir() + "pushmail.dat", "b\r\nA\r\na\r\n");
  ASSERT_EQ(RunMainWindowSetup(f.S(), RunMode::Interactive), SetupOutcome::HandOver);

  ClientSession& s = f.S();
  for (const char* sub : {"", "Logs/", "Cache/", "Clientupdate/"}) {
    EXPECT_TRUE(std::filesystem::is_directory(f.DataDir() + sub)) << sub;
  }
  EXPECT_EQ(s.historyFile, f.DataDir() + "history.log");
  EXPECT_EQ(s.messageListCopy, f.Places().tempFolder + "qvnm.dat");
  EXPECT_EQ(s.pushmail.Items(), (std::vector<std::string>{"A", "b"}));
  EXPECT_TRUE(s.hasProducts);
  EXPECT_TRUE(s.appFolderWritable);
  EXPECT_FALSE(std::filesystem::exists(f.Places().programFolder + "qvnfwc.~"));
  EXPECT_FALSE(s.backgroundMode);
  EXPECT_EQ(s.languageCode, "DE");
  EXPECT_TRUE(s.qdbm.Active());
  EXPECT_EQ(f.registry.ReadText(kSettingsKey, "Client"), f.Places().programPath);
  // Nothing asked the server in the interactive set-up.
  EXPECT_TRUE(f.server.Requests().empty());
}

TEST(Startup, ProgramFolderThatCannotTakeAFileIsNotWritable) {
  SessionFixture f;
  WriteFile(f.temp.Path().string() + "/blocker", "x");
  f.session->places.programFolder = f.temp.Path().string() + "/blocker/program/";
  ASSERT_EQ(RunMainWindowSetup(f.S(), RunMode::Interactive), SetupOutcome::HandOver);
  EXPECT_FALSE(f.S().appFolderWritable);
}

TEST(Startup, InvalidMailAddressTurnsMailNotificationIntoANoticeForThisRunOnly) {
  for (const auto& [mail, expected] : std::vector<std::pair<std::string, int>>{
           {"", 0}, {"@x.de", 0}, {"a@b.c", 0}, {"anna@example.de", 1}}) {
    SessionFixture f;
    ASSERT_TRUE(f.core.WriteInteger("", setting::kNotifyType, 1));
    if (!mail.empty()) {
      ASSERT_TRUE(f.core.WriteSecret("", setting::kNotifyMail, mail));
    }
    (void)RunMainWindowSetup(f.S(), RunMode::Interactive);
    EXPECT_EQ(f.S().settings.notifyType, expected) << mail;
    EXPECT_EQ(f.core.ReadInteger("", setting::kNotifyType, 0), 1) << mail;
  }
}

TEST(Startup, DesignatedComputerIsTheOneWithTheFixedVolumeSerial) {
  SessionFixture f;
  f.volumeSerial = kDesignatedVolumeSerial;
  (void)RunMainWindowSetup(f.S(), RunMode::Interactive);
  EXPECT_TRUE(f.S().designatedComputer);
  f.volumeSerial = 0;
  f.Rebuild();
  (void)RunMainWindowSetup(f.S(), RunMode::Interactive);
  EXPECT_FALSE(f.S().designatedComputer);
}

struct SchedulerCase {
  const char* name;
  bool products;
  bool checkUpdates;
  bool checkMessages;
  int interval;
  bool helperRunning;
  bool runValueAfter;  // the Run value exists after the start (it existed before)
  bool helperStarted;
};

class Scheduler : public ::testing::TestWithParam<SchedulerCase> {};

TEST_P(Scheduler, RunValueAndDailyHelperFollowTheSettings) {
  const SchedulerCase& c = GetParam();
  for (RunMode mode : {RunMode::Interactive, RunMode::Background}) {
    SessionFixture f;
    if (c.products) f.products = {"{11111111-2222-3333-4444-555555555555}"};
    ASSERT_TRUE(f.core.WriteBool("", setting::kCheckUpdates, c.checkUpdates));
    ASSERT_TRUE(f.core.WriteBool("", setting::kCheckMessages, c.checkMessages));
    ASSERT_TRUE(f.core.WriteInteger("", setting::kCheckInterval, c.interval));
    ASSERT_TRUE(f.registry.WriteText(kRunKey, "KALVORN Update Services", "old"));
    const std::string helper = f.Places().programFolder + "qvntask";
    if (c.helperRunning) f.filesInUse.insert(helper);

    (void)RunMainWindowSetup(f.S(), mode);

    auto run = f.registry.ReadText(kRunKey, "KALVORN Update Services");
    EXPECT_EQ(run.has_value(), c.runValueAfter) << c.name;
    if (c.runValueAfter && c.products) {
      EXPECT_EQ(*run, helper) << c.name;
    }
    const bool started = !f.started.empty() && f.started.back() == std::make_pair(helper, std::string("/R"));
    EXPECT_EQ(started, c.helperStarted) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Scheduler,
    ::testing::Values(
        SchedulerCase{"both checks off: value deleted", true, false, false, 0, false, false, false},
        SchedulerCase{"updates only, at logon", true, true, false, 0, false, true, false},
        SchedulerCase{"messages only, daily: helper started", true, false, true, 1, false, true, true},
        SchedulerCase{"daily with the helper running: not started again", true, true, true, 1, true, true,
                      false},
        SchedulerCase{"no products: value left alone", false, false, false, 1, false, true, false}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(Startup, BackgroundWithoutProductsEndsWithoutServerContactOrRegistryWrite) {
  SessionFixture f;
  EXPECT_EQ(RunMainWindowSetup(f.S(), RunMode::Background), SetupOutcome::Ended);
  EXPECT_TRUE(f.S().endRequested);
  EXPECT_TRUE(f.ui.endRequested);
  EXPECT_TRUE(f.server.Requests().empty());
  EXPECT_FALSE(f.registry.ReadText(kSettingsKey, "Client").has_value());
}

TEST(Startup, BackgroundInMaintenanceEndsAfterTheGateSilently) {
  SessionFixture f;
  f.products = {"{11111111-2222-3333-4444-555555555555}"};
  f.server.Put("client.ini", "[Info]\r\nServiceDisabled=1\r\n[Modules]\r\nqvnus=9.9\r\n");
  EXPECT_EQ(RunMainWindowSetup(f.S(), RunMode::Background), SetupOutcome::Ended);
  EXPECT_TRUE(f.S().serviceDisabled);
  EXPECT_EQ(f.server.Requests(), (std::vector<std::string>{"/client.ini"}));
  EXPECT_FALSE(f.registry.ReadText(kSettingsKey, "Client").has_value());
  EXPECT_TRUE(f.ui.messageBoxes.empty());
  EXPECT_FALSE(std::filesystem::exists(f.DataDir() + "client.ini"));
}

TEST(Startup, OnlyAnInteractiveRunCleansUpMessageTexts) {
  for (RunMode mode : {RunMode::Interactive, RunMode::Background}) {
    SessionFixture f;
    f.products = {"{11111111-2222-3333-4444-555555555555}"};
    ASSERT_EQ(RunMainWindowSetup(f.S(), mode), SetupOutcome::HandOver);
    WriteFile(f.DataDir() + "A1.mtx", "a");
    WriteFile(f.DataDir() + "Logs/keep.mtx", "nested");
    WriteFile(f.DataDir() + "history.log", "h");
    WriteFile(f.S().messageListCopy, "[A1]\r\n");
    ASSERT_GE(f.S().qdbm.WriteValue("A1", "r"), 0);

    DestroyMainWindow(f.S());

    const bool interactive = mode == RunMode::Interactive;
    EXPECT_EQ(std::filesystem::exists(f.DataDir() + "A1.mtx"), !interactive);
    EXPECT_EQ(std::filesystem::exists(f.S().messageListCopy), !interactive);
    EXPECT_EQ(f.S().qdbm.Active(), !interactive);
    EXPECT_TRUE(std::filesystem::exists(f.DataDir() + "Logs/keep.mtx"));
    EXPECT_EQ(ReadFile(f.DataDir() + "history.log"), "h");
    EXPECT_EQ(ReadFile(f.DataDir() + "qvnm.key"), "A1\r\n");
  }
}

TEST(Startup, NotifierAndAdminMessageFollowTheMode) {
  SessionFixture f;
  StartNotifier(f.S(), "Text mit Leerzeichen");
  ASSERT_EQ(f.started.size(), 1u);
  EXPECT_EQ(f.started[0].first, f.Places().programFolder + "qvntmd");
  EXPECT_EQ(f.started[0].second, "Text mit Leerzeichen");

  ShowAdminRightsMessage(f.S());
  f.S().backgroundMode = true;
  ShowAdminRightsMessage(f.S());
  EXPECT_EQ(f.ui.messageBoxes, (std::vector<std::string>{std::string(kAdminRightsText)}));
}

}  // namespace
}  // namespace qvn
