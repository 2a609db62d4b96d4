// The main window's page switch and navigation as core decisions: what each
// page loads, the sounds, the one visible page, the back button and its keys,
// and that nothing starts inside a running switch or installation.
#include "main/Navigation.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "main/InteractiveStart.h"
#include "main/SessionFixture.h"
#include "main/Startup.h"
#include "main/UpdateDownload.h"
#include "support/Foundation.h"

namespace qvn {
namespace {

using test::SessionFixture;

constexpr const char* kProduct = "{11111111-2222-3333-4444-555555555555}";

class Navigation : public ::testing::Test {
 protected:
  void Start(bool withProducts = true) {
    if (withProducts) f.products = {kProduct};
    ASSERT_EQ(RunMainWindowSetup(f.S(), RunMode::Interactive), SetupOutcome::HandOver);
    RunInteractiveSetup(f.S());
  }
  int VisiblePages() const {
    return static_cast<int>(std::count(f.ui.pageVisible.begin(), f.ui.pageVisible.end(), true));
  }
  SessionFixture f;
};

TEST_F(Navigation, FirstSwitchIsSilentEveryLaterOneSelects) {
  Start();
  EXPECT_EQ(f.ui.pages, std::vector<int>{kPageStart});
  EXPECT_TRUE(f.ui.sounds.empty());
  EXPECT_EQ(f.ui.exclamationBeeps, 0);
  EXPECT_EQ(f.S().currentPage, kPageStart);

  btUpdatesClick(f.S(), kPageOptions);
  BackButtonClick(f.S());
  EXPECT_EQ(f.ui.sounds, (std::vector<std::string>{"WAVE_SELECT", "WAVE_SELECT"}));
  EXPECT_EQ(f.ui.exclamationBeeps, 0);
}

TEST_F(Navigation, WithoutProductsEverySwitchBeeps) {
  Start(false);
  EXPECT_EQ(f.ui.welcomeTexts, std::vector<std::string>{std::string(kNoProductsText)});
  EXPECT_EQ(f.ui.exclamationBeeps, 1);
  btUpdatesClick(f.S(), kPageMessages);
  EXPECT_EQ(f.ui.exclamationBeeps, 2);
  // Without products nothing is asked of the server, not even the message list.
  BackButtonClick(f.S());
  EXPECT_EQ(f.ui.exclamationBeeps, 3);
}

// What each page loads, and the back button's caption on the way there.
struct PageCase {
  int tag;
  const char* caption;
  int listRequests;      // message list downloads
  int layoutRequests;    // catalog fetches
  bool optionsFilled;
  bool linksShown;
};

class PageLoad : public Navigation, public ::testing::WithParamInterface<PageCase> {};

TEST_P(PageLoad, LoadsItsContentAndShowsOnePage) {
  const PageCase& c = GetParam();
  Start();
  f.server.Put("alerts/messages_DE.dat", "[M1]\r\nTo=0\r\nSubject=Eins\r\n");
  btUpdatesClick(f.S(), c.tag);

  EXPECT_EQ(f.ui.backButtons, std::vector<std::string>{c.caption});
  EXPECT_EQ(f.server.CountRequests("/alerts/messages_DE.dat"), c.listRequests);
  EXPECT_EQ(f.server.CountRequests("/11111111-2222-3333-4444-555555555555/layout.dat"),
            c.layoutRequests);
  EXPECT_EQ(f.ui.optionsShown.size(), c.optionsFilled ? 1u : 0u);
  // The links are hidden first, and faded in only for the options page.
  const std::vector<bool> links = c.linksShown ? std::vector<bool>{false, true} : std::vector<bool>{false};
  EXPECT_EQ(f.ui.optionLinks, links);
  EXPECT_EQ(VisiblePages(), 1);
  EXPECT_TRUE(f.ui.pageVisible[static_cast<std::size_t>(c.tag)]);
  EXPECT_EQ(f.S().currentPage, c.tag);
  EXPECT_FALSE(f.ui.waitCursor);
}

INSTANTIATE_TEST_SUITE_P(Pages, PageLoad,
                         ::testing::Values(PageCase{kPageUpdates, "Produktupdates", 0, 1, false, false},
                                           PageCase{kPageMessages, "Benachrichtigungen", 1, 0, false, false},
                                           PageCase{kPageOptions, "Optionen", 0, 0, true, true}));

TEST(BackCaption, OtherTagsGiveAnEmptyCaption) {
  for (int tag : {0, 4, -1, 7}) EXPECT_EQ(BackCaption(tag), "") << tag;
}

TEST_F(Navigation, MessageListIsDownloadedOncePerRun) {
  Start();
  f.server.Put("alerts/messages_DE.dat", "[M1]\r\nTo=0\r\nSubject=Eins\r\n");
  btUpdatesClick(f.S(), kPageMessages);
  BackButtonClick(f.S());
  btUpdatesClick(f.S(), kPageMessages);
  EXPECT_EQ(f.server.CountRequests("/alerts/messages_DE.dat"), 1);
  EXPECT_EQ(f.ui.messageRows.size(), 1u);
}

TEST_F(Navigation, BackButtonReturnsToTheStartPageAndHides) {
  Start();
  btUpdatesClick(f.S(), kPageOptions);
  ASSERT_TRUE(f.ui.backButtonVisible);
  BackButtonClick(f.S());
  EXPECT_FALSE(f.ui.backButtonVisible);
  EXPECT_FALSE(f.S().backButtonVisible);
  EXPECT_EQ(f.S().currentPage, kPageStart);
  EXPECT_EQ(VisiblePages(), 1);
  EXPECT_TRUE(f.ui.pageVisible[kPageStart]);
}

// Escape and Alt+Left: always consumed; back to the start page only from another page.
struct KeyCase {
  NavKey key;
  bool alt;
  bool onStartPage;
  bool consumed;
  bool wentBack;
};

class NavigationKeys : public Navigation, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(NavigationKeys, GoBackOnlyFromAnotherPage) {
  const KeyCase& c = GetParam();
  Start();
  if (!c.onStartPage) btUpdatesClick(f.S(), kPageOptions);
  const std::size_t switches = f.ui.pages.size();

