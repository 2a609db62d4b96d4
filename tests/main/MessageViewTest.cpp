// The messages page on a session against a loopback server: selecting a
// message (text fetched once and cached, read state, the row redrawn),
// deleting it, its further-information address, the hidden reset and the
// navigation rule of the message view.
#include "main/MessageView.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "main/SessionFixture.h"
#include "main/Startup.h"
#include "main/MessageList.h"
#include "messages/QuickDatabase.h"

namespace qvn {
namespace {

using test::ReadFile;
using test::SessionFixture;
using test::WriteFile;

constexpr const char* kListPath = "alerts/messages_DE.dat";

class MessageView : public ::testing::Test {
 protected:
  void SetUp() override {
    f.products = {"{11111111-2222-3333-4444-555555555555}"};
    ASSERT_EQ(RunMainWindowSetup(f.S(), RunMode::Interactive), SetupOutcome::HandOver);
    // Rows: M2 (with address) first, M1 (without) second: reverse file order.
    f.server.Put(kListPath,
                 "[M1]\r\nTo=0\r\nPriority=1\r\nSubject=Wartung\r\nURL=\r\n"
                 "[M2]\r\nTo=0\r\nSubject=Neue S\xE4tze\r\nURL=http://www.example.org/m2\r\n");
    f.server.Put("alerts/msgpool/M2.mtx", "<p>F\xFCr alle <a href=\"http://x/\">hier</a></p>");
    RefreshMessageList(f.S(), true);
    ASSERT_EQ(f.S().messageRows.size(), 2u);
    ASSERT_EQ(f.S().messageRows[0].identifier, "M2");
  }
  std::string Cached(const std::string& id) const { return f.DataDir() + id + ".mtx"; }

