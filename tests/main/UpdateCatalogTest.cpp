// The update catalog against an in-process update server: which updates are
// offered, their rows, the cache of update.ini, the counters and the failures.
#include "main/UpdateCatalog.h"

#include "main/History.h"
#include "main/InstallationFingerprint.h"
#include "main/UpdateFixture.h"
#include "support/FileUtil.h"

namespace qvn::test {
namespace {

class UpdateCatalogTest : public UpdateFixture {
 protected:
  // Product 1 with a program file and its update AAAA0001 published.
  fs::path PrepareProduct1() {
    fs::path folder = AddProduct(kApp1, "prod1");
    WriteAll(folder / "alpha.dll", "alpha v1");
    WriteAll(folder / "alpha.exe", "main program");
    WriteAll(folder / "readme.txt", "text");
    PublishLayout(kApp1, "AAAA0001");
    PublishIni(kApp1, "AAAA0001",
               "[Info]\nTitle=Alpha Buchhaltung\nDate=07EA0C06\nDescription_DE=Neue Formulare\n"
               "Link_DE=http://example.invalid/a\nSizeTotal=1536\n");
    return folder;
  }
};

TEST_F(UpdateCatalogTest, ListsAnAvailableUpdateWithItsTexts) {
  PrepareProduct1();
  RefreshUpdateCatalog(*session);

  ASSERT_EQ(session->updates.size(), 1u);
  EXPECT_EQ(session->updates[0],
            (UpdateEntry{true, "KALVORN® Alpha Buchhaltung", "06.12.2026", kApp1, "AAAA0001",
                         "Neue Formulare", "http://example.invalid/a", "1,50 KB"}));
  EXPECT_EQ(ui.updateRows, session->updates);
  EXPECT_EQ(session->updateCount, 1);
  EXPECT_EQ(ui.CounterValue(Counter::NewUpdates), 1);
  EXPECT_EQ(ui.CounterValue(Counter::SelectedUpdates), 1);
  EXPECT_EQ(ui.ButtonState(Button::Install), true);
  EXPECT_EQ(ui.CounterValue(Counter::InstalledUpdates), 0);  // history rebuilt
  EXPECT_TRUE(ui.messageBoxes.empty());
  EXPECT_FALSE(ui.waitCursor);
  EXPECT_TRUE(fs::exists(CacheFolder(kApp1, "AAAA0001") / "update.ini"));
  EXPECT_EQ(CountRequests("/1A2B3C4D-0000-4000-8000-000000000001/layout.dat"), 1);
}

// What the registry records about the product decides whether the server's
// current update is offered.
struct OfferCase {
  const char* name;
  const char* recordedUpdateId;  // nullptr: never updated
  enum { NoLayoutId, CurrentLayoutId, StaleLayoutId } layoutId;
  const char* layoutBody;
  bool offered;
};

class UpdateOfferTest : public UpdateCatalogTest, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(UpdateOfferTest, OffersWhatIsNotInstalled) {
  const OfferCase& c = GetParam();
  fs::path folder = PrepareProduct1();
  PublishLayout(kApp1, c.layoutBody);
  if (c.recordedUpdateId) {
    ASSERT_TRUE(core->WriteString(kApp1, setting::kUpdateID, c.recordedUpdateId));
  }
  if (c.layoutId != OfferCase::NoLayoutId) {
    ASSERT_TRUE(core->WriteString(kApp1, setting::kLayoutID, InstallationFingerprint(folder)));
  }
  if (c.layoutId == OfferCase::StaleLayoutId) WriteAll(folder / "alpha.dll", "alpha v2, replaced");

