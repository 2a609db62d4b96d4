// Saving the options page on a session against a loopback server: the
// address checks, the recipient lock, the subscription request and its
// answers, the settings writes and what follows them.
#include "main/OptionsPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "main/SessionFixture.h"
#include "main/Startup.h"
#include "messages/Subscription.h"
#include "support/Foundation.h"
#include "support/SubscriptionCheck.h"
#include "base/CaseFold.h"
#include "base/TextCodec.h"
#include "support/crypts.h"

namespace qvn {
namespace {

using test::SessionFixture;

constexpr const char* kSubscribe = "alerts/createsubscr.php";
// 5 March 2011, 12:00 local time.
constexpr TDateTime kNow{40607.5};

class OptionsPage : public ::testing::Test {
 protected:
  void SetUp() override {
    f.products = {"{11111111-2222-3333-4444-555555555555}"};
    ASSERT_EQ(RunMainWindowSetup(f.S(), RunMode::Interactive), SetupOutcome::HandOver);
    f.S().services.clock = [] { return kNow; };
    f.volumeSerial = 0x00ABCDEFu;
    f.server.Put(kSubscribe, "#0");
  }
  OptionsControls Email(const std::string& text) {
    OptionsControls c = OptionsControlsOf(f.S());
    c.onScreen = false;
    c.emailText = text;
    return c;
  }
  std::vector<std::string> SubscriptionRequests() const {
    std::vector<std::string> out;
    for (const std::string& r : f.server.Requests()) {
      if (r.rfind(std::string("/") + kSubscribe, 0) == 0) out.push_back(r);
    }
    return out;
  }
  bool SettingsWritten() const {
    return f.registry.ReadText(setting::kSettingsKey, setting::kNotifyType).has_value() ||
           f.registry.ReadValue(setting::kSettingsKey, setting::kNotifyType).has_value();
  }
  void SetMigration(double daysAgo) {
    ASSERT_TRUE(f.core.WriteDate("", setting::kMigration, TDateTime{kNow.value - daysAgo}));
  }

  SessionFixture f;
};

TEST_F(OptionsPage, FillShowsTheSettings) {
  ClientSettings& s = f.S().settings;
  s.checkMessages = false;
  s.checkInterval = 1;
  s.checkTime = *TryEncodeTime(7, 45, 0);
  s.notifyLevel = 1;
  s.notifyType = 1;
  s.notifyMail = "anna@example.org ";
  FillOptionsPage(f.S());
  ASSERT_EQ(f.ui.optionsShown.size(), 1u);
  const OptionsControls& c = f.ui.optionsShown[0];
  EXPECT_TRUE(c.checkUpdates);
  EXPECT_FALSE(c.checkMessages);
  EXPECT_FALSE(c.atStartup);
  EXPECT_EQ(c.timeText, "07:45");
  EXPECT_FALSE(c.highPriorityOnly);
  EXPECT_FALSE(c.onScreen);
  EXPECT_EQ(c.emailText, "anna@example.org ");
}

// Each way the save stops: its message, the focus in the e-mail box, nothing
// written, the options page stays.
struct FailureCase {
  const char* name;
  std::string emailText;
  bool onScreen;
  const char* answer;      // body of the subscription answer; nullptr: nothing answers
  double migrationDaysAgo; // NaN: no earlier subscription
  std::string message;
  bool requested;
};

class SaveFailure : public OptionsPage, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SaveFailure, StopsWithItsMessageAndWritesNothing) {
  const FailureCase& c = GetParam();
  if (!std::isnan(c.migrationDaysAgo)) SetMigration(c.migrationDaysAgo);
  if (c.answer) {
    f.server.Put(kSubscribe, c.answer);
  } else {
    f.S().places.serverUrl = "http://127.0.0.1:1/";
  }
  f.S().settings.notifyMail = "old@example.org";
  OptionsControls controls = Email(c.emailText);
  controls.onScreen = c.onScreen;

