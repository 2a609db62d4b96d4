// Runs the built reference update server as its own process on a free port and
// talks to it over HTTP.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "support/SubscriptionCheck.h"
#include "support/TransportTestSupport.h"

extern char** environ;

namespace qvn {
namespace {

using namespace std::chrono_literals;

// A child process whose standard output the test reads line by line. The
// destructor ends it (SIGTERM, then SIGKILL after a bound) and reaps it.
class ChildProcess {
 public:
  bool Start(const std::vector<std::string>& argv) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const int spawned = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    out_ = fds[0];
    if (spawned != 0) pid_ = -1;
    return pid_ > 0;
  }

  // The next line of output, or "" when none comes within bound.
  std::string ReadLine(std::chrono::milliseconds bound = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
      const auto newline = buffer_.find('\n');
      if (newline != std::string::npos) {
        std::string line = buffer_.substr(0, newline);
        buffer_.erase(0, newline + 1);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return "";
      pollfd p{out_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return "";
      char chunk[4096];
      const ssize_t n = ::read(out_, chunk, sizeof chunk);
      if (n <= 0) return "";
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }

  // Sends SIGTERM and waits; true when the process ended by itself with 0.
  bool Stop() {
    if (pid_ <= 0) return false;
    ::kill(pid_, SIGTERM);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return false;
      }
      std::this_thread::sleep_for(10ms);  // polling the child's end, bounded above
    }
    pid_ = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  ~ChildProcess() {
    if (pid_ > 0) (void)Stop();
    if (out_ >= 0) ::close(out_);
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string buffer_;
};

class QvnServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = test::MakeTempFolder();
    ASSERT_FALSE(folder_.empty());
    root_ = folder_ / "root";
    std::filesystem::create_directories(root_ / "alerts");
    test::WriteWholeFile(root_ / "client.ini", "[Modules]\r\nqvnus=1.0.0\r\n");
    test::WriteWholeFile(root_ / "alerts" / "messages_DE.dat", "[M1]\r\n");
    test::WriteWholeFile(folder_ / "secret.txt", "outside the root");
    std::filesystem::create_symlink(folder_ / "secret.txt", root_ / "link.txt");

    const std::string program = std::string(QVN_BIN_DIR) + "/qvn-server";
    ASSERT_TRUE(std::filesystem::exists(program)) << "build the qvn-server target first";
    ASSERT_TRUE(server_.Start({program, "--root", root_.string(), "--port", "0"}));
    const std::string banner = server_.ReadLine();
    const auto colon = banner.rfind(':');
    ASSERT_NE(colon, std::string::npos) << banner;
    port_ = std::stoi(banner.substr(colon + 1));
    ASSERT_NE(banner.find("http://127.0.0.1:"), std::string::npos) << "loopback by default";
  }
  void TearDown() override {
    EXPECT_TRUE(server_.Stop());
    std::filesystem::remove_all(folder_);
  }

  httplib::Result Get(const std::string& target) {
    httplib::Client client("127.0.0.1", port_);
    client.set_connection_timeout(5);
    client.set_read_timeout(5);
    return client.Get(target.c_str());
  }

  std::filesystem::path folder_, root_;
  ChildProcess server_;
  int port_ = 0;
};

TEST_F(QvnServerTest, ServesFilesAndAnswersScriptsLoggingEachRequest) {
  const struct {
    std::string target;
    int status;
    std::string body;
  } cases[] = {
      {"/client.ini", 200, "[Modules]\r\nqvnus=1.0.0\r\n"},
      {"/alerts/messages_DE.dat", 200, "[M1]\r\n"},
      {"/ok.php?v=ABCD1234local%20text", 200, "#0"},
      {"/alerts/mailnotify.php?to=a@example.com&sm=M1", 200, "#0"},
      {"/alerts/createsubscr.php?sv=1&d1=11&d2=3&d3=5&cv=" +
           SubscriptionCheckValue(2011, 3, 5, "a+b@example.com0badf00d") +
           "&id=0badf00d&to=a%2Bb@example.com",
       200, "#0"},
      {"/alerts/createsubscr.php?sv=1&d1=11&d2=3&d3=6&cv=" +
           SubscriptionCheckValue(2011, 3, 5, "a@example.com0badf00d") +
           "&id=0badf00d&to=a@example.com",
       200, "#1"},
      {"/alerts/createsubscr.php?sv=1&d1=11", 200, "#2"},
      {"/no-such-file", 404, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    const auto result = Get(c.target);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, c.status);
    if (c.status == 200) EXPECT_EQ(result->body, c.body);
    const std::string line = server_.ReadLine();
    EXPECT_NE(line.find(" GET " + c.target + " " + std::to_string(c.status)), std::string::npos)
        << line;
  }
}

TEST_F(QvnServerTest, RefusesPathsLeavingTheRoot) {
  for (const char* target : {"/../secret.txt", "/%2e%2e/secret.txt", "/alerts/%2E%2E/%2e%2e/secret.txt",
                             "/alerts/..%2fsecret.txt", "/link.txt", "/client.ini%00.txt"}) {
    SCOPED_TRACE(target);
    const auto result = Get(target);
    ASSERT_TRUE(result);
    EXPECT_NE(result->status, 200);
    EXPECT_EQ(result->body.find("outside the root"), std::string::npos);
  }
}

}  // namespace
}  // namespace qvn