  SessionFixture f;
};

TEST_F(MessageView, SelectionFetchesTheTextOnceAndMarksTheMessageRead) {
  f.S().welcomeFontName = "Tahoma";
  lvMessSelectItem(f.S(), 0, true);

  ASSERT_TRUE(f.ui.messagePage.has_value());
  EXPECT_EQ(f.ui.messagePage->first, "Neue Sätze");
  EXPECT_EQ(f.ui.messagePage->second, "<p>Für alle <a href=\"http://x/\">hier</a></p>");
  EXPECT_NE(ReadFile(f.Places().tempFolder + "qvnmv.h~").find("<font face=\"Tahoma\" size=2>"),
            std::string::npos);
  EXPECT_EQ(ReadFile(Cached("M2")), "<p>F\xFCr alle <a href=\"http://x/\">hier</a></p>");
  EXPECT_EQ(f.S().qdbm.ReadValue("M2"), "r");
  EXPECT_EQ(f.ui.ButtonState(Button::DelMessage), true);
  EXPECT_EQ(f.ui.ButtonState(Button::MoreInfo), true);
  // Only the selected row is redrawn: plain, open envelope.
  ASSERT_EQ(f.ui.updatedMessageRows.size(), 1u);
  EXPECT_EQ(f.ui.updatedMessageRows[0].first, 0u);
  EXPECT_EQ(f.ui.updatedMessageRows[0].second.imageIndex, static_cast<int>(MessageImage::Read));
  EXPECT_FALSE(f.ui.updatedMessageRows[0].second.bold);
  EXPECT_FALSE(f.ui.waitCursor);

  // Selecting it again reads the cached text and asks the server nothing.
  lvMessSelectItem(f.S(), 0, false);
  EXPECT_EQ(f.ui.ButtonState(Button::MoreInfo), false);
  lvMessSelectItem(f.S(), 0, true);
  EXPECT_EQ(f.server.CountRequests("/alerts/msgpool/"), 1);
  EXPECT_EQ(f.ui.messagePage->second, "<p>Für alle <a href=\"http://x/\">hier</a></p>");
}

TEST_F(MessageView, FailedFetchShowsTheNoticeWritesNoFileAndStillMarksRead) {
  f.S().places.serverUrl = "http://127.0.0.1:1/";  // nothing answers
  lvMessSelectItem(f.S(), 1, true);
  ASSERT_TRUE(f.ui.messagePage.has_value());
  EXPECT_EQ(f.ui.messagePage->first, "Wartung");
  EXPECT_EQ(f.ui.messagePage->second, "Der Nachrichtentext konnte leider nicht abgerufen werden.");
  EXPECT_FALSE(std::filesystem::exists(Cached("M1")));
  EXPECT_EQ(f.S().qdbm.ReadValue("M1"), "r");
  EXPECT_EQ(f.ui.ButtonState(Button::MoreInfo), false);  // no address

  // The next selection tries again.
  f.S().places.serverUrl = f.server.BaseUrl();
  f.server.Put("alerts/msgpool/M1.mtx", "jetzt da");
  lvMessSelectItem(f.S(), 1, true);
  EXPECT_EQ(f.ui.messagePage->second, "jetzt da");
  EXPECT_EQ(ReadFile(Cached("M1")), "jetzt da");
}

TEST_F(MessageView, UnwritablePageFileBeepsAndShowsTheEmptyPage) {
  WriteFile(f.temp.Path().string() + "/blocker", "x");
  f.S().places.tempFolder = f.temp.Path().string() + "/blocker/";
  lvMessSelectItem(f.S(), 0, true);
  EXPECT_EQ(f.ui.beeps, 1);
  EXPECT_EQ(f.ui.messageViews.back(), "about:blank");
  EXPECT_TRUE(f.ui.messageBoxes.empty());
  EXPECT_EQ(f.S().qdbm.ReadValue("M2"), "r");
}

TEST_F(MessageView, DeleteNeedsASelectionAndHidesTheMessageForGood) {
  // Nothing selected: the button and the Delete key do nothing.
  btDelMessageClick(f.S());
  lvMessKeyUp(f.S(), NavKey::Delete, false);
  EXPECT_TRUE(f.ui.removedMessageRows.empty());
  EXPECT_EQ(f.S().qdbm.ReadValue("M2"), "");

  lvMessSelectItem(f.S(), 0, true);
  lvMessKeyUp(f.S(), NavKey::Delete, false);
  EXPECT_EQ(f.ui.removedMessageRows, std::vector<std::size_t>{0});
  EXPECT_EQ(f.S().qdbm.ReadValue("M2"), "d");
  EXPECT_EQ(f.ui.messageViews.back(), "about:blank");
  EXPECT_EQ(f.ui.ButtonState(Button::DelMessage), false);
  EXPECT_EQ(f.ui.ButtonState(Button::MoreInfo), false);
  ASSERT_EQ(f.S().messageRows.size(), 1u);
  EXPECT_EQ(f.S().messageRows[0].identifier, "M1");
  // A second Delete has no selection any more.
  btDelMessageClick(f.S());
  EXPECT_EQ(f.ui.removedMessageRows.size(), 1u);

  // Later runs do not list it.
  RefreshMessageList(f.S(), true);
  ASSERT_EQ(f.ui.messageRows.size(), 1u);
  EXPECT_EQ(f.ui.messageRows[0].identifier, "M1");
}

TEST_F(MessageView, MoreInfoOpensTheAddressOnlyWhenThereIsOne) {
  btMoreInfoClick(f.S());  // no selection
  lvMessSelectItem(f.S(), 1, true);
  btMoreInfoClick(f.S());  // empty address
  EXPECT_TRUE(f.started.empty());
  lvMessSelectItem(f.S(), 0, true);
  btMoreInfoClick(f.S());
  EXPECT_EQ(f.started, (std::vector<std::pair<std::string, std::string>>{
                           {"http://www.example.org/m2", ""}}));
}

TEST_F(MessageView, ShiftInsertResetsEveryStateButTheMailNotificationList) {
  ASSERT_TRUE(f.S().pushmail.Add("M2"));
  lvMessSelectItem(f.S(), 0, true);
  lvMessSelectItem(f.S(), 1, true);
  ASSERT_TRUE(std::filesystem::exists(Cached("M2")));
  // Insert alone or Shift with another key does nothing.
  lvMessKeyUp(f.S(), NavKey::Insert, false);
  lvMessKeyUp(f.S(), NavKey::Other, true);
  EXPECT_EQ(f.server.CountRequests("/alerts/messages_DE.dat"), 1);

  lvMessKeyUp(f.S(), NavKey::Insert, true);
  EXPECT_EQ(f.server.CountRequests("/alerts/messages_DE.dat"), 2);
  EXPECT_FALSE(std::filesystem::exists(Cached("M2")));
  EXPECT_EQ(f.S().qdbm.ReadValue("M2"), "");
  ASSERT_EQ(f.ui.messageRows.size(), 2u);
  for (const MessageRow& row : f.ui.messageRows) EXPECT_TRUE(row.bold) << row.identifier;
  EXPECT_EQ(f.ui.messagePage->first, "Herzlich Willkommen ...");
  EXPECT_FALSE(f.S().selectedMessage.has_value());
  EXPECT_EQ(f.ui.ButtonState(Button::DelMessage), false);
  EXPECT_EQ(ReadFile(f.DataDir() + "pushmail.dat"), "M2\r\n");
}

TEST_F(MessageView, ViewNavigatesOnlyToItsOwnPageEverythingElseGoesToTheBrowser) {
  const std::string page = f.Places().tempFolder + "qvnmv.h~";
  EXPECT_FALSE(wbBeforeNavigate2(f.S(), page));
  EXPECT_FALSE(wbBeforeNavigate2(f.S(), "about:blank"));
  EXPECT_TRUE(f.started.empty());
  EXPECT_TRUE(wbBeforeNavigate2(f.S(), "http://www.example.org/info"));
  EXPECT_EQ(f.started, (std::vector<std::pair<std::string, std::string>>{
                           {"http://www.example.org/info", ""}}));
}

TEST_F(MessageView, TextsGoWhenTheWindowCloses) {
  lvMessSelectItem(f.S(), 0, true);
  ASSERT_TRUE(std::filesystem::exists(Cached("M2")));
  DestroyMainWindow(f.S());
  EXPECT_FALSE(std::filesystem::exists(Cached("M2")));
}

}  // namespace
}  // namespace qvn
