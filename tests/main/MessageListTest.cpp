// The message list in both modes: which messages concern this computer and
// user, the rows and their images, the message list copy, the new message
// count and the e-mail notification requests.
#include "main/MessageList.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>

#include "main/SessionFixture.h"
#include "main/Startup.h"
#include "messages/QuickDatabase.h"
#include "support/IniFile.h"
#include "support/crypts.h"

namespace qvn {
namespace {

using test::ReadFile;
using test::SessionFixture;
using test::WriteFile;

constexpr const char* kListPath = "alerts/messages_DE.dat";

std::string Section(const std::string& id, int to, int priority, const std::string& extra = "") {
  return "[" + id + "]\r\nTo=" + std::to_string(to) + "\r\nPriority=" + std::to_string(priority) +
         "\r\nSubject=Betreff " + id + "\r\nURL=http://x/" + id + "\r\n" + extra;
}

class MessageList : public ::testing::Test {
 protected:
  void Start(RunMode mode) {
    f.products = {"{11111111-2222-3333-4444-555555555555}"};
    ASSERT_EQ(RunMainWindowSetup(f.S(), mode), SetupOutcome::HandOver);
  }
  std::vector<std::string> Identifiers() const {
    std::vector<std::string> ids;
    for (const auto& row : f.ui.messageRows) ids.push_back(row.identifier);
    return ids;
  }
  std::vector<std::string> CopySections() { return IniFile::Load(f.S().messageListCopy).SectionNames(); }

