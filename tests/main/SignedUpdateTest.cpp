// Signed mode against a server tree laid out and signed by qvnpkg: the whole
// flow from the background check to the installation, and a table of
// tamperings, each ending with nothing installed and the outcome of a failed
// fetch or a failed package check.
#include <cstdlib>

#include "main/BackgroundCheck.h"
#include "main/ServiceState.h"
#include "main/UpdateCatalog.h"
#include "main/UpdateDownload.h"
#include "main/UpdateFixture.h"
#include "main/MessageList.h"
#include "support/MetadataFetch.h"
#include "support/Sha256.h"
#include "support/ZipWriter.h"

namespace qvn::test {
namespace {

constexpr const char* kServerError =
    "Beim Kontaktieren des Update-Servers ist ein Fehler aufgetreten. Bitte wiederholen Sie den "
    "Vorgang später.";
constexpr int64_t kDay = 86400;

std::string Quote(const std::string& text) { return "'" + text + "'"; }

class SignedUpdateTest : public UpdateFixture {
 public:
  // The tamperings of the table below work on these.
  using UpdateFixture::root;
  using UpdateFixture::serverRoot;
  using UpdateFixture::session;
  using UpdateFixture::Folder;

  void SetUp() override {
    UpdateFixture::SetUp();
    keys = root / "keys";
    ASSERT_TRUE(Qvnpkg("keygen --out " + Quote(keys.string())));
    maker = MakerKey::Load(keys / "maker.key");
    ASSERT_TRUE(maker);
    Trust({maker->PublicKey()});
    prod1 = AddProduct(kApp1, "prod1");
    WriteAll(prod1 / "alpha.dll", "alpha library v1");
    WriteAll(prod1 / "alpha.exe", "alpha program v1");
  }

  void Trust(std::vector<MakerPublicKey> trusted) {
    session->metadataTrust = MetadataTrust::WithKeys(std::move(trusted), session->dataDir + "signatures.dat");
  }

  bool Qvnpkg(const std::string& arguments) {
    const std::string command =
        std::string(QVN_BIN_DIR) + "/qvnpkg " + arguments + " > /dev/null 2>&1";
    return std::system(command.c_str()) == 0;
  }

  // An update of a product with its new files, published and signed by the tool.
  void Publish(const std::string& app, const std::string& updateId, const std::string& title,
               const std::map<std::string, std::string>& files) {
    const fs::path from = root / "release" / (Folder(app) + updateId);
    for (const auto& [name, content] : files) WriteAll(from / name, content);
    ASSERT_TRUE(Qvnpkg("publish update --root " + Quote(serverRoot.string()) + " --product " +
                       Quote(app) + " --update " + updateId + " --from " + Quote(from.string()) +
                       " --title " + Quote(title) + " --description " + Quote("Neu in " + title) +
                       " --date 2026-12-06 --key " + Quote((keys / "maker.key").string())));
  }

  void PublishAlpha() { Publish(kApp1, "AAAA0002", "Alpha", {{"alpha.dll", "alpha library v2"}}); }

  void RefreshAndInstall() {
    RefreshUpdateCatalog(*session);
    InstallSelectedUpdates(*session);
  }

  // Flips one byte of a file of the server tree.
  void Flip(const std::string& relative, size_t at) {
    std::string bytes = ReadAll(serverRoot / relative);
    ASSERT_LT(at, bytes.size());
    bytes[at] ^= 0x01;
    WriteAll(serverRoot / relative, bytes);
  }

  std::string AlphaPath(const std::string& name) const { return Folder(kApp1) + "/" + name; }

