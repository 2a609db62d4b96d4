// "qvnus /C" as the scheduling helper starts it: the built program in a
// temporary program folder beside the product pool library, with a recording
// notifier, its own registry hive, data, temporary, desktop and runtime
// folders, and an update server on 127.0.0.1.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "e2e/ClientFolder.h"
#include "e2e/ProgramRun.h"
#include "main/FakeUpdateServer.h"
#include "support/Autostart.h"
#include "platform/Registry.h"
#include "platform/SingleInstance.h"
#include "support/Foundation.h"
#include "support/Crc32.h"
#include "support/crypts.h"

namespace qvn {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

constexpr const char* kProductA = "{0A1B2C3D-0000-4000-8000-00000000000A}";
constexpr const char* kProductB = "{0A1B2C3D-0000-4000-8000-00000000000B}";
constexpr const char* kSettingsKey = "Software\\KALVORN\\Update Service";
const std::string kClick = " Klicken Sier hier, um das Update Service-Programm jetzt zu starten.";

std::string Section(const std::string& id, int priority) {
  return "[" + id + "]\r\nTo=0\r\nPriority=" + std::to_string(priority) + "\r\nDate=46000\r\nSubject=" + id +
         "\r\n";
}

class BackgroundRun : public ::testing::Test {
 protected:
  void SetUp() override { server.Put("client.ini", "[Info]\r\nServiceDisabled=0\r\n[Modules]\r\n"); }

  // A product as its installer records it.
  void Install(const std::string& id) {
    fs::create_directories(root / "products" / id);
    ASSERT_TRUE(registry.WriteText(std::string(kSettingsKey) + "\\" + id, "InstallPath",
                                   (root / "products" / id).string()));
  }

  std::optional<int> RunCheck(const std::string& argument = "/C") {
    return test::RunProgram({(program / "qvnus").string(), argument}, env);
  }

  // Publishes update U of a product whose package replaces "alpha.dll".
  void PublishUpdate(const std::string& id, const std::string& u) {
    ASSERT_FALSE(test::PublishAlphaUpdate(server, root / "package" / u, id, u, root / "products" / id).empty());
  }
  std::string CachedPackage(const std::string& id, const std::string& u) const {
    return client.CachedPackage(id, u);
  }

  std::string DataDir() const { return client.DataDir(); }
  std::optional<std::string> Notice() { return client.Notice(); }
  bool NoticeGiven() const { return client.NoticeGiven(); }

