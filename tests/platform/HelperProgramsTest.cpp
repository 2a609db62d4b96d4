// The helper programs as built, run in a program folder of the test's own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>

#include "PeFixture.h"
#include "TestSupport.h"
#include "platform/Registry.h"
#include "platform/SingleInstance.h"
#include "support/Foundation.h"

namespace qvn::platform {
namespace {

using qvn::testing::ChildProcess;
using qvn::testing::ReadText;
using qvn::testing::ScopedEnv;
using qvn::testing::TempFolder;
using qvn::testing::WaitUntil;
using qvn::testing::WriteText;

const std::filesystem::path kBin = QVN_BIN_DIR;

// A stand-in client that records how it was started.
void InstallRecordingClient(const std::filesystem::path& folder, const std::filesystem::path& record) {
  WriteText(folder / "qvnus",
            "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" + record.string() + ".part'\nmv '" + record.string() +
                ".part' '" + record.string() + "'\n",
            true);
}

std::string WaitForRecord(const std::filesystem::path& record) {
  if (!WaitUntil([&] { return std::filesystem::exists(record); })) return "(not started)";
  return ReadText(record);
}

TEST(Qvntmd, WithoutDisplayPrintsItsTextAndEnds) {
  const ScopedEnv display("DISPLAY", std::nullopt);
  const ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
  const std::string text =
      "Es stehen 1 Produktupdate(s) bereit. Klicken Sier hier, um das Update Service-Programm jetzt zu "
      "starten.";
  ChildProcess notifier({(kBin / "qvntmd").string(), text}, true);
  EXPECT_EQ(notifier.Output(), text + "\n");
  EXPECT_EQ(notifier.Wait(), 0);
}

TEST(Qvntmd, WithDisplayShowsANoticeWhoseClickStartsTheClient) {
  TempFolder root;
  std::filesystem::create_directories(root / "program");
  std::filesystem::create_directories(root / "bin");
  std::filesystem::copy_file(kBin / "qvntmd", root / "program" / "qvntmd");
  InstallRecordingClient(root / "program", root / "record");
  // The desktop's notification service: records the notice, answers with
  // what the user did (file "answer": "default" for a click).
  WriteText(root / "bin" / "notify-send",
            "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + (root / "notice").string() +
                "'\ncat '" + (root / "answer").string() + "'\n",
            true);
  const ScopedEnv display("DISPLAY", ":0");
  const ScopedEnv path("PATH", (root / "bin").string() + ":/usr/bin:/bin");
  const std::string text = "Sie haben 3 neue Mitteilungen erhalten.";

  WriteText(root / "answer", "");  // closed without a click
  ChildProcess dismissed({(root / "program" / "qvntmd").string(), text}, true);
  EXPECT_EQ(dismissed.Output(), "");
  EXPECT_EQ(dismissed.Wait(), 0);
  EXPECT_NE(ReadText(root / "notice").find("\n" + text + "\n"), std::string::npos)
      << ReadText(root / "notice");
  EXPECT_FALSE(std::filesystem::exists(root / "record"));

  WriteText(root / "answer", "default\n");
  ChildProcess clicked({(root / "program" / "qvntmd").string(), text}, true);
  EXPECT_EQ(clicked.Output(), "");
  EXPECT_EQ(clicked.Wait(), 0);
  EXPECT_EQ(WaitForRecord(root / "record"), "0|");  // the client, started without arguments
}

TEST(QvnpkgVersion, PrintsTheFileVersionTheClientReads) {
  TempFolder folder;
  const qvn::testing::VersionLayout layout{std::pair<uint16_t, uint16_t>{0x0407, 0x04E4},
                                       {{"040704E4", {{"FileVersion", "5.4.3.2"}}}}};
  qvn::testing::WriteBytes(folder / "module.dll",
                           qvn::testing::BuildPe(qvn::testing::BuildVersionBlock(layout)));
  WriteText(folder / "plain.txt", "no version here");
  struct Case {
    std::filesystem::path file;
    std::string output;
    int status;
  };
  for (const Case& c :
       {Case{folder / "module.dll", "5.4.3.2\n", 0}, Case{kBin / "qvntmd", QVN_VERSION "\n", 0},
        Case{folder / "plain.txt", "\n", 0}, Case{folder / "missing.dll", "", 2}}) {
    ChildProcess tool({(kBin / "qvnpkg").string(), "version", c.file.string()}, true);
    EXPECT_EQ(tool.Output(), c.output) << c.file;
    EXPECT_EQ(tool.Wait(), c.status) << c.file;
  }
}

TEST(Qvnupd, WaitsForTheClientUnpacksThePackagesAndStartsTheClient) {
  TempFolder root;
  const ScopedEnv tmp("TMPDIR", root.Path().string());
  const auto program = root / "program";
  const auto updates = root / "data" / "Clientupdate";
  const auto staging = root / "staging";
  for (const auto& f : {program, updates, staging}) std::filesystem::create_directories(f);
  std::filesystem::copy_file(kBin / "qvnupd", program / "qvnupd");
  // The running client: a program executing the file that is to be replaced.
  std::filesystem::copy_file("/bin/sleep", program / "qvnus");
  WriteText(program / "libqvnres.so", "old library");
  ::chmod((program / "libqvnres.so").c_str(), 0444);  // installed files may be read-only

  // The packages: a new client, a new library, a new updater (the running
  // one), a damaged package, and a file that is not a package.
  InstallRecordingClient(staging, root / "record");
  WriteText(staging / "libqvnres.so", "new library");
  WriteText(staging / "qvnupd", "new updater");
  for (const char* module : {"qvnus", "libqvnres.so", "qvnupd"}) {
    const std::string command = "cd '" + staging.string() + "' && zip -q -X '" +
                                (updates / (std::string(module) + ".zip")).string() + "' " + module;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  WriteText(updates / "broken.zip", "PK not really");
  WriteText(updates / "notes.txt", "kept");

  ChildProcess client({(program / "qvnus").string(), "600"});
  ASSERT_TRUE(WaitUntil([&] {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/" + std::to_string(client.Pid()) + "/exe", error) ==
           program / "qvnus";
  }));
  ChildProcess updater({(program / "qvnupd").string(), (updates.string() + "/")});
  // While the client runs nothing is replaced.
  EXPECT_EQ(ReadText(program / "libqvnres.so"), "old library");
  EXPECT_FALSE(std::filesystem::exists(root / "record"));
  client.Stop();  // the client ends

  EXPECT_EQ(updater.Wait(), 1);                     // one package failed
  EXPECT_EQ(WaitForRecord(root / "record"), "0|");  // the new client was started, without arguments
  EXPECT_EQ(ReadText(program / "libqvnres.so"), "new library");
  EXPECT_EQ(ReadText(program / "qvnupd"), "new updater");
  for (const char* module : {"qvnus", "libqvnres.so", "qvnupd"}) {
    EXPECT_FALSE(std::filesystem::exists(updates / (std::string(module) + ".zip"))) << module;
  }
  EXPECT_TRUE(std::filesystem::exists(updates / "broken.zip"));  // kept for the next attempt
  EXPECT_EQ(ReadText(updates / "notes.txt"), "kept");
  auto names = [](const std::filesystem::path& folder) {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
      found.push_back(e.path().lexically_relative(folder).string());
    }
    std::sort(found.begin(), found.end());
    return found;
  };
  // No temporary files left, neither beside the modules nor of the updater's copy.
  EXPECT_EQ(names(program), (std::vector<std::string>{"libqvnres.so", "qvnupd", "qvnus"}));
  for (const std::string& name : names(root.Path()))
    EXPECT_EQ(name.find("qvnupd-"), std::string::npos) << name;
}

class Qvntask : public ::testing::Test {
 protected:
  TempFolder root;
  ScopedEnv registryVariable{"QVN_REGISTRY", (root / "registry").string()};
  ScopedEnv runtimeVariable{"XDG_RUNTIME_DIR", root.Path().string()};
  Registry registry{root / "registry"};
  TFoundation core = TFoundation::ForUpdateService(registry);

