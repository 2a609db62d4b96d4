// The interactive start's set-up on the core's side (page buttons, the
// no-products text, the mail account list, the silent first page), the hidden
// start, and the one start-up tick after the first show.
#include "main/InteractiveStart.h"

#include <gtest/gtest.h>

#include "main/SessionFixture.h"
#include "main/Startup.h"

namespace qvn {
namespace {

using test::SessionFixture;

constexpr const char* kProduct = "{11111111-2222-3333-4444-555555555555}";

TEST(InteractiveStart, SetupDisablesThePageButtonsAndShowsTheStartPageSilently) {
  SessionFixture f;
  f.products = {kProduct};
  ASSERT_EQ(RunMainWindowSetup(f.S(), RunMode::Interactive), SetupOutcome::HandOver);
  RunInteractiveSetup(f.S());
  for (Button b : {Button::Updates, Button::Alerts, Button::Options}) {
    EXPECT_EQ(f.ui.ButtonState(b), false) << static_cast<int>(b);
  }
  EXPECT_TRUE(f.ui.welcomeTexts.empty());
  EXPECT_EQ(f.ui.pages, std::vector<int>{kPageStart});
  EXPECT_TRUE(f.ui.sounds.empty());
  EXPECT_EQ(f.ui.exclamationBeeps, 0);
  EXPECT_TRUE(f.server.Requests().empty());
}

TEST(InteractiveStart, MailAccountsAreTheSubKeysOfTheUnreadMailKey) {
  SessionFixture f;
  const std::string key(kMailAccountsKey);
  for (const char* account : {"zora@example.org", "Anna@Example.org"}) {
    ASSERT_TRUE(f.registry.CreateKey(key + "\\" + account));
  }
  // A value of the key itself and a deeper key are no accounts.
  ASSERT_TRUE(f.registry.WriteText(key, "MessageCount", "3"));
  ASSERT_TRUE(f.registry.CreateKey(key + "\\zora@example.org\\Sub"));
  ASSERT_EQ(RunMainWindowSetup(f.S(), RunMode::Interactive), SetupOutcome::HandOver);
  RunInteractiveSetup(f.S());
  const std::vector<std::string> expected{"Anna@Example.org", "zora@example.org"};
  EXPECT_EQ(f.S().mailAccounts, expected);
  EXPECT_EQ(f.ui.mailAccounts, expected);
}

TEST(InteractiveStart, MissingUnreadMailKeyGivesNoAccountsAndIsNotCreated) {
  SessionFixture f;
  ASSERT_EQ(RunMainWindowSetup(f.S(), RunMode::Interactive), SetupOutcome::HandOver);
  RunInteractiveSetup(f.S());
  EXPECT_TRUE(f.ui.mailAccounts.empty());
  EXPECT_FALSE(f.registry.KeyExists(kMailAccountsKey));
}

TEST(InteractiveStart, HiddenStartPreparesEverythingButShowsNoWindow) {
  SessionFixture f;
  f.products = {kProduct};
  ASSERT_EQ(RunMainWindowSetup(f.S(), RunModeFromArgument("/s")), SetupOutcome::HandOver);
  RunInteractiveSetup(f.S());
  EXPECT_FALSE(ShowWindowAtStart(f.S()));
  EXPECT_EQ(f.S().currentPage, kPageStart);
  // No tick without a show: the server is not asked.
  EXPECT_TRUE(f.server.Requests().empty());

  f.Rebuild();
  ASSERT_EQ(RunMainWindowSetup(f.S(), RunModeFromArgument("/S")), SetupOutcome::HandOver);
  EXPECT_TRUE(ShowWindowAtStart(f.S()));
}

TEST(InteractiveStart, OnlyTheFirstShowStartsTheTimerAndTheTickRunsOnce) {
  SessionFixture f;
  f.products = {kProduct};
  ASSERT_EQ(RunMainWindowSetup(f.S(), RunMode::Interactive), SetupOutcome::HandOver);
  RunInteractiveSetup(f.S());
  EXPECT_TRUE(FormShow(f.S()));
  EXPECT_FALSE(FormShow(f.S()));  // shown again after being hidden

  EXPECT_EQ(RunStartupTick(f.S()), StartupTickOutcome::Work);
  EXPECT_EQ(f.ui.ButtonState(Button::Alerts), true);
  const auto requests = f.server.Requests().size();
  EXPECT_EQ(RunStartupTick(f.S()), StartupTickOutcome::AlreadyRan);
  EXPECT_EQ(f.server.Requests().size(), requests);
  EXPECT_EQ(f.ui.sounds, std::vector<std::string>{"WAVE_STARTUP"});
}

TEST(InteractiveStart, WithoutProductsTheTickAsksNoServerAndLeavesTheButtonsOff) {
  SessionFixture f;
  ASSERT_EQ(RunMainWindowSetup(f.S(), RunMode::Interactive), SetupOutcome::HandOver);
  RunInteractiveSetup(f.S());
  EXPECT_EQ(f.ui.welcomeTexts, std::vector<std::string>{std::string(kNoProductsText)});
  EXPECT_EQ(RunStartupTick(f.S()), StartupTickOutcome::Work);
  EXPECT_EQ(f.ui.ButtonState(Button::Updates), false);
  EXPECT_TRUE(f.ui.sounds.empty());
  EXPECT_TRUE(f.server.Requests().empty());
}

}  // namespace
}  // namespace qvn