  SessionFixture f;
};

TEST_F(MessageList, RowsStandInReverseFileOrderWithTheirImages) {
  Start(RunMode::Interactive);
  f.server.Put(kListPath, Section("A", 0, 0, "Date=40544\r\n") + Section("B", 0, 0) +
                              Section("C", 0, 0, "Date=notanumber\r\n") + Section("H", 0, 1) +
                              Section("R", 0, 0) + Section("D", 0, 0) + Section("N", 0, 2));
  ASSERT_GE(f.S().qdbm.WriteValue("R", "r"), 0);
  ASSERT_GE(f.S().qdbm.WriteValue("d", "d"), 0);  // keys compare without regard to case
  RefreshMessages(f.S(), true);

  ASSERT_TRUE(f.ui.messagePage.has_value());
  EXPECT_EQ(f.ui.messagePage->first, "Herzlich Willkommen ...");
  EXPECT_EQ(f.ui.messagePage->second, std::string(kWelcomeText));
  EXPECT_EQ(Identifiers(), (std::vector<std::string>{"N", "R", "H", "C", "B", "A"}));
  const auto& rows = f.ui.messageRows;
  EXPECT_EQ(rows[0].imageIndex, 0);  // priority 2 is normal
  EXPECT_EQ(rows[1].imageIndex, 4);
  EXPECT_FALSE(rows[1].bold);
  EXPECT_EQ(rows[2].imageIndex, 1);
  for (std::size_t i : {0u, 2u, 3u, 4u, 5u}) EXPECT_TRUE(rows[i].bold) << i;
  EXPECT_EQ(rows[5].dateText, "01.01.2011");
  EXPECT_EQ(rows[4].dateText, "30.12.1899");
  EXPECT_EQ(rows[3].dateText, "30.12.1899");
  EXPECT_EQ(rows[5].subject, "Betreff A");
  EXPECT_EQ(rows[5].url, "http://x/A");
  EXPECT_EQ(f.S().messageRows, rows);
  // The deleted message is gone from the copy too.
  EXPECT_EQ(CopySections(), (std::vector<std::string>{"A", "B", "C", "H", "R", "N"}));
  EXPECT_TRUE(f.S().messagesFetched);
  EXPECT_EQ(f.S().newMessageCount, 0);
}

TEST_F(MessageList, KeysThatAreNotWholeNumbersCountAsZero) {
  Start(RunMode::Interactive);
  // This computer lacks the particular product and is not the designated one.
  struct Case {
    const char* id;
    const char* to;
    const char* priority;
    const char* date;
    int image;
    const char* dateText;
  };
  const Case cases[] = {
      {"to1x", "1x", "0", "40544", 0, "01.01.2011"},      // not audience 1: everyone
      {"to2blank", "2 x", "0", "40544", 0, "01.01.2011"},  // not audience 2: everyone
      {"toPlus", "+0", "+1", "+40544", 1, "01.01.2011"},  // a sign belongs to the number
      {"prio1st", "0", "1st", "40544x", 0, "30.12.1899"},
      {"prio3abc", "0", "3abc", "4294967296", 0, "30.12.1899"},  // not restricted; date out of range
      {"prioHex", "0", "0x1", "", 0, "30.12.1899"},
      {"day1", "0", "0", "1", 0, "31.12.1899"},
      {"dayMinus1", "0", "0", "-1", 0, "29.12.1899"},
  };
  std::string list;
  std::vector<std::string> expectedIds;
  for (const Case& c : cases) {
    list += std::string("[") + c.id + "]\r\nTo=" + c.to + "\r\nPriority=" + c.priority + "\r\nDate=" + c.date +
            "\r\n";
    expectedIds.insert(expectedIds.begin(), c.id);
  }
  // Still dropped: a whole-number audience 2 and a whole-number priority 3.
  list += "[to2]\r\nTo=2\r\n[prio3]\r\nPriority=3\r\n";
  f.server.Put(kListPath, list);

  RefreshMessages(f.S(), true);

  ASSERT_EQ(Identifiers(), expectedIds);
  for (const Case& c : cases) {
    const auto row = std::find_if(f.ui.messageRows.begin(), f.ui.messageRows.end(),
                                  [&](const MessageRow& r) { return r.identifier == c.id; });
    EXPECT_EQ(row->imageIndex, c.image) << c.id;
    EXPECT_EQ(row->dateText, c.dateText) << c.id;
  }
}

TEST_F(MessageList, AudienceAndRestrictedMessagesDependOnThisComputer) {
  const std::string particular = Unscramble(kFilterProductConstant);
  ASSERT_EQ(particular.size(), 38u);
  const std::string list = Section("all", 0, 0) + Section("product", 1, 0) + Section("two", 2, 0) +
                           Section("minus", -1, 0) + Section("restricted", 0, 3);
  struct Case {
    bool hasProduct, designated;
    std::vector<std::string> rows;
  };
  for (const Case& c : {Case{false, false, {"all"}},
                        Case{true, false, {"product", "all"}},
                        Case{false, true, {"restricted", "all"}}}) {
    SessionFixture g;
    g.products = {"{11111111-2222-3333-4444-555555555555}"};
    if (c.hasProduct) g.products.push_back(particular);
    g.volumeSerial = c.designated ? kDesignatedVolumeSerial : 1;
    ASSERT_EQ(RunMainWindowSetup(g.S(), RunMode::Interactive), SetupOutcome::HandOver);
    g.server.Put(kListPath, list);
    RefreshMessages(g.S(), true);
    std::vector<std::string> ids;
    for (const auto& row : g.ui.messageRows) ids.push_back(row.identifier);
    EXPECT_EQ(ids, c.rows);
    if (c.designated) {
      EXPECT_EQ(g.ui.messageRows[0].imageIndex, 3);
    }
  }
}

TEST_F(MessageList, BackgroundCountsNewMessagesByNotifyLevel) {
  Start(RunMode::Background);
  f.server.Put(kListPath, Section("p0", 0, 0) + Section("p1", 0, 1) + Section("p2", 0, 2) +
                              Section("read", 0, 1) + Section("gone", 0, 1));
  ASSERT_GE(f.S().qdbm.WriteValue("read", "r"), 0);
  ASSERT_GE(f.S().qdbm.WriteValue("gone", "d"), 0);
  f.S().settings.notifyLevel = 0;
  RefreshMessages(f.S(), true);
  EXPECT_EQ(f.S().newMessageCount, 1);
  EXPECT_EQ(CopySections(), (std::vector<std::string>{"p1"}));

  f.S().settings.notifyLevel = 1;
  f.server.Put(kListPath, Section("p0", 0, 0) + Section("p1", 0, 1) + Section("p2", 0, 2) +
                              Section("read", 0, 1));
  RefreshMessages(f.S(), true);
  EXPECT_EQ(f.S().newMessageCount, 3);
  EXPECT_TRUE(f.ui.messageRows.empty());
  EXPECT_FALSE(f.ui.messagePage.has_value());
}

TEST_F(MessageList, MailNotificationAsksOncePerMessageAndLeavesTheCountAtZero) {
  Start(RunMode::Background);
  WriteFile(f.DataDir() + "pushmail.dat", "m2\r\n");
  f.Rebuild();
  f.products = {"{11111111-2222-3333-4444-555555555555}"};
  ASSERT_EQ(RunMainWindowSetup(f.S(), RunMode::Background), SetupOutcome::HandOver);
  f.S().settings.notifyType = 1;
  f.S().settings.notifyMail = "anna+test@example.de";
  f.server.Put(kListPath, Section("M3", 0, 1) + Section("m2", 0, 1) + Section("M1", 0, 1));
  f.server.Put("alerts/mailnotify.php", "ok");

  RefreshMessages(f.S(), true);

  EXPECT_EQ(f.S().newMessageCount, 0);
  std::vector<std::string> mails;
  for (const auto& r : f.server.Requests()) {
    if (r.rfind("/alerts/mailnotify.php", 0) == 0) mails.push_back(r);
  }
  EXPECT_EQ(mails, (std::vector<std::string>{"/alerts/mailnotify.php?to=anna%2Btest@example.de&sm=M3",
                                             "/alerts/mailnotify.php?to=anna%2Btest@example.de&sm=M1"}));
  EXPECT_EQ(ReadFile(f.DataDir() + "pushmail.dat"), "M1\r\nm2\r\nM3\r\n");
}

TEST_F(MessageList, ListIsDownloadedOnceAndAnOlderCopyStandsInForAFailedFetch) {
  Start(RunMode::Interactive);
  f.S().places.serverUrl = "http://127.0.0.1:1/";
  RefreshMessages(f.S(), !f.S().messagesFetched);
  EXPECT_FALSE(f.S().messagesFetched);
  EXPECT_TRUE(f.ui.messageRows.empty());
  EXPECT_TRUE(f.ui.messagePage.has_value());

  f.S().places.serverUrl = f.server.BaseUrl();
  f.server.Put(kListPath, Section("A", 0, 0));
  RefreshMessages(f.S(), !f.S().messagesFetched);
  RefreshMessages(f.S(), !f.S().messagesFetched);
  EXPECT_EQ(f.server.CountRequests("/alerts/messages_DE.dat"), 1);
  EXPECT_EQ(Identifiers(), (std::vector<std::string>{"A"}));

  // A later run whose download fails uses the copy left behind.
  f.S().messagesFetched = false;
  f.S().places.serverUrl = "http://127.0.0.1:1/";
  RefreshMessages(f.S(), true);
  EXPECT_TRUE(f.S().messagesFetched);
  EXPECT_EQ(Identifiers(), (std::vector<std::string>{"A"}));
}

// Counts the times a file in the folder is replaced by a rename (the way
// every rewrite of the message list copy ends), from now on.
class RenameCounter {
 public:
  explicit RenameCounter(const std::string& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    // The kernel merges an event into an equal one queued right before it;
    // the creation of each temporary file keeps the renames apart.
    if (fd_ >= 0) ::inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO | IN_CREATE);
  }
  ~RenameCounter() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Ok() const { return fd_ >= 0; }
  // Renames onto this name since the last call.
  int Take(const std::string& name) {
    int n = 0;
    alignas(inotify_event) char buffer[64 * 1024];
    ssize_t got;
    while ((got = ::read(fd_, buffer, sizeof buffer)) > 0) {
      for (char* p = buffer; p < buffer + got;) {
        const auto* e = reinterpret_cast<const inotify_event*>(p);
        if ((e->mask & IN_MOVED_TO) != 0 && e->len > 0 && name == e->name) ++n;
        p += sizeof(inotify_event) + e->len;
      }
    }
    return n;
  }

