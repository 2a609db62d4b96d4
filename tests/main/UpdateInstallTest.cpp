// The installation operation end to end through the recording port: catalog,
// download and verification, extraction of real 7-Zip packages, recording and
// history; and each way it can fail or be cancelled.
#include "main/UpdateInstall.h"

#include <algorithm>
#include <cctype>

#include "main/History.h"
#include "main/InstallationFingerprint.h"
#include "main/UpdateCatalog.h"
#include "main/UpdateDownload.h"
#include "main/UpdateFixture.h"
#include "platform/Locale.h"
#include "support/FileUtil.h"

namespace qvn::test {
namespace {

constexpr const char* kAborted = "Der Updatevorgang wurde abgebrochen.";

class UpdateInstallTest : public UpdateFixture {
 protected:
  void SetUp() override {
    UpdateFixture::SetUp();
    prod1 = AddProduct(kApp1, "prod1");
    prod2 = AddProduct(kApp2, "prod2");
    WriteAll(prod1 / "alpha.exe", "alpha program v1");
    WriteAll(prod1 / "alpha.dll", "alpha library v1");
    WriteAll(prod1 / "zz-last.txt", "listed last");
    WriteAll(prod2 / "beta.dll", "beta library v1");
  }

  // Two updates: a new alpha.dll (Exec: alpha.exe) and a new beta.dll.
  void PublishBoth() {
    PublishUpdate(kApp1, "AAAA0002", "Alpha", "alpha.dll", "alpha library v2",
                  "ExecAfterInstall=alpha.exe\n");
    PublishUpdate(kApp2, "BBBB0002", "Beta", "beta.dll", "beta library v2");
  }

  void RefreshAndInstall() {
    RefreshUpdateCatalog(*session);
    InstallSelectedUpdates(*session);
  }

  bool Recorded(const std::string& app) {
    return !core->ReadString(app, setting::kUpdateID, "").empty();
  }