  fs::path keys, prod1;
  std::optional<MakerKey> maker;
};

// Appends four bytes to `bytes` so that its CRC-32 becomes `target`.
void ForgeCrc(std::string& bytes, uint32_t target) {
  uint32_t table[256];
  uint8_t index[256];
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
    index[c >> 24] = static_cast<uint8_t>(n);
  }
  uint8_t wanted[4];
  uint32_t t = ~target;
  for (int i = 3; i >= 0; --i) {
    wanted[i] = index[t >> 24];
    t = (t ^ table[wanted[i]]) << 8;
  }
  uint32_t r = ~CrcOfBytes(bytes);
  for (uint8_t w : wanted) {
    const auto b = static_cast<uint8_t>((r ^ w) & 0xFF);
    bytes.push_back(static_cast<char>(b));
    r = table[(r ^ b) & 0xFF] ^ (r >> 8);
  }
}

enum class Outcome {
  NotOffered,       // a failed layout.dat: the product has no update, nothing said
  ServerError,      // a failed update.ini: the catalog's error message
  ChecksumFailure,  // a package that fails its check: report and message
};

struct Tampering {
  const char* label;
  std::function<void(SignedUpdateTest&)> apply;
  Outcome outcome;
};

const Tampering kTamperings[] = {
    {"UpdateIniByteFlipped", [](SignedUpdateTest& t) { t.Flip(t.AlphaPath("AAAA0002_update.ini"), 20); },
     Outcome::ServerError},
    {"LayoutByteFlipped", [](SignedUpdateTest& t) { t.Flip(t.AlphaPath("layout.dat"), 7); },
     Outcome::NotOffered},
    {"SignatureByteFlipped",
     [](SignedUpdateTest& t) {
       const std::string sig = ReadAll(t.serverRoot / t.AlphaPath("layout.dat.sig"));
       t.Flip(t.AlphaPath("layout.dat.sig"), sig.find("Value=") + 10);
     },
     Outcome::NotOffered},
    {"PackageWithForgedCrc",
     [](SignedUpdateTest& t) {
       const fs::path package = t.serverRoot / t.AlphaPath("AAAA0002_alpha.dll.upd");
       const uint32_t crc = CrcOfBytes(ReadAll(package));
       WriteAll(t.root / "evil" / "alpha.dll", "malicious library");
       ZipWriter writer(package);
       ASSERT_TRUE(writer.AddFile(t.root / "evil" / "alpha.dll", "alpha.dll",
                                  std::string(kApp1) + "AAAA0002"));
       ASSERT_TRUE(writer.Finish());
       std::string forged = ReadAll(package);
       ForgeCrc(forged, crc);
       ASSERT_EQ(CrcOfBytes(forged), crc);
       WriteAll(package, forged);
     },
     Outcome::ChecksumFailure},
    {"UpdateIniOfAnotherProduct",
     [](SignedUpdateTest& t) {
       t.Publish(kApp2, "AAAA0002", "Beta", {{"alpha.dll", "other product's library"}});
       for (const char* suffix : {"", ".sig"}) {
         fs::copy_file(t.serverRoot / (SignedUpdateTest::Folder(kApp2) + "/AAAA0002_update.ini" + suffix),
                       t.serverRoot / t.AlphaPath(std::string("AAAA0002_update.ini") + suffix),
                       fs::copy_options::overwrite_existing);
       }
     },
     Outcome::ServerError},
    {"ExpiredSignatures",
     [](SignedUpdateTest& t) {
       t.session->metadataTrust.clock = [] {
         return std::chrono::duration_cast<std::chrono::seconds>(
                    std::chrono::system_clock::now().time_since_epoch()).count() + 31 * kDay;
       };
     },
     Outcome::NotOffered},
    {"OlderLayoutReplayed",
     [](SignedUpdateTest& t) {
       // The client has seen the current layout; then an older signed one,
       // naming an older update, is served in its place.
       RefreshUpdateCatalog(*t.session);
       ASSERT_EQ(t.session->updateCount, 1);
       t.session->updates.clear();
       fs::remove_all(t.session->cacheDir);
       const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch()).count();
       WriteAll(t.serverRoot / t.AlphaPath("layout.dat"), "AAAA0001");
       WriteAll(t.serverRoot / t.AlphaPath("layout.dat.sig"),
                *t.maker->Sign(t.AlphaPath("layout.dat"), "AAAA0001", now - kDay, now + kDay));
       fs::copy_file(t.serverRoot / t.AlphaPath("AAAA0002_update.ini"),
                     t.serverRoot / t.AlphaPath("AAAA0001_update.ini"));
       WriteAll(t.serverRoot / t.AlphaPath("AAAA0001_update.ini.sig"),
                *t.maker->Sign(t.AlphaPath("AAAA0001_update.ini"),
                               ReadAll(t.serverRoot / t.AlphaPath("AAAA0001_update.ini")), now - kDay,
                               now + kDay));
     },
     Outcome::NotOffered},
    {"UnknownKey", [](SignedUpdateTest& t) { t.Trust({MakerKey::Generate()->PublicKey()}); },
     Outcome::NotOffered},
    {"MissingLayoutSignature",
     [](SignedUpdateTest& t) { fs::remove(t.serverRoot / t.AlphaPath("layout.dat.sig")); },
     Outcome::NotOffered},
    {"MissingUpdateIniSignature",
     [](SignedUpdateTest& t) { fs::remove(t.serverRoot / t.AlphaPath("AAAA0002_update.ini.sig")); },
     Outcome::ServerError},
};

class TamperingTest : public SignedUpdateTest, public ::testing::WithParamInterface<Tampering> {};