  test::TempFolder temp;
  test::FakeUpdateServer server;
  test::ClientFolder client{temp.Path()};
  const fs::path root = client.root;
  const fs::path program = client.program;
  std::map<std::string, std::string> env = client.Environment(server.BaseUrl());
  platform::Registry registry{temp.Path() / "registry"};
  TFoundation core = TFoundation::ForUpdateService(registry);
};

TEST_F(BackgroundRun, WithoutProductsItEndsAtOnceWithoutServerContact) {
  EXPECT_EQ(RunCheck(), 0);
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_FALSE(registry.ReadText(kSettingsKey, "Client").has_value());
  EXPECT_FALSE(NoticeGiven());
}

TEST_F(BackgroundRun, MaintenanceEndsSilentlyAfterClientIni) {
  Install(kProductA);
  server.Put("client.ini", "[Info]\r\nServiceDisabled=1\r\n[Modules]\r\nqvnus=99.0\r\n");
  server.Put("alerts/messages_DE.dat", Section("M1", 1));
  EXPECT_EQ(RunCheck("/c"), 0);
  EXPECT_EQ(server.Requests(), (std::vector<std::string>{"/client.ini"}));
  EXPECT_FALSE(NoticeGiven());
}

TEST_F(BackgroundRun, NewMessagesReachTheNotifierAndRecordTheRun) {
  Install(kProductA);
  ASSERT_TRUE(core.WriteBool("", setting::kCheckUpdates, false));
  // Outdated modules are not fetched in this mode.
  server.Put("client.ini", "[Modules]\r\nqvnus=99.0\r\n");
  server.Put("alerts/messages_DE.dat",
             Section("M1", 1) + Section("M2", 0) + Section("M3", 1) + Section("M4", 1) + Section("M5", 1));
  WriteFile(DataDir() + "qvnm.key", "M4\r\nM5\r\n");
  WriteFile(DataDir() + "qvnm.dat", "r\r\nd\r\n");
  WriteFile(DataDir() + "old.mtx", "cached");

  EXPECT_EQ(RunCheck(), 0);

  EXPECT_EQ(Notice(), "Sie haben 2 neue Mitteilungen erhalten." + kClick + "\n");
  EXPECT_EQ(server.Requests(), (std::vector<std::string>{"/client.ini", "/alerts/messages_DE.dat"}));
  EXPECT_EQ(registry.ReadText(kSettingsKey, "Client"), (program / "qvnus").string());
  EXPECT_EQ(registry.ReadText(kRunKey, "KALVORN Update Services"), (program / "qvntask").string());
  EXPECT_TRUE(fs::exists(root / "config" / "autostart" / "kalvorn-update-services.desktop"));
  for (const char* sub : {"Logs", "Cache", "Clientupdate"}) EXPECT_TRUE(fs::is_directory(DataDir() + sub));
  // A background run leaves the cached texts, the record store and the list copy.
  EXPECT_EQ(ReadFile(DataDir() + "old.mtx"), "cached");
  EXPECT_EQ(ReadFile(DataDir() + "qvnm.key"), "M4\r\nM5\r\n");
  bool copyLeft = false;
  for (const auto& entry : fs::recursive_directory_iterator(root / "tmp")) {
    copyLeft |= entry.path().filename() == "qvnm.dat";
  }
  EXPECT_TRUE(copyLeft);
  EXPECT_FALSE(fs::exists(DataDir() + "client.ini"));
}

TEST_F(BackgroundRun, UpdatesAreCountedAndWithoutPreDownloadNothingIsFetched) {
  Install(kProductA);
  Install(kProductB);
  ASSERT_TRUE(core.WriteBool("", setting::kPreDownload, false));
  PublishUpdate(kProductA, "AAAA0001");
  server.Put("0A1B2C3D-0000-4000-8000-00000000000B/layout.dat", "BBBB0001\r\n");  // 10 bytes: none
  server.Put("alerts/messages_DE.dat", Section("M1", 0));  // priority 0: no notice at level 0

  EXPECT_EQ(RunCheck(), 0);

  EXPECT_EQ(Notice(), "Es stehen 1 Produktupdate(s) bereit." + kClick + "\n");
  EXPECT_EQ(server.CountRequests("/0A1B2C3D-0000-4000-8000-00000000000A/layout.dat"), 1);
  EXPECT_EQ(server.CountRequests("/0A1B2C3D-0000-4000-8000-00000000000A/AAAA0001_"), 0);
  EXPECT_FALSE(fs::exists(DataDir() + "Cache/" + kProductA + "/AAAA0001/update.ini"));
}

TEST_F(BackgroundRun, PreDownloadFetchesAndVerifiesButInstallsNothing) {
  Install(kProductA);
  ASSERT_TRUE(core.WriteBool("", setting::kCheckMessages, false));
  PublishUpdate(kProductA, "AAAA0001");

  EXPECT_EQ(RunCheck(), 0);

  EXPECT_EQ(Notice(), "Es stehen 1 Produktupdate(s) bereit." + kClick + "\n");
  EXPECT_EQ(ReadFile(CachedPackage(kProductA, "AAAA0001")),
            server.Get("0A1B2C3D-0000-4000-8000-00000000000A/AAAA0001_alpha.dll.upd"));
  EXPECT_EQ(ReadFile((root / "products" / kProductA / "alpha.dll").string()), "alpha library v1");
  EXPECT_FALSE(registry.ReadText(std::string(kSettingsKey) + "\\" + kProductA, "UpdateID").has_value());
  EXPECT_FALSE(fs::exists(DataDir() + "history.log"));
  EXPECT_EQ(server.CountRequests("/alerts/"), 0);
  EXPECT_EQ(server.CountRequests("/ok.php"), 0);
}

TEST_F(BackgroundRun, WithMailNotificationTheNoticeNamesOnlyTheUpdates) {
  Install(kProductA);
  ASSERT_TRUE(core.WriteBool("", setting::kPreDownload, false));
  ASSERT_TRUE(core.WriteInteger("", setting::kNotifyType, 1));
  ASSERT_TRUE(core.WriteSecret("", setting::kNotifyMail, "anna@example.de"));
  PublishUpdate(kProductA, "AAAA0001");
  server.Put("alerts/messages_DE.dat", Section("M1", 1));

  EXPECT_EQ(RunCheck(), 0);

  EXPECT_EQ(Notice(), "Es stehen 1 Produktupdate(s) bereit." + kClick + "\n");
  EXPECT_EQ(server.CountRequests("/alerts/mailnotify.php?to=anna@example.de&sm=M1"), 1);
}

TEST_F(BackgroundRun, MailNotificationAsksTheServerInsteadOfTheNotifier) {
  Install(kProductA);
  ASSERT_TRUE(core.WriteBool("", setting::kCheckUpdates, false));
  ASSERT_TRUE(core.WriteInteger("", setting::kNotifyType, 1));
  ASSERT_TRUE(core.WriteSecret("", setting::kNotifyMail, "anna@example.de"));
  server.Put("alerts/messages_DE.dat", Section("M1", 1) + Section("M2", 1));
  server.Put("alerts/mailnotify.php", "ok");

  EXPECT_EQ(RunCheck(), 0);

  EXPECT_EQ(server.CountRequests("/alerts/mailnotify.php?to=anna@example.de&sm="), 2);
  EXPECT_EQ(ReadFile(DataDir() + "pushmail.dat"), "M1\r\nM2\r\n");
  EXPECT_FALSE(NoticeGiven());

  // The next run asks for nothing again.
  EXPECT_EQ(RunCheck(), 0);
  EXPECT_EQ(server.CountRequests("/alerts/mailnotify.php"), 2);
}

TEST_F(BackgroundRun, ChecksSwitchedOffContactOnlyTheGateAndDropTheRunValue) {
  Install(kProductA);
  ASSERT_TRUE(core.WriteBool("", setting::kCheckUpdates, false));
  ASSERT_TRUE(core.WriteBool("", setting::kCheckMessages, false));
  ASSERT_TRUE(registry.WriteText(kRunKey, "KALVORN Update Services", "x"));
  server.Put("alerts/messages_DE.dat", Section("M1", 1));

  EXPECT_EQ(RunCheck(), 0);

  EXPECT_EQ(server.Requests(), (std::vector<std::string>{"/client.ini"}));
  EXPECT_FALSE(registry.ReadText(kRunKey, "KALVORN Update Services").has_value());
  EXPECT_FALSE(NoticeGiven());
}

TEST_F(BackgroundRun, ASecondInstanceBringsTheFirstForwardAndTouchesNothing) {
  Install(kProductA);
  int forwarded = 0;
  fs::create_directories(root / "runtime" / "KALVORN");
  ::chmod((root / "runtime" / "KALVORN").c_str(), 0700);
  auto first = platform::InstanceListener::Listen("KALVORN Update Services", root / "runtime" / "KALVORN",
                                                  [&] { ++forwarded; });
  ASSERT_TRUE(first);
  for (const char* argument : {"/C", "/s", ""}) {
    EXPECT_EQ(RunCheck(argument), 0) << argument;
  }
  EXPECT_EQ(first->HandlePending(), 3);
  EXPECT_EQ(forwarded, 3);
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_FALSE(fs::exists(root / "appdata" / "KALVORN"));
  EXPECT_FALSE(registry.ReadText(kSettingsKey, "Client").has_value());
}

TEST_F(BackgroundRun, TwoChecksStartedTogetherRunOnce) {
  Install(kProductA);
  ASSERT_TRUE(core.WriteBool("", setting::kCheckMessages, false));
  // A slow server: the check that runs waits at its first request until the
  // other start has ended, so that both are alive at the same time.
  server.Hold("/client.ini");
  for (int trial = 0; trial < 25; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    const int before = server.CountRequests("/client.ini");
    std::vector<pid_t> pids = test::StartTogether(2, {(program / "qvnus").string(), "/C"}, env);
    ASSERT_EQ(pids.size(), 2u);
    // Wait until one start has ended, or both checks asked the server.
    std::optional<int> firstExit;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!firstExit && server.CountRequests("/client.ini") - before < 2 &&
           std::chrono::steady_clock::now() < deadline) {
      for (std::size_t i = 0; i < pids.size() && !firstExit; ++i) {
        int status = 0;
        if (::waitpid(pids[i], &status, WNOHANG) == pids[i]) {
          firstExit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
          pids.erase(pids.begin() + static_cast<std::ptrdiff_t>(i));
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));  // polling step
    }
    server.ReleaseHeld();
    for (pid_t pid : pids) EXPECT_EQ(test::WaitForExit(pid), 0);
    server.Hold("/client.ini");
    EXPECT_EQ(firstExit, 0);
    ASSERT_EQ(server.CountRequests("/client.ini") - before, 1) << "both starts ran a check";
  }
}