  EXPECT_FALSE(hlSaveptionsClick(f.S(), controls));
  EXPECT_EQ(f.ui.messageBoxes, std::vector<std::string>{c.message});
  EXPECT_EQ(SubscriptionRequests().size(), c.requested ? 1u : 0u);
  EXPECT_FALSE(SettingsWritten());
  EXPECT_EQ(f.S().settings.notifyMail, "old@example.org");
  EXPECT_TRUE(f.ui.pages.empty());
  EXPECT_FALSE(f.ui.waitCursor);
}

const std::string kBarred = Unscramble(kBarredMailConstant);
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Rows, SaveFailure,
    ::testing::Values(
        FailureCase{"Syntax", "anna.example.org", false, "#0", kNone,
                    std::string(kInvalidAddressText), false},
        FailureCase{"SyntaxWithScreenNotice", "a@b", true, "#0", kNone,
                    std::string(kInvalidAddressText), false},
        FailureCase{"Barred", "x" + kBarred + "@example.org", false, "#0", kNone,
                    std::string(kInvalidAddressText), false},
        FailureCase{"BarredUpperCase", "X" + UpperAscii(kBarred) + "@example.org", true, "#0",
                    kNone, std::string(kInvalidAddressText), false},
        FailureCase{"TooLongToStore", std::string(200, 'a') + "@example.org", false, "#0", kNone,
                    std::string(kInvalidAddressText), false},
        FailureCase{"LongAnswer", "anna@example.org", false, "<html>not found</html>", kNone,
                    std::string(kSubscriptionFailedText), true},
        FailureCase{"EmptyAnswer", "anna@example.org", false, "", kNone,
                    std::string(kSubscriptionFailedText), true},
        // The request goes to a port where nothing answers: none reaches the server.
        FailureCase{"NoServer", "anna@example.org", false, nullptr, kNone,
                    std::string(kSubscriptionFailedText), false},
        FailureCase{"LockedHalfADayAgo", "new@example.org", false, "#0", 0.5,
                    std::string(kRecipientLockedText), false},
        FailureCase{"LockedHalfADayAhead", "new@example.org", false, "#0", -0.5,
                    std::string(kRecipientLockedText), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OptionsPage, LockedRecipientPutsTheCurrentAddressBack) {
  SetMigration(0.25);
  f.S().settings.notifyMail = "old@example.org";
  EXPECT_FALSE(hlSaveptionsClick(f.S(), Email("new@example.org")));
  EXPECT_EQ(f.ui.emailTexts, std::vector<std::string>{"old@example.org"});
  EXPECT_EQ(f.ui.emailFocus, 1);
  // The box text goes back after the message, then the focus.
  const auto at = [this](const std::string& line) {
    return std::find(f.ui.log.begin(), f.ui.log.end(), line) - f.ui.log.begin();
  };
  EXPECT_LT(at("ShowMessageBox: " + std::string(kRecipientLockedText)), at("SetEmailText: old@example.org"));
  EXPECT_LT(at("SetEmailText: old@example.org"), at("FocusEmailBox"));
}

// Whether a new address is accepted, by the days since the last accepted
// subscription (negative: a clock that was set back).
class RecipientLockDays : public OptionsPage, public ::testing::WithParamInterface<std::pair<double, bool>> {};

TEST_P(RecipientLockDays, NewAddressOnlyAfterAWholeDay) {
  const auto [daysAgo, accepted] = GetParam();
  SetMigration(daysAgo);
  f.S().settings.notifyMail = "old@example.org";
  EXPECT_EQ(hlSaveptionsClick(f.S(), Email("new@example.org")), accepted);
  EXPECT_EQ(SubscriptionRequests().size(), accepted ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Days, RecipientLockDays,
                         ::testing::Values(std::pair{0.5, false}, std::pair{-0.5, false},
                                           std::pair{1.5, true}, std::pair{-1.5, true}));

TEST_F(OptionsPage, SameAddressOrAMailAccountIsNeverLocked) {
  SetMigration(0.1);
  f.S().settings.notifyMail = "Old@Example.org";
  EXPECT_TRUE(hlSaveptionsClick(f.S(), Email("old@example.ORG")));

  f.S().mailAccounts = {"Work@Example.org"};
  SetMigration(0.1);
  EXPECT_TRUE(hlSaveptionsClick(f.S(), Email("work@example.org")));
  EXPECT_EQ(SubscriptionRequests().size(), 2u);
  EXPECT_TRUE(f.ui.emailTexts.empty());
}

TEST_F(OptionsPage, RegistrationWritesEverythingInOrderAndReturnsToTheStartPage) {
  OptionsControls c = Email("  anna@example.org ");
  c.checkMessages = false;
  c.atStartup = false;
  c.timeText = "6:30";
  c.highPriorityOnly = false;
  ASSERT_TRUE(hlSaveptionsClick(f.S(), c));

  // The request of 5 March 2011, with the trimmed address.
  const std::string cv = SubscriptionCheckValue(2011, 3, 5, "anna@example.org00abcdef");
  EXPECT_EQ(SubscriptionRequests(),
            std::vector<std::string>{"/alerts/createsubscr.php?sv=1&d1=11&d2=3&d3=5&cv=" + cv +
                                     "&id=00abcdef&to=anna@example.org"});
  EXPECT_EQ(f.ui.messageBoxes, std::vector<std::string>{SubscriptionConfirmedText("anna@example.org")});
  EXPECT_EQ(f.core.ReadDate("", setting::kMigration, setting::kMigrationDefault), kNow);

  // The address as typed, blanks and all, enciphered.
  EXPECT_EQ(f.core.ReadSecret("", setting::kNotifyMail), "  anna@example.org ");
  EXPECT_FALSE(f.registry.ReadText(setting::kSettingsKey, setting::kNotifyMail).has_value());
  EXPECT_FALSE(f.core.ReadBool("", setting::kCheckMessages, true));
  EXPECT_EQ(f.core.ReadInteger("", setting::kCheckInterval, 0), 1);
  EXPECT_EQ(f.core.ReadTime("", setting::kCheckTime, setting::kCheckTimeDefault), *TryEncodeTime(6, 30, 0));
  EXPECT_EQ(f.core.ReadInteger("", setting::kNotifyLevel, 0), 1);
  EXPECT_EQ(f.core.ReadInteger("", setting::kNotifyType, 0), 1);

  // First writes in the settings key, in order.
  std::vector<std::string> order;
  for (const std::string& name : f.registry.ValueNames(setting::kSettingsKey)) {
    if (name != "Client") order.push_back(name);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"Migration", "CheckUpdates", "CheckMessages",
                                             "PreDownload", "CheckInterval", "CheckTime",
                                             "MessageNotify", "NotifyLevel", "NotifyType",
                                             "NotifyMail"}));

  // The daily check: the scheduling helper is started for it; then the start page.
  EXPECT_EQ(std::count(f.started.begin(), f.started.end(),
                       std::pair<std::string, std::string>{f.Places().programFolder + "qvntask", "/R"}),
            1);
  EXPECT_EQ(f.ui.pages.back(), kPageStart);
}

TEST_F(OptionsPage, OtherTwoByteAnswerSavesWithoutMessageOrRegistration) {
  f.server.Put(kSubscribe, "#1");
  EXPECT_TRUE(hlSaveptionsClick(f.S(), Email("anna@example.org")));
  EXPECT_TRUE(f.ui.messageBoxes.empty());
  EXPECT_EQ(f.core.ReadDate("", setting::kMigration, setting::kMigrationDefault), setting::kMigrationDefault);
  EXPECT_EQ(f.core.ReadSecret("", setting::kNotifyMail), "anna@example.org");
  EXPECT_EQ(f.ui.pages.back(), kPageStart);
}

TEST_F(OptionsPage, EverySaveWithEmailSendsItsRequest) {
  EXPECT_TRUE(hlSaveptionsClick(f.S(), Email("anna@example.org")));
  EXPECT_TRUE(hlSaveptionsClick(f.S(), Email("anna@example.org")));
  EXPECT_EQ(SubscriptionRequests().size(), 2u);
}

TEST_F(OptionsPage, SecondClickDuringTheRequestSendsNoSecondOne) {
  f.web.SetPumpHook([this] { f.ui.Pump(); });
  int clicks = 0;
  f.ui.onPump = [&] {
    ++clicks;
    EXPECT_FALSE(hlSaveptionsClick(f.S(), Email("other@example.org")));
  };
  EXPECT_TRUE(hlSaveptionsClick(f.S(), Email("anna@example.org")));
  f.ui.onPump = nullptr;
  EXPECT_GT(clicks, 0);
  EXPECT_EQ(SubscriptionRequests().size(), 1u);
  EXPECT_EQ(f.core.ReadSecret("", setting::kNotifyMail), "anna@example.org");
}

TEST_F(OptionsPage, EmptyAddressOrScreenNoticeSendsNothing) {
  f.S().settings.notifyType = 1;
  EXPECT_TRUE(hlSaveptionsClick(f.S(), Email("")));
  EXPECT_EQ(f.core.ReadInteger("", setting::kNotifyType, 1), 0);
  EXPECT_EQ(f.core.ReadSecret("", setting::kNotifyMail), "");

  OptionsControls c = Email("anna@example.org");
  c.onScreen = true;
  EXPECT_TRUE(hlSaveptionsClick(f.S(), c));
  EXPECT_EQ(f.core.ReadInteger("", setting::kNotifyType, 1), 0);
  EXPECT_EQ(f.core.ReadSecret("", setting::kNotifyMail), "anna@example.org");
  EXPECT_TRUE(SubscriptionRequests().empty());
  EXPECT_TRUE(f.ui.messageBoxes.empty());
}

TEST_F(OptionsPage, TimeThatIsNoTimeBecomesTheCurrentTime) {
  f.S().services.clock = [] { return TDateTime{40607.0 + 9.25 / 24}; };  // 09:15
  OptionsControls c = OptionsControlsOf(f.S());
  c.timeText = "25:99";
  EXPECT_TRUE(hlSaveptionsClick(f.S(), c));
  EXPECT_EQ(f.core.ReadTime("", setting::kCheckTime, setting::kCheckTimeDefault), *TryEncodeTime(9, 15, 0));
}

TEST_F(OptionsPage, OnlineDocumentationOpensInTheBrowser) {
  hlOnlineDocClick(f.S());
  ASSERT_EQ(f.started.size(), 1u);
  EXPECT_NE(f.started[0].first.find("/services/updateservices/"), std::string::npos);
}

}  // namespace
}  // namespace qvn