  RefreshUpdateCatalog(*session);
  EXPECT_EQ(session->updateCount, c.offered ? 1 : 0);
  EXPECT_EQ(session->updates.size(), c.offered ? 1u : 0u);
  EXPECT_EQ(ui.CounterValue(Counter::NewUpdates), c.offered ? 1 : 0);
  EXPECT_EQ(ui.ButtonState(Button::Install), c.offered);
  EXPECT_TRUE(ui.messageBoxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Records, UpdateOfferTest,
    ::testing::Values(
        OfferCase{"NeverUpdated", nullptr, OfferCase::NoLayoutId, "AAAA0001", true},
        OfferCase{"OlderUpdateInstalled", "AAAA0000", OfferCase::NoLayoutId, "AAAA0001", true},
        OfferCase{"InstalledNoFingerprint", "AAAA0001", OfferCase::NoLayoutId, "AAAA0001", false},
        OfferCase{"InstalledUnchanged", "AAAA0001", OfferCase::CurrentLayoutId, "AAAA0001", false},
        OfferCase{"InstalledThenDllReplaced", "AAAA0001", OfferCase::StaleLayoutId, "AAAA0001", true},
        OfferCase{"CaseDiffers", "aaaa0001", OfferCase::NoLayoutId, "AAAA0001", true},
        OfferCase{"NineBytes", nullptr, OfferCase::NoLayoutId, "AAAA0001\n", false},
        OfferCase{"Empty", nullptr, OfferCase::NoLayoutId, "", false},
        OfferCase{"LeadsOutOfCache", nullptr, OfferCase::NoLayoutId, "../../x1", false},
        OfferCase{"Separator", nullptr, OfferCase::NoLayoutId, "AAAA/001", false},
        OfferCase{"ControlBytes", nullptr, OfferCase::NoLayoutId, "AAAA\x01\x02\x03\x04", false},
        // Not hexadecimal, but a usable name: the server's current update.
        OfferCase{"NotHex", nullptr, OfferCase::NoLayoutId, "ZZZZ-zz!", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdateCatalogTest, MissingLayoutFileMeansNoUpdate) {
  AddProduct(kApp1, "prod1");  // the server answers layout.dat with an error page
  RefreshUpdateCatalog(*session);
  EXPECT_EQ(session->updateCount, 0);
  EXPECT_TRUE(ui.messageBoxes.empty());
  EXPECT_EQ(ui.CounterValue(Counter::SelectedUpdates), 0);
}

// A cancel request left over from a cancelled installation belongs to that
// run: the next refresh lists the updates all the same.
TEST_F(UpdateCatalogTest, ACancelLeftFromAnEarlierRunEmptiesNoList) {
  PrepareProduct1();
  ui.cancel = true;
  RefreshUpdateCatalog(*session);
  EXPECT_EQ(session->updates.size(), 1u);
  EXPECT_EQ(ui.CounterValue(Counter::NewUpdates), 1);
}

TEST_F(UpdateCatalogTest, CachedDescriptionIsUsedAgain) {
  PrepareProduct1();
  RefreshUpdateCatalog(*session);
  PublishIni(kApp1, "AAAA0001", "[Info]\nTitle=Changed on the server\n");
  RefreshUpdateCatalog(*session);
  ASSERT_EQ(session->updates.size(), 1u);
  EXPECT_EQ(session->updates[0].title, "KALVORN® Alpha Buchhaltung");
  EXPECT_EQ(CountRequests("_update.ini"), 1);
  EXPECT_EQ(CountRequests("layout.dat"), 2);
}

// The description of an available update does not arrive in the cache: the
// transfer breaks off, or it cannot be stored there.
class FailedDescriptionTest : public UpdateCatalogTest,
                              public ::testing::WithParamInterface<std::string> {};

TEST_P(FailedDescriptionTest, StopsTheLoopWithAMessage) {
  PrepareProduct1();
  AddProduct(kApp2, "prod2");
  PublishLayout(kApp2, "BBBB0001");
  if (GetParam() == "TransferBroken") {
    brokenPaths.insert("/1A2B3C4D-0000-4000-8000-000000000001/AAAA0001_update.ini");
  } else {  // a file stands where the product's cache folder belongs
    WriteAll(fs::path(session->cacheDir) / kApp1, "in the way");
  }
  RefreshUpdateCatalog(*session);

  EXPECT_EQ(session->updateCount, 1);  // counted before the fetch failed
  EXPECT_TRUE(session->updates.empty());
  // Later products are not looked at: whatever was fetched for them ahead is dropped.
  EXPECT_FALSE(fs::exists(fs::path(session->cacheDir) / kApp2));
  ASSERT_EQ(ui.messageBoxes.size(), 1u);
  EXPECT_EQ(ui.messageBoxes[0],
            "Beim Kontaktieren des Update-Servers ist ein Fehler aufgetreten. Bitte wiederholen Sie "
            "den Vorgang später.");
  EXPECT_EQ(ui.CounterValue(Counter::NewUpdates), 1);
  EXPECT_EQ(ui.CounterValue(Counter::SelectedUpdates), 1);
  EXPECT_EQ(ui.ButtonState(Button::Install), false);
}

INSTANTIATE_TEST_SUITE_P(Fetches, FailedDescriptionTest,
                         ::testing::Values("TransferBroken", "CacheNotWritable"),
                         [](const auto& info) { return info.param; });

// Descriptions that are damaged in one way or another still give a row, and
// the refresh goes on with the next product.
struct BadIniCase {
  const char* name;
  std::string ini;
  const char* title;
  const char* date;
  const char* size;
};

class BadDescriptionTest : public UpdateCatalogTest,
                           public ::testing::WithParamInterface<BadIniCase> {};

TEST_P(BadDescriptionTest, GivesARowAndGoesOn) {
  const BadIniCase& c = GetParam();
  AddProduct(kApp1, "prod1");
  PublishLayout(kApp1, "AAAA0001");
  WriteAll(serverRoot / Folder(kApp1) / "AAAA0001_update.ini", c.ini);
  AddProduct(kApp2, "prod2");
  PublishLayout(kApp2, "BBBB0001");
  PublishIni(kApp2, "BBBB0001", "[Info]\nTitle=Beta\nDate=07EA0101\n");

  RefreshUpdateCatalog(*session);
  ASSERT_EQ(session->updates.size(), 2u);
  EXPECT_EQ(session->updates[0].title, c.title);
  EXPECT_EQ(session->updates[0].releaseDateText, c.date);
  EXPECT_EQ(session->updates[0].sizeText, c.size);
  EXPECT_EQ(session->updates[1].releaseDateText, "01.01.2026");
  EXPECT_TRUE(ui.messageBoxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Descriptions, BadDescriptionTest,
    ::testing::Values(
        BadIniCase{"DateNotHex", "[Info]\r\nTitle=A\r\nDate=2026XY01\r\n", "KALVORN® A",
                   "30.12.1899", "0 Byte"},
        BadIniCase{"DateImpossible", "[Info]\r\nTitle=A\r\nDate=07EA0D20\r\n", "KALVORN® A",
                   "30.12.1899", "0 Byte"},
        BadIniCase{"DateShort", "[Info]\r\nTitle=A\r\nDate=7EA0C06\r\nSizeTotal=5242880\r\n",
                   "KALVORN® A", "30.12.1899", "5,00 MB"},
        BadIniCase{"SectionsWithoutKeys", "[Info]\r\n[BuildLayout]\r\n[Signature]\r\n", "KALVORN® ",
                   "30.12.1899", "0 Byte"},
        BadIniCase{"Binary", std::string("\x00\xff\x01[Info\x00]\x7f\x80", 10) + std::string(4096, '\0'),
                   "KALVORN® ", "30.12.1899", "0 Byte"},
        BadIniCase{"Huge", "[Info]\r\nTitle=A\r\n" + std::string(3 << 20, 'x'), "KALVORN® A",
                   "30.12.1899", "0 Byte"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdateCatalogTest, BackgroundCountsAndListsOnlyWithPreDownload) {
  PrepareProduct1();
  session->backgroundMode = true;
  session->settings.preDownload = false;
  RefreshUpdateCatalog(*session);
  EXPECT_EQ(session->updateCount, 1);
  EXPECT_TRUE(session->updates.empty());
  EXPECT_EQ(CountRequests("_update.ini"), 0);
  EXPECT_FALSE(fs::exists(CacheFolder(kApp1, "AAAA0001")));

  session->settings.preDownload = true;
  RefreshUpdateCatalog(*session);
  EXPECT_EQ(session->updateCount, 1);
  EXPECT_EQ(session->updates.size(), 1u);
  EXPECT_EQ(CountRequests("_update.ini"), 1);
  // Nothing of the window is touched but the counters.
  EXPECT_TRUE(ui.messageBoxes.empty());
  EXPECT_EQ(ui.waitCursorShown, 0);
  EXPECT_TRUE(ui.historyRows.empty());
  EXPECT_EQ(ui.CounterValue(Counter::InstalledUpdates), -1);
  EXPECT_EQ(ui.CounterValue(Counter::NewUpdates), 1);
}

TEST_F(UpdateCatalogTest, CheckMarksDriveTheSelectionCounterAndTheButton) {
  PrepareProduct1();
  AddProduct(kApp2, "prod2");
  PublishLayout(kApp2, "BBBB0001");
  PublishIni(kApp2, "BBBB0001", "[Info]\nTitle=Beta\n");
  RefreshUpdateCatalog(*session);
  ASSERT_EQ(session->updates.size(), 2u);

  SetUpdateChecked(*session, 0, false);
  SetUpdateChecked(*session, 1, false);
  EXPECT_EQ(ui.CounterValue(Counter::SelectedUpdates), 0);
  EXPECT_EQ(ui.ButtonState(Button::Install), false);
  SetUpdateChecked(*session, 1, true);
  EXPECT_EQ(ui.CounterValue(Counter::SelectedUpdates), 1);
  EXPECT_EQ(ui.ButtonState(Button::Install), true);
}

TEST_F(UpdateCatalogTest, DoubleClickOpensTheDetailsOfTheSelectedRow) {
  PrepareProduct1();
  RefreshUpdateCatalog(*session);
  lvUpdatesDblClick(*session, std::nullopt);
  EXPECT_TRUE(ui.details.empty());
  lvUpdatesDblClick(*session, 0);
  ASSERT_EQ(ui.details.size(), 1u);
  EXPECT_EQ(ui.details[0].title, "KALVORN® Alpha Buchhaltung");
  EXPECT_EQ(ui.details[0].updateId, "AAAA0001");
  EXPECT_EQ(ui.details[0].link, "http://example.invalid/a");
  EXPECT_EQ(ui.details[0].description, "Neue Formulare");
  EXPECT_EQ(ui.details[0].sizeLine, "Downloadgröße: 1,50 KB");
}

TEST_F(UpdateCatalogTest, RefreshShowsTheHistory) {
  ASSERT_TRUE(SaveLines({HistoryLine(kApp2, "BBBB0000", "KALVORN® Beta", "01.02.2026")},
                        session->historyFile));
  RefreshUpdateCatalog(*session);
  EXPECT_EQ(ui.historyRows.size(), 1u);
  EXPECT_EQ(ui.CounterValue(Counter::InstalledUpdates), 1);
  EXPECT_EQ(ui.CounterValue(Counter::NewUpdates), 0);
}

}  // namespace
}  // namespace qvn::test