TEST_F(BackgroundRun, DamagedServerFilesAndStoreEndTheRunCleanly) {
  Install(kProductA);
  Install(kProductB);
  ASSERT_TRUE(core.WriteBool("", setting::kCheckUpdates, false));
  std::string binary(300000, '\0');
  for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>((i * 2654435761u) >> 11);
  server.Put("client.ini", binary);
  server.Put("alerts/messages_DE.dat", binary + Section("M1", 1) + "[Empty]\r\n");
  WriteFile(DataDir() + "qvnm.key", "M1\r\nM2\r\n");
  WriteFile(DataDir() + "qvnm.dat", "r\r\n");  // the files do not pair up
  WriteFile(DataDir() + "pushmail.dat", binary);

  EXPECT_EQ(RunCheck(), 0);
  EXPECT_EQ(ReadFile(DataDir() + "qvnm.key"), "M1\r\nM2\r\n");
  EXPECT_EQ(ReadFile(DataDir() + "qvnm.dat"), "r\r\n");
  EXPECT_EQ(ReadFile(DataDir() + "pushmail.dat"), binary);
}

// A hidden start prepares the window without showing it or asking the
// server, and stays as the running instance; a later plain start shows its
// window, whose start-up tick then asks the server for the service state.
TEST_F(BackgroundRun, HiddenStartStaysAndALaterStartShowsItsWindow) {
  Install(kProductA);
  fs::copy_file(fs::path(QVN_BIN_DIR) / "libqvnres.so", program / "libqvnres.so");
  env["QT_QPA_PLATFORM"] = "offscreen";
  const std::vector<pid_t> hidden = test::StartTogether(1, {(program / "qvnus").string(), "/s"}, env);
  ASSERT_EQ(hidden.size(), 1u);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!registry.ReadText(kSettingsKey, "Client").has_value() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(registry.ReadText(kSettingsKey, "Client"), (program / "qvnus").string());
  // A second start finds the hidden instance (it still runs) and ends.
  EXPECT_EQ(RunCheck(""), 0);
  while (server.CountRequests("/client.ini") == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(server.CountRequests("/client.ini"), 1);
  int status = 0;
  EXPECT_EQ(::waitpid(hidden[0], &status, WNOHANG), 0) << "the shown instance ended by itself";
  ::kill(hidden[0], SIGTERM);
  (void)test::WaitForExit(hidden[0], std::chrono::seconds(30));
}

TEST_F(BackgroundRun, WithoutADisplayTheWindowedStartsEndAtOnceAndTouchNothing) {
  Install(kProductA);
  for (const char* argument : {"", "/s"}) {
    EXPECT_EQ(RunCheck(argument), 1) << argument;
  }
  EXPECT_FALSE(registry.ReadText(kSettingsKey, "Client").has_value());
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(BackgroundRun, WithoutTheProductPoolLibraryTheProgramDoesNotStart) {
  fs::remove(program / "libqvnref.so");
  EXPECT_EQ(RunCheck(), 1);
  EXPECT_TRUE(server.Requests().empty());
}

}  // namespace
}  // namespace qvn
