#include "messages/QuickDatabase.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "support/ScratchFolder.h"

namespace qvn {
namespace {

namespace fs = std::filesystem;

const std::string kMissing = "<missing>";

class QuickDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.empty());
    Configure(db_);
  }

  void Configure(TQuickDatabase& db) {
    db.SetDatabaseDir(dir_.string());
    db.SetDatabaseName("qvnm");
    db.SetWaitFunction([this](std::chrono::milliseconds ms) { waits_.push_back(ms); });
  }

  fs::path KeyFile() const { return dir_ / "qvnm.key"; }
  fs::path DatFile() const { return dir_ / "qvnm.dat"; }
  static fs::path Backup(const fs::path& file) { return file.string() + ".~bak"; }

  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return kMissing;
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static void Put(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // Names in the folder, so that stray temporary files show up.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  test::ScratchFolder scratch_;
  fs::path dir_ = scratch_.path();
  TQuickDatabase db_;
  std::vector<std::chrono::milliseconds> waits_;
};

TEST_F(QuickDatabaseTest, FirstWriteCreatesBothFilesLaterWritesKeepBackups) {
  ASSERT_TRUE(db_.Open());
  EXPECT_EQ(db_.Count(), 0u);
  EXPECT_EQ(db_.WriteValue("msg1", "r"), 0);
  EXPECT_EQ(Read(KeyFile()), "msg1\r\n");
  EXPECT_EQ(Read(DatFile()), "r\r\n");
  EXPECT_EQ(Names(), (std::vector<std::string>{"qvnm.dat", "qvnm.key"}));

  EXPECT_EQ(db_.WriteValue("msg2", "d"), 1);
  EXPECT_EQ(db_.WriteValue("msg1", "d"), 0);
  EXPECT_EQ(Read(KeyFile()), "msg1\r\nmsg2\r\n");
  EXPECT_EQ(Read(DatFile()), "d\r\nd\r\n");
  EXPECT_EQ(Read(Backup(KeyFile())), "msg1\r\n");  // the key file was last rewritten by msg2
  EXPECT_EQ(Read(Backup(DatFile())), "r\r\nd\r\n");

  TQuickDatabase again;
  Configure(again);
  ASSERT_TRUE(again.Open());
  EXPECT_EQ(again.ReadValue("msg2"), "d");
  EXPECT_EQ(again.ReadValue("msg3"), "");
}

TEST_F(QuickDatabaseTest, KeysCompareWithoutRegardToCase) {
  ASSERT_TRUE(db_.Open());
  EXPECT_EQ(db_.WriteValue("A", "r"), 0);
  EXPECT_EQ(db_.WriteValue("a", "d"), 0);
  EXPECT_EQ(db_.Count(), 1u);
  EXPECT_EQ(Read(KeyFile()), "A\r\n");
  EXPECT_EQ(Read(DatFile()), "d\r\n");
  EXPECT_EQ(db_.ReadValue("a"), "d");
}

TEST_F(QuickDatabaseTest, FoldsLatinCapitalsInUtf8Keys) {
  db_.SetKeysEncoding(TQDBEncoding::ecUTF8);
  ASSERT_TRUE(db_.Open());
  EXPECT_EQ(db_.WriteValue("\xC3\x84rger", "r"), 0);  // "Ärger"
  EXPECT_EQ(db_.WriteValue("\xC3\xA4RGER", "d"), 0);  // "äRGER"
  EXPECT_EQ(db_.ReadValue("\xC3\xA4rger"), "d");
}

struct Refused {
  const char* name;
  std::string key;
  std::string value;
  TQDBEncoding encoding;
};

class QuickDatabaseRefusedTest : public QuickDatabaseTest,
                                 public ::testing::WithParamInterface<Refused> {};