 private:
  int fd_;
};

TEST_F(MessageList, DroppedSectionsLeaveTheCopyInOneRewrite) {
  Start(RunMode::Interactive);
  // 3,000 messages, of which all but every tenth are dropped: for nobody
  // ("To" 2), deleted, or restricted to another computer.
  std::string list;
  std::vector<std::string> kept;
  for (int i = 0; i < 3000; ++i) {
    const std::string id = "M" + std::to_string(i);
    if (i % 10 == 0) {
      list += Section(id, 0, 0, "Date=40544\r\n");
      kept.push_back(id);
    } else {
      list += Section(id, i == 1 || i % 10 == 3 ? 0 : 2, i % 10 == 3 ? 3 : 0);
    }
  }
  ASSERT_GE(f.S().qdbm.WriteValue("M1", "d"), 0);
  f.server.Put(kListPath, list);
  RenameCounter renames(f.Places().tempFolder);
  ASSERT_TRUE(renames.Ok());

  RefreshMessages(f.S(), true);

  // One rename brings the download, one more the copy without the dropped sections.
  EXPECT_EQ(renames.Take("qvnm.dat"), 2);
  EXPECT_EQ(CopySections(), kept);
  std::string keptText;
  for (const std::string& id : kept) keptText += Section(id, 0, 0, "Date=40544\r\n");
  EXPECT_TRUE(ReadFile(f.S().messageListCopy) == keptText) << "the kept sections, byte for byte";
  std::reverse(kept.begin(), kept.end());
  EXPECT_EQ(Identifiers(), kept);
  EXPECT_EQ(f.ui.messageRows.back().subject, "Betreff M0");

  // Nothing dropped: the copy is not rewritten at all.
  RefreshMessages(f.S(), false);
  EXPECT_EQ(renames.Take("qvnm.dat"), 0);
  EXPECT_EQ(Identifiers(), kept);
}

TEST_F(MessageList, IdentifiersLeadingOutsideAFolderAreSkipped) {
  Start(RunMode::Background);
  f.S().settings.notifyLevel = 1;
  f.S().settings.notifyType = 1;
  f.S().settings.notifyMail = "anna@example.de";
  f.server.Put(kListPath, Section("../../etc/x", 0, 1) + Section("a\\b", 0, 1) + Section("ok", 0, 1));
  RefreshMessages(f.S(), true);
  EXPECT_EQ(f.server.CountRequests("/alerts/mailnotify.php"), 1);
  EXPECT_EQ(CopySections(), (std::vector<std::string>{"ok"}));
}

TEST_F(MessageList, DamagedInputNeverLosesWhatIsRecorded) {
  Start(RunMode::Interactive);
  // A record store whose files do not pair up stays closed: every message is new.
  f.S().qdbm.Close();
  WriteFile(f.DataDir() + "qvnm.key", "A\r\nB\r\nC\r\n");
  WriteFile(f.DataDir() + "qvnm.dat", "r\r\nd\r\n");
  EXPECT_FALSE(f.S().qdbm.Open());
  std::string binary(200000, '\0');
  for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>((i * 2654435761u) >> 13);
  for (const std::string& body :
       {binary, std::string("[A]\r\n[B]\r\n[C]\r\n"), std::string(2u << 20, 'x'),
        Section("A", 0, 0, "Date=2147483647\r\n") + Section("B", 0, 0, "Date=-2147483648\r\n")}) {
    f.server.Put(kListPath, body);
    RefreshMessages(f.S(), true);
    for (const auto& row : f.ui.messageRows) {
      EXPECT_EQ(row.imageIndex, 0);
      if (row.identifier == "A" || row.identifier == "B") {
        EXPECT_EQ(row.dateText, "30.12.1899");
      }
    }
  }
  EXPECT_EQ(ReadFile(f.DataDir() + "qvnm.key"), "A\r\nB\r\nC\r\n");
  EXPECT_EQ(ReadFile(f.DataDir() + "qvnm.dat"), "r\r\nd\r\n");
}

}  // namespace
}  // namespace qvn