  EXPECT_EQ(FormKeyDown(f.S(), c.key, c.alt), c.consumed);
  EXPECT_EQ(f.ui.pages.size() > switches, c.wentBack);
  if (c.wentBack) {
    EXPECT_EQ(f.S().currentPage, kPageStart);
    EXPECT_FALSE(f.ui.backButtonVisible);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, NavigationKeys,
    ::testing::Values(KeyCase{NavKey::Escape, false, true, true, false},
                      KeyCase{NavKey::Escape, false, false, true, true},
                      KeyCase{NavKey::Left, true, false, true, true},
                      KeyCase{NavKey::Left, true, true, true, false},
                      KeyCase{NavKey::Left, false, false, false, false},
                      KeyCase{NavKey::Delete, false, false, false, false}));

TEST_F(Navigation, MouseBackButtonActsOnlyWhileTheBackButtonShows) {
  Start();
  BrowserBackCommand(f.S());
  EXPECT_EQ(f.ui.pages.size(), 1u);  // only the first switch

  btUpdatesClick(f.S(), kPageMessages);
  BrowserBackCommand(f.S());
  EXPECT_EQ(f.ui.pages.back(), kPageStart);
  EXPECT_FALSE(f.ui.backButtonVisible);

  // After saving options the start page shows with the back button still up:
  // the mouse's back button then only hides it again.
  btUpdatesClick(f.S(), kPageOptions);
  ShowPage(f.S(), kPageStart);
  ASSERT_TRUE(f.ui.backButtonVisible);
  BrowserBackCommand(f.S());
  EXPECT_FALSE(f.ui.backButtonVisible);
  EXPECT_EQ(f.S().currentPage, kPageStart);
}

TEST_F(Navigation, NoSwitchStartsInsideARunningOne) {
  Start();
  f.server.Put("alerts/messages_DE.dat", "[M1]\r\nTo=0\r\nSubject=Eins\r\n");
  // Every pump inside the switch, the list download's included, tries every
  // way of navigating.
  f.web.SetPumpHook([this] { f.ui.Pump(); });
  int attempts = 0;
  bool duringFetch = false;
  f.ui.onPump = [&] {
    ++attempts;
    duringFetch = duringFetch || f.ui.waitCursor;
    ShowPage(f.S(), kPageOptions);
    btUpdatesClick(f.S(), kPageUpdates);
    BackButtonClick(f.S());
    (void)FormKeyDown(f.S(), NavKey::Escape, false);
    BrowserBackCommand(f.S());
    InstallSelectedUpdates(f.S());
  };
  btUpdatesClick(f.S(), kPageMessages);
  f.ui.onPump = nullptr;

  EXPECT_GT(attempts, 0);
  EXPECT_TRUE(duringFetch);
  EXPECT_EQ(f.ui.pages, (std::vector<int>{kPageStart, kPageMessages}));
  EXPECT_EQ(f.ui.backButtons, std::vector<std::string>{"Benachrichtigungen"});
  EXPECT_TRUE(f.ui.optionsShown.empty());
  EXPECT_TRUE(f.ui.statuses.empty());  // no installation started
  EXPECT_FALSE(NavigationBusy(f.S()));
  BackButtonClick(f.S());
  EXPECT_EQ(f.ui.pages.back(), kPageStart);
}

TEST_F(Navigation, InstallClickPumpedDuringTheCatalogFetchStartsNothing) {
  Start();
  f.web.SetPumpHook([this] { f.ui.Pump(); });
  int fetchPumps = 0;
  f.ui.onPump = [&] {
    if (f.server.CountRequests("/11111111-2222-3333-4444-555555555555/layout.dat") == 0) return;
    ++fetchPumps;
    InstallSelectedUpdates(f.S());
  };
  btUpdatesClick(f.S(), kPageUpdates);
  f.ui.onPump = nullptr;
  EXPECT_GT(fetchPumps, 0);
  EXPECT_TRUE(f.ui.statuses.empty());
  EXPECT_EQ(f.ui.pages, (std::vector<int>{kPageStart, kPageUpdates}));
  EXPECT_FALSE(f.S().operationRunning);
}

TEST_F(Navigation, NothingNavigatesAwayWhileTheInstallationRuns) {
  Start();
  btUpdatesClick(f.S(), kPageUpdates);
  f.S().operationRunning = true;
  const std::size_t switches = f.ui.pages.size();
  (void)FormKeyDown(f.S(), NavKey::Escape, false);
  BrowserBackCommand(f.S());
  BackButtonClick(f.S());
  btUpdatesClick(f.S(), kPageOptions);
  EXPECT_EQ(f.ui.pages.size(), switches);
  // The operation itself still switches to its progress page and back.
  ShowPage(f.S(), kPageProgress);
  EXPECT_EQ(f.ui.pages.back(), kPageProgress);
}

TEST_F(Navigation, CancelButtonCancelsUntilItReadsOk) {
  Start();
  SetCancelButton(f.S(), "Abbrechen", 0);
  btCancelUpdateClick(f.S());
  EXPECT_TRUE(f.ui.cancel);
  EXPECT_EQ(f.ui.pages.size(), 1u);

  f.ui.cancel = false;
  SetCancelButton(f.S(), "OK", 1);
  ShowPage(f.S(), kPageProgress);
  btCancelUpdateClick(f.S());
  EXPECT_FALSE(f.ui.cancel);
  EXPECT_EQ(f.ui.pages.back(), kPageStart);
  EXPECT_EQ(f.ui.cancelButton, (std::pair<std::string, int>{"OK", 1}));
}

}  // namespace
}  // namespace qvn
