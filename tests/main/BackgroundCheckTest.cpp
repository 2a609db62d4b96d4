// The background check: which steps run for which settings, and the summary
// handed to the notifier.
#include "main/BackgroundCheck.h"

#include <gtest/gtest.h>

#include "main/SessionFixture.h"
#include "main/SilentClientUi.h"
#include "main/Startup.h"

namespace qvn {
namespace {

using test::SessionFixture;

TEST(BackgroundSummary, TextsAsTheNotifierShowsThem) {
  const std::string click = " Klicken Sier hier, um das Update Service-Programm jetzt zu starten.";
  EXPECT_EQ(BackgroundSummary(1, 0), "Es stehen 1 Produktupdate(s) bereit." + click);
  EXPECT_EQ(BackgroundSummary(0, 3), "Sie haben 3 neue Mitteilungen erhalten." + click);
  EXPECT_EQ(BackgroundSummary(0, 1), "Sie haben 1 neue Mitteilung erhalten." + click);
  EXPECT_EQ(BackgroundSummary(2, 1),
            "Es stehen 2 Produktupdate(s) bereit. Sie haben 1 neue Mitteilung erhalten." + click);
  EXPECT_EQ(BackgroundSummary(12345, 0), "Es stehen 12345 Produktupdate(s) bereit." + click);
  EXPECT_EQ(BackgroundSummary(0, 0), "");
}

struct StepCase {
  bool checkUpdates, checkMessages, messageNotify, preDownload;
  int updates, messages;
  std::vector<std::string> steps;  // which ran, in order
  bool notified;
};

class BackgroundSteps_ : public ::testing::TestWithParam<StepCase> {};

TEST_P(BackgroundSteps_, SettingsChooseTheStepsAndFindingsTheNotice) {
  const StepCase& c = GetParam();
  SessionFixture f;
  ClientSession& s = f.S();
  s.backgroundMode = true;
  s.settings.checkUpdates = c.checkUpdates;
  s.settings.checkMessages = c.checkMessages;
  s.settings.messageNotify = c.messageNotify;
  s.settings.preDownload = c.preDownload;
  std::vector<std::string> ran;
  BackgroundSteps steps;
  steps.refreshCatalog = [&](ClientSession& x) { ran.push_back("catalog"); x.updateCount = c.updates; };
  steps.predownload = [&](ClientSession&) { ran.push_back("download"); };
  steps.refreshMessages = [&](ClientSession& x) { ran.push_back("messages"); x.newMessageCount = c.messages; };

  const std::string text = RunBackgroundCheck(s, steps);

  EXPECT_EQ(ran, c.steps);
  EXPECT_TRUE(s.endRequested);
  if (c.notified) {
    ASSERT_EQ(f.started.size(), 1u);
    EXPECT_EQ(f.started[0].first, f.Places().programFolder + "qvntmd");
    EXPECT_EQ(f.started[0].second, text);
    EXPECT_EQ(text, BackgroundSummary(c.updates, c.messages));
  } else {
    EXPECT_TRUE(f.started.empty());
    EXPECT_EQ(text, "");
  }
  EXPECT_TRUE(f.ui.log.size() == 1 && f.ui.log[0] == "RequestEnd") << "nothing but the end request";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BackgroundSteps_,
    ::testing::Values(
        StepCase{false, false, true, true, 5, 5, {}, false},
        StepCase{true, false, true, true, 2, 0, {"catalog", "download"}, true},
        StepCase{true, false, true, false, 2, 0, {"catalog"}, true},
        StepCase{true, true, true, true, 0, 3, {"catalog", "messages"}, true},
        StepCase{true, true, false, true, 0, 3, {"catalog"}, false},
        StepCase{false, true, true, true, 0, 0, {"messages"}, false}));

TEST(BackgroundGate, MaintenanceRequestsTheEnd) {
  SessionFixture f;
  f.S().backgroundMode = true;
  f.server.Put("client.ini", "[Info]\r\nServiceDisabled=1\r\n");
  EXPECT_FALSE(RunServiceStateGate(f.S()));
  EXPECT_TRUE(f.S().endRequested);
  f.server.Put("client.ini", "[Info]\r\nServiceDisabled=0\r\n");
  f.S().endRequested = false;
  EXPECT_TRUE(RunServiceStateGate(f.S()));
  EXPECT_FALSE(f.S().endRequested);

  // The port of the real background run shows nothing; the end request is
  // all it keeps.
  SilentClientUi silent;
  ClientSession quiet(ClientComponents{silent, f.registry, f.core, *f.qdbm, f.zip, f.umd, f.web, f.locale},
                      f.S().services, f.S().places);
  quiet.backgroundMode = true;
  quiet.dataDir = f.DataDir();
  std::filesystem::create_directories(quiet.dataDir);
  f.server.Put("client.ini", "[Info]\r\nServiceDisabled=1\r\n");
  EXPECT_FALSE(silent.EndRequested());
  EXPECT_FALSE(RunServiceStateGate(quiet));
  EXPECT_TRUE(quiet.endRequested);
  EXPECT_TRUE(silent.EndRequested());
}

}  // namespace
}  // namespace qvn