// A record that would split into two lines or change on the next read is
// refused and leaves both files as they were.
TEST_P(QuickDatabaseRefusedTest, LeavesFilesUnchanged) {
  const Refused& c = GetParam();
  db_.SetKeysEncoding(c.encoding);
  db_.SetDataEncoding(c.encoding);
  ASSERT_TRUE(db_.Open());
  ASSERT_EQ(db_.WriteValue("first", "r"), 0);
  const std::string key = Read(KeyFile()), dat = Read(DatFile());
  EXPECT_EQ(db_.WriteValue(c.key, c.value), -1);
  EXPECT_EQ(db_.Count(), 1u);
  EXPECT_EQ(Read(KeyFile()), key);
  EXPECT_EQ(Read(DatFile()), dat);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuickDatabaseRefusedTest,
    ::testing::Values(Refused{"CrInValue", "k", "r\rx", TQDBEncoding::ecASCII},
                      Refused{"CrInKey", "k\r", "r", TQDBEncoding::ecUTF8},
                      Refused{"LfInValue", "k", "r\n", TQDBEncoding::ecUnicode},
                      Refused{"LfInKey", "a\nb", "r", TQDBEncoding::ecASCII},
                      Refused{"BeyondCodePageInAscii", "k", "\xD0\x96", TQDBEncoding::ecASCII},
                      Refused{"MalformedUtf8InAscii", "k\xC3", "r", TQDBEncoding::ecASCII},
                      Refused{"MalformedUtf8InUtf16", "k\xFF", "r", TQDBEncoding::ecUnicode}),
    [](const auto& info) { return std::string(info.param.name); });

struct EncodingCase {
  const char* name;
  TQDBEncoding encoding;
  std::string key;
  std::string value;
  std::string keyFile;
  std::string datFile;
};

class QuickDatabaseEncodingTest : public QuickDatabaseTest,
                                  public ::testing::WithParamInterface<EncodingCase> {};

TEST_P(QuickDatabaseEncodingTest, WritesMarkAndCrLfLinesAndReadsThemBack) {
  const EncodingCase& c = GetParam();
  db_.SetKeysEncoding(c.encoding);
  db_.SetDataEncoding(c.encoding);
  ASSERT_TRUE(db_.Open());
  ASSERT_EQ(db_.WriteValue(c.key, c.value), 0);
  EXPECT_EQ(Read(KeyFile()), c.keyFile);
  EXPECT_EQ(Read(DatFile()), c.datFile);
  db_.Close();
  ASSERT_TRUE(db_.Open());
  EXPECT_EQ(db_.ReadValue(c.key), c.value);
  db_.ClearAll();
  EXPECT_EQ(Read(KeyFile()).size(), c.encoding == TQDBEncoding::ecASCII ? 0u
                                    : c.encoding == TQDBEncoding::ecUTF8 ? 3u
                                                                         : 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, QuickDatabaseEncodingTest,
    ::testing::Values(
        EncodingCase{"Ascii", TQDBEncoding::ecASCII, "M-17", "r", "M-17\r\n", "r\r\n"},
        EncodingCase{"Utf8", TQDBEncoding::ecUTF8, "Gr\xC3\xBC\xC3\x9F" "e", "\xE2\x82\xAC",
                     "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F" "e\r\n", "\xEF\xBB\xBF\xE2\x82\xAC\r\n"},
        EncodingCase{"Utf16", TQDBEncoding::ecUnicode, "\xC3\xA4", "\xE2\x82\xAC",
                     std::string("\xFF\xFE\xE4\x00\r\x00\n\x00", 8),
                     std::string("\xFF\xFE\xAC\x20\r\x00\n\x00", 8)},
        EncodingCase{"OtherValueIsUtf16", static_cast<TQDBEncoding>(7), "k", "v",
                     std::string("\xFF\xFEk\x00\r\x00\n\x00", 8),
                     std::string("\xFF\xFEv\x00\r\x00\n\x00", 8)}),
    [](const auto& info) { return std::string(info.param.name); });

// Lines end at CR, LF or CR LF; a last line needs no line end; a matching
// mark is skipped, and a file without its mark is read as well.
TEST_F(QuickDatabaseTest, ReadsAnyLineEndAndOptionalMark) {
  db_.SetKeysEncoding(TQDBEncoding::ecUTF8);
  Put(KeyFile(), "\xEF\xBB\xBF" "a\rb\nc\r\n\r\ne");
  Put(DatFile(), "1\n2\r3\r\n4\r\n5");
  ASSERT_TRUE(db_.Open());
  EXPECT_EQ(db_.Count(), 5u);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"a", "1"}, {"b", "2"}, {"c", "3"}, {"", "4"}, {"e", "5"}};
  for (const auto& [key, value] : expected) EXPECT_EQ(db_.ReadValue(key), value) << key;
}

