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

#include "support/ChildProcess.h"
#include "support/SubscriptionCheck.h"
#include "support/TransportTestSupport.h"

extern char** environ;

namespace qvn {
namespace {

using namespace std::chrono_literals;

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
  test::ChildProcess server_;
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
    if (c.status == 200) {
      EXPECT_EQ(result->body, c.body);
    }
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
