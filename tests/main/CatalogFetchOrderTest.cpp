// The catalog fetches its files several at a time, and the server answers them
// out of order (earlier products answer later): the outcome must be that of
// taking the steps one product after the other, with one connection as with
// several. Rows and their order, counters, the files left in the cache, the
// message on a failed description (the first failure in product order), and a
// cancel request, whether it comes between two products or while the refresh
// waits for the server.
#include <algorithm>
#include <tuple>

#include "main/UpdateCatalog.h"
#include "main/UpdateFixture.h"

namespace qvn::test {
namespace {

constexpr int kProducts = 8;

std::string App(int n) { return "{1A2B3C4D-0000-4000-8000-00000000000" + std::to_string(n) + "}"; }
std::string UpdateOf(int n) { return "AAAA000" + std::to_string(n); }

enum class Cancel { Never, AfterSecondRow, WhileWaitingForThirdLayout };

struct OrderCase {
  const char* name;
  // One letter per product, in list order: o offered; i its update already
  // installed; n no layout.dat; x offered, but its description breaks off on
  // the way; c offered, its description already cached (and changed since on
  // the server).
  const char* products;
  bool background;  // the background check without PreDownload: counting only
  Cancel cancel;
  // What the steps give, one product after the other:
  const char* rows;          // products listed, in order
  int count;                 // available updates counted
  bool message;              // the server-error message was shown
  const char* cachedFiles;   // products whose update.ini is in the cache afterwards
  const char* emptyFolders;  // products with a cache folder but no update.ini
};

class CatalogFetchOrderTest : public UpdateFixture,
                              public ::testing::WithParamInterface<std::tuple<OrderCase, int>> {
 protected:
  void SetUp() override {
    options.parallelFetches = static_cast<std::size_t>(std::get<1>(GetParam()));
    UpdateFixture::SetUp();
  }

  static std::string IniText(int n, const std::string& title) {
    return "[Info]\nTitle=" + title + "\nDate=07EA0C06\nSizeTotal=" + std::to_string(n * 1000) + "\n";
  }
  // The bytes of an update.ini as published (Windows-1252, CR LF).
  static std::string IniBytes(int n, const std::string& title) {
    std::string crlf;
    for (const char ch : IniText(n, title)) {
      if (ch == '\n') crlf += '\r';
      crlf += ch;
    }
    return Utf8ToCp1252(crlf);
  }
  // The title a product's row and cached file carry.
  static std::string Title(const OrderCase& c, int n) {
    return (c.products[n - 1] == 'c' ? "Gespeichert " : "Produkt ") + std::to_string(n);
  }

  // The products of the case; every answer of product n is held back longer
  // than those of the products after it.
  void Publish(const OrderCase& c) {
    for (int n = 1; n <= kProducts; ++n) {
      const char kind = c.products[n - 1];
      const std::string app = App(n);
      AddProduct(app, "p" + std::to_string(n));
      const std::string folder = "/" + Folder(app) + "/";
      const auto delay = std::chrono::milliseconds((kProducts + 1 - n) * 15);
      answerDelays[folder + "layout.dat"] = delay;
      answerDelays[folder + UpdateOf(n) + "_update.ini"] = delay;
      if (kind == 'n') continue;
      PublishLayout(app, UpdateOf(n));
      PublishIni(app, UpdateOf(n), IniText(n, "Produkt " + std::to_string(n)));  // server's copy
      if (kind == 'i') {
        ASSERT_TRUE(core->WriteString(app, setting::kUpdateID, UpdateOf(n)));
      }
      if (kind == 'x') brokenPaths.insert(folder + UpdateOf(n) + "_update.ini");
      if (kind == 'c') {
        WriteAll(CacheFolder(app, UpdateOf(n)) / "update.ini", IniBytes(n, Title(c, n)));
      }
    }
  }

  void ArrangeCancel(Cancel cancel) {
    if (cancel == Cancel::AfterSecondRow) {
      ui.onRows = [this](const std::vector<UpdateEntry>& rows) {
        if (rows.size() == 2) ui.cancel = true;
      };
    } else if (cancel == Cancel::WhileWaitingForThirdLayout) {
      const std::string third = "/" + Folder(App(3)) + "/layout.dat";
      heldPaths.insert(third);
      // The user cancels once the refresh waits for the held answer (the
      // server has the request and the first two products are listed).
      ui.onPump = [this, third] {
        if (ui.updateRows.size() == 2 && CountRequests(third) == 1) ui.cancel = true;
      };
    }
  }

  // Every file and folder below the cache, relative, folders ending in "/".
  std::vector<std::string> CacheEntries() const {
    std::vector<std::string> entries;
    const fs::path cache = session->cacheDir;
    for (const auto& entry : fs::recursive_directory_iterator(cache)) {
      std::string name = fs::relative(entry.path(), cache).string();
      if (entry.is_directory()) name += "/";
      entries.push_back(name);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
  }

  static std::vector<std::string> ExpectedEntries(const OrderCase& c) {
    std::vector<std::string> entries;
    for (const char* digits : {c.cachedFiles, c.emptyFolders}) {
      for (const char* d = digits; *d != '\0'; ++d) {
        const int n = *d - '0';
        entries.push_back(App(n) + "/");
        entries.push_back(App(n) + "/" + UpdateOf(n) + "/");
        if (digits == c.cachedFiles) entries.push_back(App(n) + "/" + UpdateOf(n) + "/update.ini");
      }
    }
    std::sort(entries.begin(), entries.end());
    return entries;
  }
};

TEST_P(CatalogFetchOrderTest, GivesWhatTheStepsOneAfterTheOtherGive) {
  const OrderCase& c = std::get<0>(GetParam());
  Publish(c);
  ArrangeCancel(c.cancel);
  session->backgroundMode = c.background;
  session->settings.preDownload = !c.background;

  RefreshUpdateCatalog(*session);

  std::vector<std::string> listed;
  for (const UpdateEntry& row : session->updates) listed.push_back(row.applicationId);
  std::vector<std::string> expected;
  for (const char* d = c.rows; *d != '\0'; ++d) expected.push_back(App(*d - '0'));
  EXPECT_EQ(listed, expected);
  for (const UpdateEntry& row : session->updates) {
    const int n = row.applicationId[row.applicationId.size() - 2] - '0';
    EXPECT_EQ(row.title, "KALVORN® " + Title(c, n));
    EXPECT_EQ(row.updateId, UpdateOf(n));
  }
  EXPECT_EQ(session->updateCount, c.count);
  EXPECT_EQ(ui.CounterValue(Counter::NewUpdates), c.count);
  EXPECT_EQ(ui.CounterValue(Counter::SelectedUpdates), c.count);
  EXPECT_EQ(CacheEntries(), ExpectedEntries(c));
  for (const char* d = c.cachedFiles; *d != '\0'; ++d) {
    const int n = *d - '0';
    EXPECT_EQ(ReadAll(CacheFolder(App(n), UpdateOf(n)) / "update.ini"), IniBytes(n, Title(c, n)));
  }
  if (c.background) {
    EXPECT_TRUE(ui.messageBoxes.empty());
  } else {
    EXPECT_EQ(ui.updateRows, session->updates);
    EXPECT_EQ(ui.ButtonState(Button::Install), !session->updates.empty());
    EXPECT_FALSE(ui.waitCursor);
    ASSERT_EQ(ui.messageBoxes.size(), c.message ? 1u : 0u);
    if (c.message) {
      EXPECT_EQ(ui.messageBoxes[0],
                "Beim Kontaktieren des Update-Servers ist ein Fehler aufgetreten. Bitte wiederholen "
                "Sie den Vorgang später.");
    }
    EXPECT_GT(ui.pumps, 0);  // the window worked while the refresh waited
  }
}

INSTANTIATE_TEST_SUITE_P(
    OutOfOrderAnswers, CatalogFetchOrderTest,
    ::testing::Combine(
        ::testing::Values(
            OrderCase{"Mixed", "oinocioo", false, Cancel::Never, "14578", 5, false, "14578", ""},
            OrderCase{"FirstFailureInListOrderWins", "oixoxooo", false, Cancel::Never, "1", 2, true,
                      "1", "3"},
            OrderCase{"BackgroundCountsOnly", "oinocioo", true, Cancel::Never, "", 5, false, "5", ""},
            OrderCase{"CancelBetweenProducts", "oooooooo", false, Cancel::AfterSecondRow, "12", 2,
                      false, "12", ""},
            OrderCase{"CancelWhileWaiting", "oooooooo", false, Cancel::WhileWaitingForThirdLayout,
                      "12", 2, false, "12", ""}),
        ::testing::Values(1, 6)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::to_string(std::get<1>(info.param)) +
             "Connections";
    });

}  // namespace
}  // namespace qvn::test