// Bytes above 0x7F in an ASCII store survive a rewrite of the file.
TEST_F(QuickDatabaseTest, AsciiRewriteKeepsOtherBytes) {
  Put(KeyFile(), "Gr\xFC\xDF" "e\r\n");
  Put(DatFile(), "r\r\n");
  ASSERT_TRUE(db_.Open());
  EXPECT_EQ(db_.ReadValue("GR\xC3\x9C\xC3\x9F" "E"), "r");  // "GRÜßE"
  ASSERT_EQ(db_.WriteValue("next", "d"), 1);
  EXPECT_EQ(Read(KeyFile()), "Gr\xFC\xDF" "e\r\nnext\r\n");
}

struct Unusable {
  const char* name;
  std::string keyFile;
  std::string datFile;  // empty: the value file is a folder
};

class QuickDatabaseUnusableTest : public QuickDatabaseTest,
                                  public ::testing::WithParamInterface<Unusable> {};

// Files that do not pair up, or a file that cannot be read, leave the store
// closed, and nothing the caller does then touches the files.
TEST_P(QuickDatabaseUnusableTest, StaysClosedAndNeverWrites) {
  const Unusable& c = GetParam();
  Put(KeyFile(), c.keyFile);
  if (c.datFile.empty()) {
    fs::create_directory(DatFile());
  } else {
    Put(DatFile(), c.datFile);
  }
  EXPECT_FALSE(db_.Open());
  EXPECT_FALSE(db_.Active());
  EXPECT_EQ(db_.ReadValue("a"), "");
  EXPECT_EQ(db_.WriteValue("a", "d"), -1);
  db_.ClearAll();
  db_.Close();
  EXPECT_EQ(Read(KeyFile()), c.keyFile);
  if (!c.datFile.empty()) {
    EXPECT_EQ(Read(DatFile()), c.datFile);
  }
  EXPECT_FALSE(fs::exists(Backup(KeyFile())));
}

