// The service-state check: maintenance flag, outdated modules and their
// packages, the version label, the write test, and the start-up tick that
// acts on the result.
#include "main/ServiceState.h"

#include <gtest/gtest.h>

#include "main/InteractiveStart.h"
#include "main/SessionFixture.h"
#include "main/Startup.h"

namespace qvn {
namespace {

using test::ReadFile;
using test::SessionFixture;

class ServiceState : public ::testing::Test {
 protected:
  void SetUp() override {
    f.products = {"{11111111-2222-3333-4444-555555555555}"};
    ASSERT_EQ(RunMainWindowSetup(f.S(), RunMode::Interactive), SetupOutcome::HandOver);
    f.fileVersions[f.Places().programFolder + "qvnus"] = "1.0.0";
    f.fileVersions[f.Places().programFolder + "libqvnres.so"] = "1.0.0";
  }
  std::string Package(const std::string& module) { return f.S().clientUpdateDir + module + ".zip"; }

  SessionFixture f;
};

TEST_F(ServiceState, UnreachableOrMissingClientIniIsANormalStart) {
  // 404 page: no keys, so nothing is disabled or outdated.
  EXPECT_FALSE(CheckServiceState(f.S()));
  EXPECT_FALSE(f.S().serviceDisabled);
  f.S().places.serverUrl = "http://127.0.0.1:1/";
  EXPECT_FALSE(CheckServiceState(f.S()));
  EXPECT_FALSE(f.S().serviceDisabled);
  EXPECT_TRUE(f.ui.messageBoxes.empty());
  EXPECT_TRUE(f.ui.versionLabels.empty());
}

TEST_F(ServiceState, MaintenanceFetchesNoPackage) {
  f.server.Put("client.ini", "[Info]\r\nServiceDisabled=1\r\n[Modules]\r\nqvnus=2.0.0\r\n");
  f.server.Put("qvnus.zip", "PK");
  EXPECT_FALSE(CheckServiceState(f.S()));
  EXPECT_TRUE(f.S().serviceDisabled);
  EXPECT_EQ(f.server.CountRequests("/qvnus.zip"), 0);
  EXPECT_TRUE(f.ui.messageBoxes.empty());
  EXPECT_FALSE(std::filesystem::exists(f.DataDir() + "client.ini"));
}

TEST_F(ServiceState, OutdatedModulesAreFetchedWithOneNotice) {
  // Exact match is current; values differing only in case or in blanks are
  // outdated; an empty value is skipped; a missing local file is outdated.
  f.fileVersions[f.Places().programFolder + "libqvnres.so"] = "1.0 Beta";
  f.fileVersions[f.Places().programFolder + "qvntask"] = "1.0 Beta";
  f.server.Put("client.ini",
               "[Info]\r\nServiceDisabled=0\r\n[Modules]\r\nqvnus=1.0.0\r\nlibqvnres.so=1.0 beta\r\n"
               "qvntask=1.0  Beta\r\nlibqvnref.so=\r\nqvntmd=1.0.0\r\n");
  for (const char* m : {"libqvnres.so", "qvntask", "qvntmd"}) f.server.Put(std::string(m) + ".zip", m);

  EXPECT_TRUE(CheckServiceState(f.S()));
  EXPECT_EQ(f.ui.messageBoxes, (std::vector<std::string>{std::string(kNewVersionText)}));
  EXPECT_EQ(f.ui.versionLabels, (std::vector<std::string>{"Aktualisierungen werden installiert..."}));
  for (const char* m : {"libqvnres.so", "qvntask", "qvntmd"}) EXPECT_EQ(ReadFile(Package(m)), m);
  EXPECT_EQ(f.server.CountRequests("/qvnus.zip"), 0);
  EXPECT_EQ(f.server.CountRequests("/libqvnref.so.zip"), 0);
  EXPECT_FALSE(std::filesystem::exists(f.DataDir() + "client.ini"));

  // The interactive caller hands the folder to the service updater and closes.
  f.started.clear();
  EXPECT_EQ(RunStartupTick(f.S()), StartupTickOutcome::UpdaterStarted);
  ASSERT_EQ(f.started.size(), 1u);
  EXPECT_EQ(f.started[0].first, f.Places().programFolder + "qvnupd");
  EXPECT_EQ(f.started[0].second, f.S().clientUpdateDir);
  EXPECT_TRUE(f.ui.closeRequested);
  EXPECT_TRUE(f.ui.sounds.empty());
}

TEST_F(ServiceState, APackageThatCouldNotBeStoredIsAFailedDownload) {
  // The client update folder cannot take files: the fetch works, the file is not there.
  std::filesystem::remove_all(f.S().clientUpdateDir);
  test::WriteFile(f.S().clientUpdateDir.substr(0, f.S().clientUpdateDir.size() - 1), "not a folder");
  f.server.Put("client.ini", "[Modules]\r\nqvntmd=2.0\r\n");
  f.server.Put("qvntmd.zip", "package-tmd");
  EXPECT_EQ(RunStartupTick(f.S()), StartupTickOutcome::Work);
  EXPECT_EQ(f.server.CountRequests("/qvntmd.zip"), 1);
  EXPECT_EQ(f.ui.versionLabels.back(), "Fehler beim Download: qvntmd");
  EXPECT_TRUE(f.started.empty());
  EXPECT_FALSE(f.ui.closeRequested);
}

TEST_F(ServiceState, TheSameOutdatedModulesAreHandedOverOnlyOnce) {
  // The server names a version that its package never delivers.
  f.server.Put("client.ini", "[Modules]\r\nqvnus=1.0.0\r\nqvntmd=2.0\r\nlibqvnres.so=2.0\r\n");
  for (const char* m : {"qvntmd", "libqvnres.so"}) f.server.Put(std::string(m) + ".zip", m);
  const auto nextStart = [this] {
    f.Rebuild();
    ASSERT_EQ(RunMainWindowSetup(f.S(), RunMode::Interactive), SetupOutcome::HandOver);
  };
  EXPECT_EQ(RunStartupTick(f.S()), StartupTickOutcome::UpdaterStarted);
  ASSERT_EQ(f.started.size(), 1u);

  // The service updater ran, yet the modules are as outdated as before: this
  // start goes on normally, without the notice and without fetching again.
  nextStart();
  EXPECT_EQ(RunStartupTick(f.S()), StartupTickOutcome::Work);
  EXPECT_TRUE(f.started.empty());
  EXPECT_TRUE(f.ui.messageBoxes.empty());
  EXPECT_EQ(f.server.CountRequests("/qvntmd.zip"), 1);
  EXPECT_EQ(f.ui.ButtonState(Button::Updates), true);

  // A new version on the server is handed over again, once.
  f.server.Put("client.ini", "[Modules]\r\nqvntmd=2.1\r\nlibqvnres.so=2.0\r\n");
  nextStart();
  EXPECT_EQ(RunStartupTick(f.S()), StartupTickOutcome::UpdaterStarted);
  nextStart();
  EXPECT_EQ(RunStartupTick(f.S()), StartupTickOutcome::Work);

  // Once the modules are current, a later outdated state is handed over anew.
  f.fileVersions[f.Places().programFolder + "qvntmd"] = "2.1";
  f.fileVersions[f.Places().programFolder + "libqvnres.so"] = "2.0";
  nextStart();
  EXPECT_EQ(RunStartupTick(f.S()), StartupTickOutcome::Work);
  f.fileVersions[f.Places().programFolder + "qvntmd"] = "1.0";
  nextStart();
  EXPECT_EQ(RunStartupTick(f.S()), StartupTickOutcome::UpdaterStarted);
}

TEST_F(ServiceState, AModuleNameLeadingOutsideFailsLikeADownloadAndTheOthersAreStillTried) {
  f.server.Put("client.ini", "[Modules]\r\n../outside=2.0\r\nsub/qvnus=2.0\r\nqvntmd=2.0\r\n");
  f.server.Put("qvntmd.zip", "package-tmd");
  EXPECT_FALSE(CheckServiceState(f.S()));
  EXPECT_EQ(f.ui.messageBoxes.size(), 1u);
  EXPECT_EQ(f.ui.versionLabels,
            (std::vector<std::string>{"Aktualisierungen werden installiert...",
                                      "Fehler beim Download: ../outside",
                                      "Fehler beim Download: sub/qvnus"}));
  EXPECT_EQ(f.server.Requests(), (std::vector<std::string>{"/client.ini", "/qvntmd.zip"}));
  EXPECT_FALSE(std::filesystem::exists(f.DataDir() + "outside.zip"));
  EXPECT_EQ(ReadFile(Package("qvntmd")), "package-tmd");
}

TEST_F(ServiceState, BackgroundModeOnlyReadsTheMaintenanceFlag) {
  f.S().backgroundMode = true;
  f.server.Put("client.ini", "[Modules]\r\nqvntmd=2.0\r\n");
  f.server.Put("qvntmd.zip", "package-tmd");
  f.S().appFolderWritable = false;
  EXPECT_FALSE(CheckServiceState(f.S()));
  EXPECT_EQ(f.server.Requests(), (std::vector<std::string>{"/client.ini"}));
  EXPECT_TRUE(f.ui.messageBoxes.empty());
  EXPECT_TRUE(f.ui.versionLabels.empty());
}

TEST_F(ServiceState, UnwritableProgramFolderShowsTheAdminMessageAtEveryStart) {
  f.S().appFolderWritable = false;
  f.server.Put("client.ini", "[Modules]\r\nqvnus=1.0.0\r\n");
  EXPECT_EQ(RunStartupTick(f.S()), StartupTickOutcome::Work);
  EXPECT_EQ(f.ui.messageBoxes, (std::vector<std::string>{std::string(kAdminRightsText)}));
  EXPECT_EQ(f.ui.ButtonState(Button::Updates), true);
  EXPECT_EQ(f.ui.sounds, (std::vector<std::string>{"WAVE_STARTUP"}));
  EXPECT_FALSE(f.ui.closeRequested);

  // Outdated with an unwritable folder: packages fetched, no service updater.
  f.ui = test::RecordingClientUi();
  f.S().startupTickDone = false;  // the tick of a new start
  f.server.Put("client.ini", "[Modules]\r\nqvntmd=2.0\r\n");
  f.server.Put("qvntmd.zip", "p");
  EXPECT_EQ(RunStartupTick(f.S()), StartupTickOutcome::Work);
  EXPECT_TRUE(f.started.empty());
}

TEST_F(ServiceState, MaintenanceAtTheStartupTickClosesWithItsMessage) {
  f.server.Put("client.ini", "[Info]\r\nServiceDisabled=7\r\n");
  EXPECT_EQ(RunStartupTick(f.S()), StartupTickOutcome::Maintenance);
  EXPECT_TRUE(f.ui.sounds.empty());
  for (Button b : {Button::Updates, Button::Alerts, Button::Options}) EXPECT_EQ(f.ui.ButtonState(b), false);
  EXPECT_EQ(f.ui.messageBoxes.back(), std::string(kMaintenanceText));
  EXPECT_TRUE(f.ui.closeRequested);
}

TEST_F(ServiceState, NoProductsNeverAsksTheServer) {
  f.S().hasProducts = false;
  EXPECT_EQ(RunStartupTick(f.S()), StartupTickOutcome::Work);
  EXPECT_TRUE(f.server.Requests().empty());
  EXPECT_EQ(f.ui.ButtonState(Button::Alerts), false);
}

TEST_F(ServiceState, DamagedClientIniIsANormalStart) {
  std::string binary(70000, '\0');
  for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>((i * 7919) & 0xFF);
  for (const std::string& body : {binary, std::string("[Modules]\r\n[Info]\r\n"),
                                  std::string(3u << 20, '['), std::string("ServiceDisabled=1\r\n[Modules]\r\n=\r\n")}) {
    f.server.Put("client.ini", body);
    EXPECT_FALSE(CheckServiceState(f.S()));
    EXPECT_FALSE(f.S().serviceDisabled);
  }
}

}  // namespace
}  // namespace qvn