  void SetUp() override {
    std::filesystem::create_directories(root / "program");
    std::filesystem::copy_file(kBin / "qvntask", root / "program" / "qvntask");
    InstallRecordingClient(root / "program", root / "record");
  }
  std::string Helper() const { return (root / "program" / "qvntask").string(); }
};

TEST_F(Qvntask, AtLogonStartsTheBackgroundCheckOnceOrNothingWhenSwitchedOff) {
  ASSERT_TRUE(core.WriteInteger("", setting::kCheckInterval, 0));
  EXPECT_EQ(ChildProcess({Helper()}).Wait(), 0);
  EXPECT_EQ(WaitForRecord(root / "record"), "1|/C|");

  std::filesystem::remove(root / "record");
  ASSERT_TRUE(core.WriteBool("", setting::kCheckUpdates, false));
  ASSERT_TRUE(core.WriteBool("", setting::kCheckMessages, false));
  EXPECT_EQ(ChildProcess({Helper()}).Wait(), 0);
  EXPECT_FALSE(std::filesystem::exists(root / "record"));
}

TEST_F(Qvntask, DailyHelperRunsTheCheckAtCheckTimeAndRunsOnce) {
  // CheckTime two seconds from now.
  const std::time_t due = std::time(nullptr) + 2;
  std::tm local{};
  ::localtime_r(&due, &local);
  const auto time = TryEncodeTime(local.tm_hour, local.tm_min, local.tm_sec);
  ASSERT_TRUE(time);
  ASSERT_TRUE(core.WriteInteger("", setting::kCheckInterval, 1));
  ASSERT_TRUE(core.WriteTime("", setting::kCheckTime, *time));

  ChildProcess daily({Helper(), "/R"});
  EXPECT_EQ(WaitForRecord(root / "record"), "1|/C|");
  // The helper stays for the next day; a second one ends at once.
  EXPECT_TRUE(
      WaitUntil([&] { return std::filesystem::exists(root / "KALVORN" / "KALVORN-qvntask.instance"); }));
  EXPECT_EQ(ChildProcess({Helper(), "/R"}).Wait(), 0);
}

}  // namespace
}  // namespace qvn::platform