INSTANTIATE_TEST_SUITE_P(Cases, QuickDatabaseUnusableTest,
                         ::testing::Values(Unusable{"ThreeKeysTwoValues", "a\r\nb\r\nc\r\n", "r\r\nd\r\n"},
                                           Unusable{"ValueFileUnreadable", "a\r\n", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QuickDatabaseTest, ClearAllEmptiesFilesAndKeepsBackups) {
  ASSERT_TRUE(db_.Open());
  ASSERT_EQ(db_.WriteValue("m1", "r"), 0);
  ASSERT_EQ(db_.WriteValue("m2", "d"), 1);
  db_.ClearAll();
  EXPECT_TRUE(db_.Active());
  EXPECT_EQ(db_.ReadValue("m2"), "");
  EXPECT_EQ(Read(KeyFile()), "");
  EXPECT_EQ(Read(DatFile()), "");
  EXPECT_EQ(Read(Backup(KeyFile())), "m1\r\nm2\r\n");
  EXPECT_EQ(Read(Backup(DatFile())), "r\r\nd\r\n");
  EXPECT_EQ(db_.WriteValue("m3", "r"), 0);
}

TEST_F(QuickDatabaseTest, FolderWithOrWithoutTrailingSeparatorAndCreatedWhenMissing) {
  TQuickDatabase a, b;
  a.SetDatabaseDir((dir_ / "x" / "y").string());
  b.SetDatabaseDir((dir_ / "x" / "y").string() + "//");
  a.SetDatabaseName("qvnm");
  b.SetDatabaseName("qvnm");
  EXPECT_EQ(a.KeyFilePath(), b.KeyFilePath());
  EXPECT_EQ(a.DataFilePath(), dir_ / "x" / "y" / "qvnm.dat");
  ASSERT_TRUE(b.Open());
  EXPECT_TRUE(fs::is_directory(dir_ / "x" / "y"));

  Put(dir_ / "file", "");
  TQuickDatabase blocked;
  blocked.SetDatabaseDir((dir_ / "file" / "sub").string());
  blocked.SetDatabaseName("qvnm");
  EXPECT_FALSE(blocked.Open());
  EXPECT_FALSE(blocked.Active());
}

// Without a name the load fails, but the store stays open in memory and
// writes nothing to the folder.
TEST_F(QuickDatabaseTest, WithoutNameOpensInMemoryOnly) {
  TQuickDatabase db;
  db.SetDatabaseDir(dir_.string());
  EXPECT_FALSE(db.Open());
  EXPECT_TRUE(db.Active());
  EXPECT_EQ(db.WriteValue("m1", "r"), 0);
  EXPECT_EQ(db.WriteValue("M1", "d"), 0);
  EXPECT_EQ(db.ReadValue("m1"), "d");
  db.ClearAll();
  EXPECT_EQ(db.ReadValue("m1"), "");
  EXPECT_EQ(db.WriteValue("m2", "r"), 0);
  db.Close();
  EXPECT_FALSE(db.Active());
  EXPECT_TRUE(Names().empty());
}

// Many records, sorted with event processing on: every key is found in any case.
TEST_F(QuickDatabaseTest, LargeStoreLooksUpEveryKey) {
  std::vector<int> numbers(400);
  for (int i = 0; i < 400; ++i) numbers[static_cast<std::size_t>(i)] = i;
  std::shuffle(numbers.begin(), numbers.end(), std::mt19937(3));
  std::string keys, values;
  for (int n : numbers) {
    keys += "Msg" + std::to_string(n) + "\r\n";
    values += "v" + std::to_string(n) + "\r\n";
  }
  Put(KeyFile(), keys);
  Put(DatFile(), values);
  int pumps = 0;
  db_.SetDoProcessMessages(true);
  db_.SetPumpHook([&pumps] { ++pumps; });
  ASSERT_TRUE(db_.Open());
  EXPECT_GT(pumps, 0);
  for (int n = 0; n < 400; ++n) {
    ASSERT_EQ(db_.ReadValue("MSG" + std::to_string(n)), "v" + std::to_string(n));
  }
  EXPECT_EQ(db_.ReadValue("Msg400"), "");
}

enum class Blocked { KeyFile, ValueFile };

class QuickDatabaseSaveFailureTest : public QuickDatabaseTest,
                                     public ::testing::WithParamInterface<Blocked> {};

// A file that cannot be replaced (here: a folder in its place) fails the save
// after one retry. The other file keeps its previous content, so the two still
// pair up; memory keeps the new record, and the next successful save writes
// both files whole.
TEST_P(QuickDatabaseSaveFailureTest, FilesStayPairedAndNextSaveWritesBoth) {
  ASSERT_TRUE(db_.Open());
  ASSERT_EQ(db_.WriteValue("m1", "r"), 0);
  const std::string key = Read(KeyFile()), dat = Read(DatFile());
  const fs::path blocked = GetParam() == Blocked::KeyFile ? KeyFile() : DatFile();
  const fs::path other = GetParam() == Blocked::KeyFile ? DatFile() : KeyFile();
  const std::string otherBefore = Read(other);
  const std::string blockedBefore = Read(blocked);
  fs::remove(blocked);
  fs::create_directories(blocked / "in-the-way");

  EXPECT_EQ(db_.WriteValue("m2", "d"), 1);  // the failed save is not reported
  EXPECT_EQ(waits_, std::vector<std::chrono::milliseconds>{TQuickDatabase::kRetryDelay});
  EXPECT_EQ(Read(other), otherBefore);
  EXPECT_EQ(db_.ReadValue("m2"), "d");

  fs::remove_all(blocked);
  Put(blocked, blockedBefore);
  for (const std::string& name : Names()) EXPECT_NE(name[0], '.') << "temporary left: " << name;
  // Changing an existing key would rewrite only the value file; after the
  // failure both are written.
  EXPECT_EQ(db_.WriteValue("m1", "d"), 0);
  EXPECT_EQ(Read(KeyFile()), "m1\r\nm2\r\n");
  EXPECT_EQ(Read(DatFile()), "d\r\nd\r\n");
  TQuickDatabase again;
  Configure(again);
  ASSERT_TRUE(again.Open());
  EXPECT_EQ(again.ReadValue("m2"), "d");
}

INSTANTIATE_TEST_SUITE_P(Which, QuickDatabaseSaveFailureTest,
                         ::testing::Values(Blocked::KeyFile, Blocked::ValueFile),
                         [](const auto& info) {
                           return info.param == Blocked::KeyFile ? "KeyFile" : "ValueFile";
                         });

// The retry after the wait succeeds when the obstacle is gone by then.
TEST_F(QuickDatabaseTest, RetryAfterWaitSucceeds) {
  ASSERT_TRUE(db_.Open());
  ASSERT_EQ(db_.WriteValue("m1", "r"), 0);
  fs::remove(DatFile());
  fs::create_directory(DatFile());
  db_.SetWaitFunction([this](std::chrono::milliseconds ms) {
    waits_.push_back(ms);
    fs::remove(DatFile());
  });
  EXPECT_EQ(db_.WriteValue("m2", "d"), 1);
  EXPECT_EQ(waits_.size(), 1u);
  EXPECT_EQ(Read(KeyFile()), "m1\r\nm2\r\n");
  EXPECT_EQ(Read(DatFile()), "r\r\nd\r\n");
}

// A process that ends at any point of a save (killed, power lost) leaves a
// store that reopens with the records of before or of after that save.
using Records = std::map<std::string, std::string>;

struct CrashCase {
  const char* name;
  Records before;
  std::function<void(TQuickDatabase&)> save;
  Records after;
};

void PrintTo(const CrashCase& c, std::ostream* os) { *os << c.name; }

class QuickDatabaseReopenTest : public QuickDatabaseTest {
 protected:
  // Opens a fresh store on the files; nothing when it stays closed.
  std::optional<Records> Reopen() {
    TQuickDatabase db;
    Configure(db);
    if (!db.Open()) return std::nullopt;
    Records records;
    for (const char* key : {"A", "B", "C", "D"}) {
      const std::string value = db.ReadValue(key);
      if (!value.empty()) records[key] = value;
    }
    if (records.size() != db.Count()) return std::nullopt;  // a record no key names
    return records;
  }

  void Prepare(const Records& records) {
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
    TQuickDatabase db;
    Configure(db);
    ASSERT_TRUE(db.Open());
    for (const auto& [key, value] : records) ASSERT_GE(db.WriteValue(key, value), 0);
    db.Close();
  }
};

class QuickDatabaseCrashTest : public QuickDatabaseReopenTest, public ::testing::WithParamInterface<CrashCase> {};

TEST_P(QuickDatabaseCrashTest, ReopensWithTheRecordsOfBeforeOrAfterTheSave) {
  const CrashCase& c = GetParam();
  int befores = 0, afters = 0;
  for (int stopAt = 1;; ++stopAt) {
    SCOPED_TRACE("stopped before step " + std::to_string(stopAt));
    Prepare(c.before);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      TQuickDatabase db;
      Configure(db);
      int steps = 0;
      db.SetSaveStepHook([&] {
        if (++steps == stopAt) ::raise(SIGKILL);
      });
      if (!db.Open()) ::_exit(2);
      c.save(db);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const bool killed = WIFSIGNALED(status);
    ASSERT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0));

    const std::optional<Records> found = Reopen();
    ASSERT_TRUE(found.has_value()) << "the store stays closed";
    ASSERT_TRUE(*found == c.before || *found == c.after) << "records of two saves mixed";
    (*found == c.after ? afters : befores)++;
    if (!killed) {
      EXPECT_EQ(*found, c.after);
      break;
    }
    // The reopened store takes writes again, and keeps them.
    {
      TQuickDatabase db;
      Configure(db);
      ASSERT_TRUE(db.Open());
      ASSERT_GE(db.WriteValue("D", "r"), 0);
    }
    std::optional<Records> later = Reopen();
    ASSERT_TRUE(later.has_value());
    EXPECT_EQ((*later)["D"], "r");
  }
  EXPECT_GT(befores, 0);
  EXPECT_GT(afters, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Saves, QuickDatabaseCrashTest,
    ::testing::Values(
        CrashCase{"NewKey", {{"A", "r"}, {"B", "d"}}, [](TQuickDatabase& db) { (void)db.WriteValue("C", "r"); },
                  {{"A", "r"}, {"B", "d"}, {"C", "r"}}},
        CrashCase{"ChangedValue", {{"A", "r"}, {"B", "d"}}, [](TQuickDatabase& db) { (void)db.WriteValue("a", "d"); },
                  {{"A", "d"}, {"B", "d"}}},
        CrashCase{"ClearAll", {{"A", "r"}, {"B", "d"}}, [](TQuickDatabase& db) { db.ClearAll(); }, {}},
        CrashCase{"FirstRecord", {}, [](TQuickDatabase& db) { (void)db.WriteValue("A", "r"); }, {{"A", "r"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The value file cannot be replaced, so the save puts the key file back; the
// process ends at each step of that roll-back (the obstacle gone again).
TEST_F(QuickDatabaseReopenTest, ARollBackEndedHalfwayReopensWithOneWholeState) {
  const Records before{{"A", "r"}, {"B", "d"}};
  const Records after{{"A", "r"}, {"B", "d"}, {"C", "r"}};
  const fs::path aside = dir_ / "aside";
  for (int stopAt = 8;; ++stopAt) {
    SCOPED_TRACE("stopped before step " + std::to_string(stopAt));
    Prepare(before);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const auto clear = [&] {
        fs::remove(DatFile());
        fs::rename(aside, DatFile());
      };
      TQuickDatabase db;
      Configure(db);
      db.SetWaitFunction([](std::chrono::milliseconds) {});
      int steps = 0;
      db.SetSaveStepHook([&] {
        if (++steps == 7) {  // before the value file is replaced: a folder in its way
          fs::rename(DatFile(), aside);
          fs::create_directory(DatFile());
        } else if (steps == stopAt) {
          clear();
          ::raise(SIGKILL);
        }
      });
      if (!db.Open()) ::_exit(2);
      (void)db.WriteValue("C", "r");
      clear();
      ::_exit(steps >= 8 ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const bool killed = WIFSIGNALED(status);
    ASSERT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
    const std::optional<Records> found = Reopen();
    ASSERT_TRUE(found.has_value()) << "the store stays closed";
    ASSERT_TRUE(*found == before || *found == after) << "records of two saves mixed";
    if (!killed) {
      EXPECT_EQ(*found, before);  // the roll-back completed
      break;
    }
  }
}

}  // namespace
}  // namespace qvn
