// Every reader of the client's local state (lists, history, INI copies, the
// registry hive, the record store) meets a FIFO in its file's place: it must
// neither hang nor take what comes through the pipe, and count the file as
// unreadable, so that nothing is written over it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "messages/PushmailList.h"
#include "messages/QuickDatabase.h"
#include "platform/Registry.h"
#include "support/FileUtil.h"
#include "support/IniFile.h"
#include "support/ScratchFolder.h"

namespace qvn {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPipeText = "[Section]\r\nKey=Value\r\n";

// A FIFO whose writer waits on a thread to hand kPipeText to the first reader.
// A reader that opens it blocking gets the text; one that refuses it leaves
// the writer waiting until Finish opens the other end.
class WritingFifo {
 public:
  explicit WritingFifo(std::string path) : path_(std::move(path)) {
    std::signal(SIGPIPE, SIG_IGN);
    made_ = ::mkfifo(path_.c_str(), 0600) == 0;
    if (made_) {
      writer_ = std::thread([this] {
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) return;
        (void)!::write(fd, kPipeText.data(), kPipeText.size());
        ::close(fd);
      });
    }
  }
  ~WritingFifo() { Finish(); }
  WritingFifo(const WritingFifo&) = delete;
  WritingFifo& operator=(const WritingFifo&) = delete;

  bool Made() const { return made_; }

  // Lets a writer still waiting for a reader finish, and joins it.
  void Finish() {
    if (!writer_.joinable()) return;
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer_.join();
    if (fd >= 0) ::close(fd);
  }

  bool StillAFifo() const {
    struct stat st {};
    return ::lstat(path_.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
  }

 private:
  std::string path_;
  bool made_ = false;
  std::thread writer_;
};

struct ReaderCase {
  const char* test;
  const char* file;  // the name the FIFO takes in the scratch folder
  // Reads (and, where the reader writes back, tries to write); true when the
  // reader counted the file as unreadable and kept its hands off it.
  std::function<bool(const std::string& folder, const std::string& file)> refuses;
};

class LocalStateReaders : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(LocalStateReaders, RefuseAFifoWithoutWaiting) {
  test::ScratchFolder dir;
  const std::string file = dir / GetParam().file;
  fs::create_directories(fs::path(file).parent_path());
  WritingFifo fifo(file);
  ASSERT_TRUE(fifo.Made());
  EXPECT_TRUE(GetParam().refuses(dir.path(), file));
  fifo.Finish();
  EXPECT_TRUE(fifo.StillAFifo());
}

INSTANTIATE_TEST_SUITE_P(
    Readers, LocalStateReaders,
    ::testing::Values(
        ReaderCase{"LoadLines", "history.log",
                   [](const std::string&, const std::string& file) {
                     std::vector<std::string> lines;
                     return !LoadLines(lines, file) && lines.empty();
                   }},
        ReaderCase{"ReadFileBytes", "update.log",
                   [](const std::string&, const std::string& file) {
                     return ReadFileBytes(file).empty() && ReadFileBytes(file, 5).empty();
                   }},
        ReaderCase{"IniFile", "update.ini",
                   [](const std::string&, const std::string& file) {
                     return IniFile::Load(file).ReadText("Section", "Key", "none") == "none";
                   }},
        ReaderCase{"PushmailList", "pushmail.lst",
                   [](const std::string&, const std::string& file) {
                     PushmailList list;
                     list.Load(file);
                     return list.Protected();
                   }},
        ReaderCase{"RegistryHive", "registry/HKEY_CURRENT_USER.reg",
                   [](const std::string& folder, const std::string&) {
                     platform::Registry registry(fs::path(folder) / "registry");
                     return !registry.ReadText("Section", "Key") &&
                            !registry.WriteText("Software\\KALVORN", "Name", "value");
                   }},
        ReaderCase{"RecordStore", "qvnm.key",
                   [](const std::string& folder, const std::string&) {
                     TQuickDatabase db;
                     db.SetDatabaseDir(folder);
                     db.SetDatabaseName("qvnm");
                     return !db.Open() && !db.Active();
                   }}),
    [](const auto& info) { return std::string(info.param.test); });

}  // namespace
}  // namespace qvn