  fs::path prod1, prod2;
};

TEST_F(UpdateInstallTest, InstallsRecordsAndReportsEverySelectedUpdate) {
  PublishBoth();
  RefreshAndInstall();

  EXPECT_EQ(ReadAll(prod1 / "alpha.dll"), "alpha library v2");
  EXPECT_EQ(ReadAll(prod2 / "beta.dll"), "beta library v2");
  EXPECT_TRUE(ui.messageBoxes.empty());

  // Settings: the update and the fingerprint of the folder as it is now.
  EXPECT_EQ(core->ReadString(kApp1, setting::kUpdateID, ""), "AAAA0002");
  EXPECT_EQ(core->ReadString(kApp1, setting::kLayoutID, ""), InstallationFingerprint(prod1));
  EXPECT_EQ(core->ReadString(kApp2, setting::kUpdateID, ""), "BBBB0002");
  EXPECT_FALSE(fs::exists(fs::path(session->cacheDir) / kApp1));
  EXPECT_FALSE(fs::exists(fs::path(session->cacheDir) / kApp2));

  // History: one line per update, Windows-1252, CR LF.
  const std::string today = platform::FormatDateTime("dd.MM.yyyy", Now());
  EXPECT_EQ(ReadAll(session->historyFile),
            Utf8ToCp1252(HistoryLine(kApp1, "AAAA0002", "KALVORN® Alpha", today) + "\r\n" +
                         HistoryLine(kApp2, "BBBB0002", "KALVORN® Beta", today) + "\r\n"));
  // Log file: one line without line end; the moment as a DOS date-time.
  const std::vector<std::string> log =
      SplitFields(Cp1252ToUtf8(ReadAll(LogFilePath(*session, kApp1, "AAAA0002"))));
  ASSERT_EQ(log.size(), 6u);
  EXPECT_EQ(log[0], "KALVORN® Alpha");
  EXPECT_EQ(log[1], "AAAA0002");
  EXPECT_EQ(log[2].size(), 8u);
  EXPECT_NE(log[2], "00000000");
  EXPECT_EQ(log[3], "Neu in Alpha");
  EXPECT_EQ(log[4], "http://example.invalid/AAAA0002");
  EXPECT_EQ(log[5], "alpha.dll;");

  // The report carries update ID and local update text back to back; the
  // named program is started from the install folder.
  EXPECT_EQ(CountRequests("/ok.php?v=AAAA0002LOC1"), 1);
  EXPECT_EQ(CountRequests("/ok.php?v=BBBB0002L 2&x=1"), 1);
  EXPECT_EQ(started, std::vector<std::string>{(prod1 / "alpha.exe").string() + "|"});

  // The progress page, from start to success notice.
  EXPECT_EQ(ui.pages, std::vector<int>{kPageProgress});
  EXPECT_EQ(ui.statuses,
            (std::vector<std::string>{
                "Update wird vorbereitet...", "Updates für KALVORN® Alpha\rwerden heruntergeladen...",
                "Updates für KALVORN® Beta\rwerden heruntergeladen...",
                "Die Installation wird vorbereitet...", "Update für KALVORN® Alpha wird installiert...",
                "Update für KALVORN® Beta wird installiert...",
                "Die ausgewählten Produktupdates\rwurden erfolgreich installiert."}));
  EXPECT_EQ(ui.cancelButton, (std::pair<std::string, int>{"OK", 1}));
  EXPECT_EQ(ui.sounds, std::vector<std::string>{"WAVE_NOTIFY"});
  EXPECT_EQ(ui.progress.back(), (std::pair<long long, long long>{100, 100}));
  // No control keeps the focus and the gauge is back in its design colour
  // before the progress page shows; it fades out after the success notice.
  const auto at = [this](const std::string& line) {
    return std::find(ui.log.begin(), ui.log.end(), line) - ui.log.begin();
  };
  EXPECT_LT(at("ClearFocus"), at("ShowPage: 4"));
  EXPECT_LT(at("ResetGauge"), at("ShowPage: 4"));
  EXPECT_EQ(ui.gaugeResets, 1);
  EXPECT_EQ(ui.log.back(), "FadeOutGauge");
  // "OK" now leads back to the start page instead of cancelling.
  btCancelUpdateClick(*session);
  EXPECT_EQ(ui.pages.back(), kPageStart);
  EXPECT_FALSE(ui.cancel);

  // The next opening of the updates page no longer offers them and lists the history.
  RefreshUpdateCatalog(*session);
  EXPECT_EQ(session->updateCount, 0);
  ASSERT_EQ(ui.historyRows.size(), 2u);
  EXPECT_EQ(ui.CounterValue(Counter::InstalledUpdates), 2);
  lvHistoryDblClick(*session, ui.historyRows[0]);
  ASSERT_EQ(ui.details.size(), 1u);
  EXPECT_EQ(ui.details[0].description, "Neu in Alpha");
  EXPECT_EQ(ui.details[0].sizeLine.rfind("Installationsdatum: " + today + " ", 0), 0u);
}

TEST_F(UpdateInstallTest, ASeparatorInTheServerTitleLeavesTheHistoryColumnsInPlace) {
  PublishUpdate(kApp1, "AAAA0002", "Al\x01pha\x01\x1f", "alpha.dll", "alpha library v2");
  RefreshAndInstall();
  ASSERT_TRUE(Recorded(kApp1));

  RefreshUpdateCatalog(*session);
  const std::string today = platform::FormatDateTime("dd.MM.yyyy", Now());
  ASSERT_EQ(ui.historyRows.size(), 1u);
  EXPECT_EQ(ui.historyRows[0], (HistoryRow{"KALVORN® Alpha", "#AAAA0002", today,
                                           std::string(kApp1) + "/AAAA0002"}));
  lvHistoryDblClick(*session, ui.historyRows[0]);
  ASSERT_EQ(ui.details.size(), 1u);
  EXPECT_EQ(ui.details[0].title, "KALVORN® Alpha");
  EXPECT_EQ(ui.details[0].updateId, "AAAA0002");
  EXPECT_EQ(ui.details[0].description, "Neu in Alpha");
  EXPECT_EQ(ui.details[0].link, "http://example.invalid/AAAA0002");
  EXPECT_EQ(ui.details[0].sizeLine.rfind("Installationsdatum: " + today + " ", 0), 0u);
}

TEST_F(UpdateInstallTest, OnlyDifferingModulesAreFetchedAndUnneededUpdatesStillRecorded) {
  // BuildLayout: alpha.exe has the expected version, alpha.dll not; BinaryLayout
  // names a file that is current. Current files in sub-folders (either
  // separator) need nothing either. The second update needs nothing at all;
  // it names a program in a sub-folder to start, the first one a program
  // outside the install folder, which is not started.
  const std::string sig = PublishPackage(kApp1, "AAAA0003", "alpha.dll", "alpha library v3");
  versions[(prod1 / "alpha.exe").string()] = "1.0.0.7";
  versions[(prod1 / "alpha.dll").string()] = "1.0.0.6";
  versions[(prod1 / "plugins" / "delta.dll").string()] = "2.1";
  WriteAll(prod1 / "plugins" / "gamma.dll", "gamma library");
  PublishLayout(kApp1, "AAAA0003");
  PublishIni(kApp1, "AAAA0003",
             "[Info]\nTitle=Alpha\nExecAfterInstall=..\\alpha.exe\n[BuildLayout]\nalpha.exe=1.0.0.7\n"
             "alpha.dll=1.0.0.7\nplugins/delta.dll=2.1\n"
             "[BinaryLayout]\nzz-last.txt=" + CrcText(CrcOfBytes("listed last")) +
             "\nplugins\\gamma.dll=" + CrcText(CrcOfBytes("gamma library")) +
             "\n[Signature]\nalpha.dll=" + sig + "\n");
  PublishLayout(kApp2, "BBBB0003");
  PublishIni(kApp2, "BBBB0003", "[Info]\nTitle=Beta\nExecAfterInstall=bin\\beta.exe\n[BinaryLayout]\nbeta.dll=" +
                                    CrcText(CrcOfBytes("beta library v1")) + "\n");
  RefreshAndInstall();

  EXPECT_TRUE(ui.messageBoxes.empty());
  EXPECT_EQ(started, std::vector<std::string>{(prod2 / "bin" / "beta.exe").string() + "|"});
  EXPECT_EQ(ReadAll(prod1 / "alpha.dll"), "alpha library v3");
  EXPECT_EQ(CountRequests(".upd"), 1);
  EXPECT_EQ(core->ReadString(kApp2, setting::kUpdateID, ""), "BBBB0003");
  const std::vector<std::string> log =
      SplitFields(Cp1252ToUtf8(ReadAll(LogFilePath(*session, kApp2, "BBBB0003"))));
  ASSERT_EQ(log.size(), 6u);
  EXPECT_EQ(log[5], "");
  EXPECT_EQ(CountRequests("/ok.php?v=BBBB0003L 2&x=1"), 1);
}

TEST_F(UpdateInstallTest, WrongChecksumIsReportedOnTheDesktopAndNothingInstalled) {
  PublishBoth();
  // Product 2's row is the second of the list; its package's signature is wrong.
  PublishIni(kApp2, "BBBB0002", "[Info]\nTitle=Beta\n[BinaryLayout]\nbeta.dll=00000000\n"
                                "[Signature]\nbeta.dll=0badc0de\n");
  RefreshUpdateCatalog(*session);
  SetUpdateChecked(*session, 0, false);  // unchecked rows still count for the report name
  InstallSelectedUpdates(*session);

  const fs::path package = CacheFolder(kApp2, "BBBB0002") / "beta.dll.upd";
  const std::string received = CrcText(CrcOfBytes(ReadAll(serverRoot / Folder(kApp2) / "BBBB0002_beta.dll.upd")));
  EXPECT_EQ(ReadAll(desktop / "Update Service Error 1-0.txt"),
            Utf8ToCp1252("Application Title : KALVORN® Beta\r\n"
                         "Application ID    : " + std::string(kApp2) + "\r\n"
                         "Update ID         : BBBB0002\r\n"
                         "CRC error module  : beta.dll\r\n"
                         "CRC file name     : " + package.string() + "\r\n"
                         "Expected CRC      : 0badc0de\r\n"
                         "Received CRC      : " + received + "\r\n"));
  EXPECT_FALSE(fs::exists(package));
  ASSERT_EQ(ui.messageBoxes.size(), 1u);
  EXPECT_EQ(ui.messageBoxes[0],
            "Beim Herunterladen der Update-Komponenten für\r\nKALVORN® Beta ist ein Fehler "
            "aufgetreten:\r\n\r\nModulsignatur fehlerhaft: beta.dll");
  EXPECT_EQ(ui.pages.back(), kPageStart);
  EXPECT_EQ(ReadAll(prod2 / "beta.dll"), "beta library v1");
  EXPECT_FALSE(Recorded(kApp2));
}

// Failures of phase 1, each ending without installation, with its message.
struct FetchFailure {
  const char* name;
  const char* message;  // after the common head
};

class FetchFailureTest : public UpdateInstallTest, public ::testing::WithParamInterface<FetchFailure> {};

TEST_P(FetchFailureTest, EndsWithoutInstallation) {
  const std::string which = GetParam().name;
  PublishBoth();
  std::string module = "beta.dll";
  if (which == "Broken") {
    brokenPaths.insert("/" + Folder(kApp2) + "/BBBB0002_beta.dll.upd");
  } else if (which == "Missing") {
    fs::remove(serverRoot / Folder(kApp2) / "BBBB0002_beta.dll.upd");  // an error page arrives
  } else if (which == "LowerCaseSignature") {
    // The right checksum in lower case: the comparison is exact. (The package
    // is packed again until its checksum has a letter at all.)
    std::string signature;
    for (int i = 0; i < 20 && signature.find_first_of("ABCDEF") == std::string::npos; ++i) {
      signature = PublishPackage(kApp2, "BBBB0002", "beta.dll", "beta library v2");
    }
    ASSERT_NE(signature.find_first_of("ABCDEF"), std::string::npos);
    for (char& c : signature) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    PublishIni(kApp2, "BBBB0002", "[Info]\nTitle=Beta\n[BinaryLayout]\nbeta.dll=00000000\n"
                                  "[Signature]\nbeta.dll=" + signature + "\n");
  } else if (which == "SubFolder") {
    // A needed module in a sub-folder: its package has no place in the cache.
    module = "sub\\beta.dll";
    PublishIni(kApp2, "BBBB0002", "[Info]\nTitle=Beta\n[BinaryLayout]\nsub\\beta.dll=12345678\n");
  } else if (which == "OutsideFolder") {
    module = "../beta.dll";
    PublishIni(kApp2, "BBBB0002", "[Info]\nTitle=Beta\n[BinaryLayout]\n../beta.dll=00000000\n");
  } else if (which == "Unreadable") {
    // Something that is no file stands where the package is expected.
    RefreshUpdateCatalog(*session);
    fs::create_directories(CacheFolder(kApp2, "BBBB0002") / "beta.dll.upd");
  }
  RefreshAndInstall();

  ASSERT_EQ(ui.messageBoxes.size(), 1u);
  EXPECT_EQ(ui.messageBoxes[0], "Beim Herunterladen der Update-Komponenten für\r\nKALVORN® Beta ist "
                                "ein Fehler aufgetreten:\r\n\r\n" + std::string(GetParam().message));
  EXPECT_EQ(ui.pages.back(), kPageStart);
  EXPECT_FALSE(fs::exists(CacheFolder(kApp2, "BBBB0002") / "beta.dll.upd"));
  EXPECT_FALSE(fs::exists(root / "beta.dll"));
  // The other update was fetched and verified, but nothing is installed.
  EXPECT_TRUE(fs::exists(CacheFolder(kApp1, "AAAA0002") / "alpha.dll.upd"));
  EXPECT_EQ(ReadAll(prod1 / "alpha.dll"), "alpha library v1");
  EXPECT_FALSE(Recorded(kApp1));
  EXPECT_FALSE(Recorded(kApp2));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FetchFailureTest,
    ::testing::Values(FetchFailure{"Broken", "Download fehlgeschlagen: beta.dll"},
                      FetchFailure{"LowerCaseSignature", "Modulsignatur fehlerhaft: beta.dll"},
                      FetchFailure{"SubFolder", "Download fehlgeschlagen: sub\\beta.dll"},
                      FetchFailure{"Missing", "Modulsignatur fehlerhaft: beta.dll"},
                      FetchFailure{"OutsideFolder", "Download fehlgeschlagen: ../beta.dll"},
                      FetchFailure{"Unreadable", "Modulsignatur fehlerhaft: beta.dll"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdateInstallTest, RunningProgramBlocksEveryInstallationAndNamesTheFirstTitle) {
  PublishBoth();
  blocked.insert((prod2 / "beta.dll").string());
  RefreshAndInstall();
  ASSERT_EQ(ui.messageBoxes.size(), 1u);
  EXPECT_EQ(ui.messageBoxes[0],
            "Ein oder mehrere Produktupdates können zur Zeit nicht installiert werden, da die "
            "betroffenen Host-Anwendungen noch aktiv sind und vor der Installation erst geschlossen "
            "werden müssen:\r\n\r\nKALVORN® Beta");
  EXPECT_EQ(ui.pages.back(), kPageStart);
  EXPECT_EQ(ReadAll(prod1 / "alpha.dll"), "alpha library v1");
  EXPECT_TRUE(fs::exists(CacheFolder(kApp1, "AAAA0002") / "alpha.dll.upd"));  // kept for later
  EXPECT_FALSE(Recorded(kApp1));
}

// Packages that pass their checksum but cannot be extracted: the modules
// before stay installed, nothing is recorded, the packages stay cached.
class ExtractionFailureTest : public UpdateInstallTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ExtractionFailureTest, EndsWithTheExtractionMessage) {
  const std::string which = GetParam();
  PublishBoth();
  const fs::path betaPackage = serverRoot / Folder(kApp2) / "BBBB0002_beta.dll.upd";
  if (which == "WrongPassword") {
    PublishPackage(kApp2, "BBBB0002", "beta.dll", "beta library v2", "another password");
  } else {  // NotAnArchive: an archive-level error of the extractor
    WriteAll(betaPackage, "this is not a zip archive at all");
  }
  PublishIni(kApp2, "BBBB0002", "[Info]\nTitle=Beta\n[BinaryLayout]\nbeta.dll=00000000\n"
                                "[Signature]\nbeta.dll=" + CrcText(CrcOfBytes(ReadAll(betaPackage))) + "\n");
  RefreshAndInstall();

  ASSERT_EQ(ui.messageBoxes.size(), 1u);
  EXPECT_EQ(ui.messageBoxes[0],
            "Beim Installieren einer Updatekomponente ist ein Fehler aufgetreten:\r\nKALVORN® Beta\r\nbeta.dll");
  EXPECT_EQ(ui.pages.back(), kPageStart);
  EXPECT_EQ(ReadAll(prod1 / "alpha.dll"), "alpha library v2");
  EXPECT_EQ(ReadAll(prod2 / "beta.dll"), "beta library v1");
  EXPECT_FALSE(Recorded(kApp1));
  EXPECT_FALSE(fs::exists(session->historyFile));
  EXPECT_TRUE(fs::exists(CacheFolder(kApp2, "BBBB0002") / "beta.dll.upd"));
  EXPECT_TRUE(started.empty());
}

INSTANTIATE_TEST_SUITE_P(Packages, ExtractionFailureTest,
                         ::testing::Values("WrongPassword", "NotAnArchive"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(UpdateInstallTest, CancelDuringDownloadLeavesNoPackage) {
  PublishBoth();
  stallingPath = "/" + Folder(kApp1) + "/AAAA0002_alpha.dll.upd";
  RefreshAndInstall();
  EXPECT_EQ(ui.messageBoxes, std::vector<std::string>{kAborted});
  EXPECT_EQ(ui.pages.back(), kPageStart);
  EXPECT_FALSE(fs::exists(CacheFolder(kApp1, "AAAA0002") / "alpha.dll.upd"));
  EXPECT_EQ(CountRequests("BBBB0002_beta.dll.upd"), 0);  // later updates not started
  EXPECT_FALSE(Recorded(kApp1));
  // The gauge moved while the body came in.
  EXPECT_GE(ui.progress.size(), 3u);
}

TEST_F(UpdateInstallTest, CancelDuringExtractionKeepsWhatWasExtractedButRecordsNothing) {
  PublishBoth();
  ui.cancelOnStatus = "Update für KALVORN® Alpha";
  RefreshAndInstall();
  EXPECT_EQ(ui.messageBoxes, std::vector<std::string>{kAborted});
  EXPECT_EQ(ui.pages.back(), kPageStart);
  EXPECT_EQ(ReadAll(prod1 / "alpha.dll"), "alpha library v2");
  EXPECT_EQ(ReadAll(prod2 / "beta.dll"), "beta library v1");
  EXPECT_FALSE(Recorded(kApp1));
  EXPECT_FALSE(fs::exists(session->historyFile));
}

TEST_F(UpdateInstallTest, ListChangedWhileDownloadingDoesNotDisturbTheOperation) {
  PublishBoth();
  RefreshUpdateCatalog(*session);
  // The user opens the updates page again while the packages come in.
  ui.onPump = [this] {
    if (!ui.statuses.empty() && ui.statuses.back().rfind("Updates für", 0) == 0) {
      session->updates.clear();
    }
  };
  InstallSelectedUpdates(*session);
  EXPECT_TRUE(ui.messageBoxes.empty());
  EXPECT_EQ(ReadAll(prod1 / "alpha.dll"), "alpha library v2");
  EXPECT_EQ(ReadAll(prod2 / "beta.dll"), "beta library v2");
}

TEST_F(UpdateInstallTest, SecondStartWhileRunningIsIgnored) {
  PublishBoth();
  RefreshUpdateCatalog(*session);
  // The user clicks the install button again while the packages come in.
  int nestedStarts = 0;
  ui.onPump = [this, &nestedStarts] {
    if (nestedStarts++ < 3) InstallSelectedUpdates(*session);
  };
  InstallSelectedUpdates(*session);
  EXPECT_EQ(std::count(ui.statuses.begin(), ui.statuses.end(), "Update wird vorbereitet..."), 1);
  EXPECT_TRUE(ui.messageBoxes.empty());
  EXPECT_EQ(CountRequests("AAAA0002_alpha.dll.upd"), 1);
  EXPECT_EQ(CountRequests("BBBB0002_beta.dll.upd"), 1);
  EXPECT_EQ(ReadAll(prod2 / "beta.dll"), "beta library v2");
  EXPECT_FALSE(session->operationRunning);
}

TEST_F(UpdateInstallTest, DamagedCachedPackageIsDroppedAndFetchedAgainNextTime) {
  PublishUpdate(kApp1, "AAAA0002", "Alpha", "alpha.dll", "alpha library v2");
  RefreshUpdateCatalog(*session);
  WriteAll(CacheFolder(kApp1, "AAAA0002") / "alpha.dll.upd", "left over from an earlier attempt");
  InstallSelectedUpdates(*session);
  ASSERT_EQ(ui.messageBoxes.size(), 1u);
  EXPECT_NE(ui.messageBoxes[0].find("Modulsignatur fehlerhaft: alpha.dll"), std::string::npos);
  EXPECT_TRUE(fs::exists(desktop / "Update Service Error 0-0.txt"));
  EXPECT_EQ(CountRequests(".upd"), 0);  // the cached package was taken as it was
  EXPECT_FALSE(fs::exists(CacheFolder(kApp1, "AAAA0002") / "alpha.dll.upd"));

  ui.messageBoxes.clear();
  RefreshAndInstall();
  EXPECT_TRUE(ui.messageBoxes.empty());
  EXPECT_EQ(CountRequests(".upd"), 1);
  EXPECT_EQ(ReadAll(prod1 / "alpha.dll"), "alpha library v2");
}

TEST_F(UpdateInstallTest, NothingCheckedStillEndsWithTheSuccessNotice) {
  PublishBoth();
  RefreshUpdateCatalog(*session);
  SetUpdateChecked(*session, 0, false);
  SetUpdateChecked(*session, 1, false);
  InstallSelectedUpdates(*session);
  EXPECT_TRUE(ui.messageBoxes.empty());
  EXPECT_EQ(ui.cancelButton, (std::pair<std::string, int>{"OK", 1}));
  EXPECT_EQ(CountRequests(".upd"), 0);
  EXPECT_FALSE(Recorded(kApp1));
  EXPECT_FALSE(Recorded(kApp2));
}

TEST_F(UpdateInstallTest, ProgramFolderNotWritableInstallsNothing) {
  PublishBoth();
  session->appFolderWritable = false;
  RefreshAndInstall();
  EXPECT_EQ(ui.messageBoxes,
            std::vector<std::string>{"Zum Installieren von Updates müssen Sie über uneingeschränkte "
                                     "Administratorrechte auf diesem Computer verfügen."});
  EXPECT_EQ(ui.pages.back(), kPageStart);
  EXPECT_EQ(ReadAll(prod1 / "alpha.dll"), "alpha library v1");
}

TEST_F(UpdateInstallTest, BackgroundPreDownloadVerifiesSilentlyAndTheInstallationReusesIt) {
  PublishBoth();
  session->backgroundMode = true;
  RefreshAndInstall();
  EXPECT_TRUE(fs::exists(CacheFolder(kApp1, "AAAA0002") / "alpha.dll.upd"));
  EXPECT_TRUE(fs::exists(CacheFolder(kApp2, "BBBB0002") / "beta.dll.upd"));
  EXPECT_EQ(ReadAll(prod1 / "alpha.dll"), "alpha library v1");
  EXPECT_TRUE(ui.statuses.empty());
  EXPECT_TRUE(ui.messageBoxes.empty());
  EXPECT_TRUE(ui.pages.empty());
  EXPECT_TRUE(ui.progress.empty());

  session->backgroundMode = false;
  RefreshAndInstall();
  EXPECT_TRUE(ui.messageBoxes.empty());
  EXPECT_EQ(ReadAll(prod1 / "alpha.dll"), "alpha library v2");
  EXPECT_EQ(CountRequests(".upd"), 2);  // each package fetched once
}

TEST_F(UpdateInstallTest, BackgroundFailureIsSilent) {
  PublishBoth();
  PublishIni(kApp2, "BBBB0002", "[Info]\nTitle=Beta\n[BinaryLayout]\nbeta.dll=00000000\n"
                                "[Signature]\nbeta.dll=0BADC0DE\n");
  session->backgroundMode = true;
  RefreshAndInstall();
  EXPECT_TRUE(ui.messageBoxes.empty());
  EXPECT_TRUE(fs::exists(desktop / "Update Service Error 1-0.txt"));
  EXPECT_TRUE(fs::exists(CacheFolder(kApp1, "AAAA0002") / "alpha.dll.upd"));
}

TEST_F(UpdateInstallTest, SameUpdateTwiceOnOneDayKeepsOneHistoryLine) {
  const std::string today = platform::FormatDateTime("dd.MM.yyyy", Now());
  ASSERT_TRUE(SaveLines({HistoryLine(kApp1, "AAAA0002", "KALVORN® Alpha", "01.01.2020"),
                         HistoryLine(kApp1, "aaaa0002", "KALVORN® ALPHA", today)},
                        session->historyFile));
  PublishUpdate(kApp1, "AAAA0002", "Alpha", "alpha.dll", "alpha library v2");
  RefreshAndInstall();
  std::vector<std::string> lines;
  ASSERT_TRUE(LoadLines(lines, session->historyFile));
  EXPECT_EQ(lines.size(), 2u);
  EXPECT_TRUE(Recorded(kApp1));
}

TEST_F(UpdateInstallTest, UnreadableHistoryIsKeptAndTheRestIsRecorded) {
  fs::create_directories(session->historyFile);
  WriteAll(fs::path(session->historyFile) / "keep", "old history");
  PublishUpdate(kApp1, "AAAA0002", "Alpha", "alpha.dll", "alpha library v2");
  RefreshAndInstall();
  EXPECT_TRUE(ui.messageBoxes.empty());
  EXPECT_EQ(ReadAll(fs::path(session->historyFile) / "keep"), "old history");
  EXPECT_TRUE(Recorded(kApp1));
  EXPECT_TRUE(fs::exists(LogFilePath(*session, kApp1, "AAAA0002")));
  EXPECT_EQ(ui.cancelButton.second, 1);
}

TEST_F(UpdateInstallTest, MissingDesktopAndInstallFolderGiveClearMessages) {
  PublishUpdate(kApp1, "AAAA0002", "Alpha", "alpha.dll", "alpha library v2");
  ASSERT_TRUE(core->WriteString(kApp1, setting::kInstallPath, ""));
  session->places.desktopFolder = (root / "no such desktop").string() + "/";
  RefreshAndInstall();
  EXPECT_EQ(ui.messageBoxes,
            std::vector<std::string>{"Beim Installieren einer Updatekomponente ist ein Fehler "
                                     "aufgetreten:\r\nKALVORN® Alpha\r\nalpha.dll"});
  EXPECT_FALSE(fs::exists("alpha.dll"));
  EXPECT_FALSE(Recorded(kApp1));

  // A wrong package with no desktop to report on still ends with its message.
  ui.messageBoxes.clear();
  PublishIni(kApp1, "AAAA0002", "[Info]\nTitle=Alpha\n[BinaryLayout]\nalpha.dll=0\n[Signature]\nalpha.dll=1\n");
  fs::remove_all(fs::path(session->cacheDir) / kApp1);
  RefreshAndInstall();
  ASSERT_EQ(ui.messageBoxes.size(), 1u);
  EXPECT_NE(ui.messageBoxes[0].find("Modulsignatur fehlerhaft: alpha.dll"), std::string::npos);
  EXPECT_FALSE(fs::exists(root / "no such desktop"));
}

TEST(UpdateGauge, NeverDividesByZeroAndStaysWithinTheBar) {
  struct Case {
    uint64_t done, total, progress, max;
    long long percent;
  } cases[] = {
      {0, 1000, 500, 1000, 50}, {500, 1000, 250, 500, 75}, {0, 0, 30, 120, 25},
      {0, 0, 0, 0, 0},          {900, 1000, 900, 900, 100}, {0, 5'000'000'000ull, 2'500'000'000ull, 0, 50},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GaugePercent(c.done, c.total, c.progress, c.max), c.percent)
        << c.done << " " << c.total << " " << c.progress << " " << c.max;
  }
}

TEST(UpdateNames, ReportNameAndPackagePassword) {
  EXPECT_EQ(ChecksumErrorReportName(2, 1), "Update Service Error 2-1.txt");
  EXPECT_EQ(PackagePassword(kApp1, "AAAA0001"), std::string(kApp1) + "AAAA0001");
  EXPECT_EQ(PackagePassword(kApp1, "AAAA0001").size(), 46u);
}

}  // namespace
}  // namespace qvn::test