TEST_P(TamperingTest, InstallsNothing) {
  PublishAlpha();
  GetParam().apply(*this);
  if (HasFatalFailure()) return;
  RefreshAndInstall();

  EXPECT_EQ(ReadAll(prod1 / "alpha.dll"), "alpha library v1");
  EXPECT_EQ(core->ReadString(kApp1, setting::kUpdateID, ""), "");
  EXPECT_EQ(CountRequests("/ok.php"), 0);
  switch (GetParam().outcome) {
    case Outcome::NotOffered:
      EXPECT_EQ(session->updateCount, 0);
      EXPECT_TRUE(ui.messageBoxes.empty());
      break;
    case Outcome::ServerError:
      EXPECT_TRUE(session->updates.empty());
      EXPECT_EQ(ui.messageBoxes, std::vector<std::string>{kServerError});
      break;
    case Outcome::ChecksumFailure: {
      ASSERT_EQ(ui.messageBoxes.size(), 1u);
      EXPECT_EQ(ui.messageBoxes[0],
                "Beim Herunterladen der Update-Komponenten für\r\nKALVORN® Alpha ist ein Fehler "
                "aufgetreten:\r\n\r\nModulsignatur fehlerhaft: alpha.dll");
      const std::string report = Cp1252ToUtf8(ReadAll(desktop / "Update Service Error 0-0.txt"));
      const std::string served = ReadAll(serverRoot / AlphaPath("AAAA0002_alpha.dll.upd"));
      EXPECT_NE(report.find("Received CRC      : " + Sha256Text(Sha256Of(served))), std::string::npos)
          << report;
      EXPECT_FALSE(fs::exists(CacheFolder(kApp1, "AAAA0002") / "alpha.dll.upd"));
      break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, TamperingTest, ::testing::ValuesIn(kTamperings),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(SignedUpdateTest, WholeFlowFromBackgroundCheckToInstallation) {
  WriteAll(prod1 / "alpha.exe", "alpha program v1");
  const fs::path prod2 = AddProduct(kApp2, "prod2");
  WriteAll(prod2 / "beta.dll", "beta library v1");
  Publish(kApp1, "AAAA0002", "Alpha", {{"alpha.dll", "alpha library v2"}, {"alpha.exe", "alpha program v2"}});
  Publish(kApp2, "BBBB0002", "Beta", {{"beta.dll", "beta library v2"}});
  for (int n = 1; n <= 3; ++n) {
    const fs::path text = root / "texts" / ("M" + std::to_string(n) + ".html");
    WriteAll(text, "<p>Mitteilung " + std::to_string(n) + "</p>");
    ASSERT_TRUE(Qvnpkg("publish message --root " + Quote(serverRoot.string()) + " --id MSG-" +
                       std::to_string(n) + " --subject " + Quote("Betreff " + std::to_string(n)) +
                       " --priority 1 --text " + Quote(text.string()) + " --key " +
                       Quote((keys / "maker.key").string())));
  }
  fs::create_directories(root / "tmp");
  session->messageListCopy = (root / "tmp" / "qvnm.dat").string();

  // The background check with pre-download: counts, fetches and verifies.
  session->backgroundMode = true;
  session->settings.preDownload = true;
  const std::string summary = RunBackgroundCheck(*session);
  EXPECT_EQ(session->updateCount, 2);
  EXPECT_EQ(session->newMessageCount, 3);
  EXPECT_FALSE(summary.empty());
  EXPECT_TRUE(fs::exists(CacheFolder(kApp1, "AAAA0002") / "alpha.dll.upd"));
  EXPECT_TRUE(fs::exists(CacheFolder(kApp2, "BBBB0002") / "beta.dll.upd"));
  EXPECT_EQ(ReadAll(prod1 / "alpha.dll"), "alpha library v1");

  // The installation takes the verified packages from the cache.
  session->backgroundMode = false;
  const int packageRequests = CountRequests(".upd");
  RefreshAndInstall();
  EXPECT_EQ(CountRequests(".upd"), packageRequests);
  EXPECT_TRUE(ui.messageBoxes.empty());
  EXPECT_EQ(ReadAll(prod1 / "alpha.dll"), "alpha library v2");
  EXPECT_EQ(ReadAll(prod1 / "alpha.exe"), "alpha program v2");
  EXPECT_EQ(ReadAll(prod2 / "beta.dll"), "beta library v2");
  EXPECT_EQ(core->ReadString(kApp1, setting::kUpdateID, ""), "AAAA0002");
  EXPECT_EQ(core->ReadString(kApp2, setting::kUpdateID, ""), "BBBB0002");
  const std::string history = Cp1252ToUtf8(ReadAll(session->historyFile));
  EXPECT_NE(history.find("KALVORN® Alpha"), std::string::npos);
  EXPECT_NE(history.find("KALVORN® Beta"), std::string::npos);
  EXPECT_EQ(CountRequests("/ok.php?v=AAAA0002"), 1);
  EXPECT_EQ(CountRequests("/ok.php?v=BBBB0002"), 1);
  // Every metadata file came with its signature.
  for (const char* file : {"layout.dat", "_update.ini", "messages_DE.dat"}) {
    EXPECT_EQ(CountRequests(std::string(file) + ".sig"), CountRequests(file) - CountRequests(std::string(file) + ".sig"))
        << file;
  }
}

TEST_F(SignedUpdateTest, ClientIniAndClientPackagesAreCheckedBeforeTheHandOver) {
  const fs::path from = root / "client";
  WriteAll(from / "qvnus", "client program");
  versions[(root / "program" / "qvnus").string()] = "1.0";
  ASSERT_TRUE(Qvnpkg("publish client --root " + Quote(serverRoot.string()) + " --from " +
                     Quote(from.string()) + " --disabled --key " + Quote((keys / "maker.key").string())));
  session->backgroundMode = true;
  EXPECT_FALSE(CheckServiceState(*session));
  EXPECT_TRUE(session->serviceDisabled) << "a signed client.ini is read";

  Flip("client.ini", 5);
  session->serviceDisabled = false;
  EXPECT_FALSE(CheckServiceState(*session));
  EXPECT_FALSE(session->serviceDisabled) << "a tampered client.ini counts as not fetched";

  // A client package whose SHA-256 differs from client.ini's never reaches the updater.
  const std::string sha = Sha256Text(Sha256Of(ReadAll(serverRoot / "qvnus.zip")));
  const std::string ini = "[Info]\r\nServiceDisabled=0\r\n[Modules]\r\nqvnus=2.0\r\n[SHA256]\r\nqvnus=" + sha + "\r\n";
  WriteAll(serverRoot / "client.ini", ini);
  const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch()).count();
  WriteAll(serverRoot / "client.ini.sig", *maker->Sign("client.ini", ini, now + 60, now + kDay));
  session->backgroundMode = false;
  fs::create_directories(session->clientUpdateDir);
  EXPECT_TRUE(CheckServiceState(*session));
  EXPECT_TRUE(fs::exists(session->clientUpdateDir + "qvnus.zip"));
  fs::remove(session->clientUpdateDir + "qvnus.zip");
  WriteAll(serverRoot / "qvnus.zip", ReadAll(serverRoot / "qvnus.zip") + "x");
  EXPECT_FALSE(CheckServiceState(*session));
  EXPECT_FALSE(fs::exists(session->clientUpdateDir + "qvnus.zip"));
  EXPECT_EQ(ui.versionLabels.back(), "Fehler beim Download: qvnus");
}

TEST_F(SignedUpdateTest, TamperedMessageListCountsAsNotFetched) {
  WriteAll(root / "m.html", "<p>Text</p>");
  ASSERT_TRUE(Qvnpkg("publish message --root " + Quote(serverRoot.string()) +
                     " --id MSG-1 --subject Betreff --priority 1 --text " +
                     Quote((root / "m.html").string()) + " --key " + Quote((keys / "maker.key").string())));
  fs::create_directories(root / "tmp");
  session->messageListCopy = (root / "tmp" / "qvnm.dat").string();
  session->backgroundMode = true;
  Flip("alerts/messages_DE.dat", 3);
  RefreshMessages(*session, true);
  EXPECT_FALSE(session->messagesFetched);
  EXPECT_EQ(session->newMessageCount, 0);
  EXPECT_FALSE(fs::exists(session->messageListCopy));

  Flip("alerts/messages_DE.dat", 3);
  RefreshMessages(*session, true);
  EXPECT_TRUE(session->messagesFetched);
  EXPECT_EQ(session->newMessageCount, 1);
}

TEST_F(SignedUpdateTest, WithoutTrustedKeysAGivenSha256IsStillCheckedAndAMissingOneIsFine) {
  session->metadataTrust = MetadataTrust();
  PublishAlpha();
  const fs::path ini = serverRoot / AlphaPath("AAAA0002_update.ini");
  std::string text = ReadAll(ini);
  const size_t hash = text.find("alpha.dll=", text.find("[SHA256]")) + 10;
  text[hash] = text[hash] == '0' ? '1' : '0';
  WriteAll(ini, text);
  RefreshAndInstall();
  EXPECT_EQ(ReadAll(prod1 / "alpha.dll"), "alpha library v1");
  ASSERT_EQ(ui.messageBoxes.size(), 1u);
  EXPECT_NE(ui.messageBoxes[0].find("Modulsignatur fehlerhaft: alpha.dll"), std::string::npos);

  fs::remove_all(session->cacheDir);
  WriteAll(ini, text.substr(0, text.find("[SHA256]")));
  ui.messageBoxes.clear();
  RefreshAndInstall();
  EXPECT_TRUE(ui.messageBoxes.empty());
  EXPECT_EQ(ReadAll(prod1 / "alpha.dll"), "alpha library v2");
}

}  // namespace
}  // namespace qvn::test
