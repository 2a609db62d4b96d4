// The maker's verbs of qvnpkg through the built program: what publish,
// unpublish, keygen and resign write into a server tree, and what they refuse.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/Crc32.h"
#include "support/IniFile.h"
#include "support/ScratchFolder.h"
#include "support/SignedMetadata.h"
#include "support/ZipExtractor.h"

namespace qvn {
namespace {

namespace fs = std::filesystem;
using test::Slurp;

constexpr const char* kProduct = "{7D3C1A52-6B0E-4F2A-9C11-2E5B8D7A0001}";
constexpr const char* kFolder = "7D3C1A52-6B0E-4F2A-9C11-2E5B8D7A0001";

class PublishVerbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(std::string(QVN_BIN_DIR) + "/qvnpkg"));
    server = folder.Mkdir("srv");
  }

  // Exit status; `output` gets standard output and error.
  int Run(const std::string& arguments) {
    return test::RunCommand("cd '" + folder.path() + "' && '" + std::string(QVN_BIN_DIR) +
                                "/qvnpkg' " + arguments + " 2>&1",
                            output);
  }

  std::optional<MetadataSignature> SignatureOf(const std::string& relative) {
    return ParseMetadataSignature(Slurp(server + "/" + relative + ".sig"));
  }

  test::ScratchFolder folder;
  std::string server;
  std::string output;
};

TEST_F(PublishVerbTest, KeygenWritesAPrivateKeyAndTheLineClientsTrust) {
  ASSERT_EQ(Run("keygen --out keys"), 0) << output;
  struct stat st {};
  ASSERT_EQ(::stat((folder / "keys/maker.key").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const std::string line = Slurp(folder / "keys/maker.pub");
  const auto key = ParseMakerPublicKey(line);
  ASSERT_TRUE(key);
  EXPECT_EQ(MakerKey::Load(folder / "keys/maker.key")->PublicKey(), *key);
  EXPECT_EQ(output, line);

  EXPECT_EQ(Run("keygen --out keys"), 2) << "an existing key is never replaced";
  EXPECT_EQ(Slurp(folder / "keys/maker.pub"), line);
}

TEST_F(PublishVerbTest, UpdateListsEveryModuleAndItsPackageOpensWithTheUpdatesPassword) {
  // One of our own programs carries a version text; a plain file has none.
  fs::create_directories(folder / "from");
  fs::copy_file(std::string(QVN_BIN_DIR) + "/qvnpkg", folder / "from/tool.exe");
  folder.Write("from/daten.dll", "Daten für Sätze");
  ASSERT_EQ(Run(std::string("publish update --root srv --product '") + kProduct +
                "' --update UPD00042 --from from --title 'Lohn Größe' --exec tool.exe "
                "--date 2026-12-06"),
            0)
      << output;
  const std::string iniPath = server + "/" + kFolder + "/UPD00042_update.ini";
  const std::string bytes = Slurp(iniPath);
  EXPECT_NE(bytes.find("Title=Lohn Gr\xF6\xDF" "e\r\n"), std::string::npos) << "Windows-1252, CR LF";
  const IniFile ini = IniFile::Parse(bytes);
  EXPECT_EQ(ini.ReadText("Info", "Date"), "07EA0C06");
  EXPECT_EQ(ini.ReadText("Info", "ExecAfterInstall"), "tool.exe");
  EXPECT_EQ(ini.KeyNames("BuildLayout"), std::vector<std::string>{"tool.exe"});
  EXPECT_FALSE(ini.ReadText("BuildLayout", "tool.exe").empty());
  EXPECT_EQ(ini.KeyNames("BinaryLayout"), (std::vector<std::string>{"daten.dll", "tool.exe"}));
  EXPECT_EQ(Slurp(server + "/" + kFolder + "/layout.dat"), "UPD00042");
  EXPECT_FALSE(fs::exists(server + "/" + kFolder + "/layout.dat.sig")) << "no key, no signature";

  int64_t total = 0;
  for (const std::string module : {"daten.dll", "tool.exe"}) {
    const std::string package = server + "/" + kFolder + "/UPD00042_" + module + ".upd";
    total += ini.ReadInteger("FileSize", module, 0);
    EXPECT_EQ(ini.ReadInteger("FileSize", module, 0), static_cast<int32_t>(fs::file_size(package)));
    EXPECT_EQ(ini.ReadText("Signature", module), FileCrcText(package));
    EXPECT_EQ(ini.ReadText("SHA256", module), Sha256Text(*Sha256OfFile(package)));
    TZipExtractor x;
    x.ZipName = package;
    x.DestDir = folder.Mkdir("out");
    x.Password = std::string(kProduct) + "UPD00042";
    EXPECT_EQ(x.Extract(), 1) << module;
    EXPECT_EQ(Slurp(folder / ("out/" + module)), Slurp(folder / ("from/" + module)));
    EXPECT_EQ(ini.ReadText("BinaryLayout", module), FileCrcText(folder / ("out/" + module)));
  }
  EXPECT_EQ(ini.ReadInteger("Info", "SizeTotal", 0), total);
}

TEST_F(PublishVerbTest, BadInputIsRefusedBeforeAnythingIsWritten) {
  folder.Write("from/a.dll", "a");
  folder.Write("nested/sub/b.dll", "b");
  const std::string common = std::string(" --root srv --title T --product '") + kProduct + "'";
  EXPECT_EQ(Run("publish update --root srv --title T --product '{not an id}' --update UPD00042 --from from"), 2);
  EXPECT_EQ(Run("publish update" + common + " --update ../x/abc --from from"), 2);
  EXPECT_EQ(Run("publish update" + common + " --update UPD00042 --from from --date 2026-02-30"), 2);
  EXPECT_EQ(Run("publish update" + common + " --update UPD00042 --from nested"), 1) << "sub-folders";
  EXPECT_EQ(Run("publish update" + common + " --update UPD00042 --from from --key missing.key"), 2);
  EXPECT_EQ(Run("publish message --root srv --id ../x --subject S --text from/a.dll"), 2);
  EXPECT_TRUE(fs::is_empty(server)) << output;
}

TEST_F(PublishVerbTest, MessagesAreAddedReplacedAndRemovedKeepingTheOthersInOrder) {
  ASSERT_EQ(Run("keygen --out keys"), 0);
  folder.Write("m.html", "<p>Text</p>");
  for (const char* id : {"A", "B", "C"}) {
    ASSERT_EQ(Run(std::string("publish message --root srv --id ") + id + " --subject 'Betreff " + id +
                  "' --text m.html --priority 1 --date 2011-01-01 --key keys/maker.key"),
              0)
        << output;
  }
  folder.Write("neu.html", "<p>Neuer Text</p>");
  ASSERT_EQ(Run("publish message --root srv --id B --subject 'Sätze' --to 1 --url http://x/ "
                "--text neu.html --key keys/maker.key"),
            0);
  const std::string list = server + "/alerts/messages_DE.dat";
  IniFile ini = IniFile::Load(list);
  EXPECT_EQ(ini.SectionNames(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(ini.ReadInteger("A", "Date", 0), 40544);
  EXPECT_EQ(ini.ReadText("B", "Subject"), "Sätze");
  EXPECT_EQ(ini.ReadInteger("B", "To", 0), 1);
  EXPECT_EQ(ini.ReadText("B", "URL"), "http://x/");
  EXPECT_EQ(Slurp(server + "/alerts/msgpool/B.mtx"), "<p>Neuer Text</p>");
  ASSERT_TRUE(SignatureOf("alerts/messages_DE.dat"));
  EXPECT_EQ(SignatureOf("alerts/messages_DE.dat")->path, "alerts/messages_DE.dat");
  EXPECT_EQ(SignatureOf("alerts/msgpool/B.mtx")->sha256, Sha256Of("<p>Neuer Text</p>"));

  // A signed list is not rewritten without the key.
  EXPECT_EQ(Run("unpublish message --root srv --id B"), 1);
  EXPECT_EQ(IniFile::Load(list).SectionNames().size(), 3u);
  ASSERT_EQ(Run("unpublish message --root srv --id B --key keys/maker.key"), 0) << output;
  EXPECT_EQ(IniFile::Load(list).SectionNames(), (std::vector<std::string>{"A", "C"}));
  EXPECT_FALSE(fs::exists(server + "/alerts/msgpool/B.mtx"));
  EXPECT_FALSE(fs::exists(server + "/alerts/msgpool/B.mtx.sig"));
  EXPECT_EQ(SignatureOf("alerts/messages_DE.dat")->sha256, Sha256Of(Slurp(list)));
}

TEST_F(PublishVerbTest, ResignRenewsSoundSignaturesAndLeavesATamperedFileUnsigned) {
  ASSERT_EQ(Run("keygen --out keys"), 0);
  folder.Write("from/a.dll", "a");
  ASSERT_EQ(Run(std::string("publish update --root srv --product '") + kProduct +
                "' --update UPD00042 --from from --title T --key keys/maker.key --days 1"),
            0);
  folder.Write("srv/client.ini", "tampered");  // no signature: not touched
  const std::string ini = std::string(kFolder) + "/UPD00042_update.ini";
  const std::string original = Slurp(server + "/" + ini);
  folder.Write("srv/" + ini, original + "[Extra]\r\n");
  const auto before = SignatureOf(std::string(kFolder) + "/layout.dat");

  EXPECT_EQ(Run("resign --root srv --key keys/maker.key --days 60"), 1);
  EXPECT_NE(output.find(ini), std::string::npos) << output;
  const auto after = SignatureOf(std::string(kFolder) + "/layout.dat");
  ASSERT_TRUE(before && after);
  EXPECT_GE(after->expires - after->issued, 60 * 86400);
  EXPECT_LT(before->expires - before->issued, 2 * 86400);
  const std::vector<MakerPublicKey> keys = {*ParseMakerPublicKey(Slurp(folder / "keys/maker.pub"))};
  EXPECT_EQ(VerifyMetadataSignature(keys, Slurp(server + "/" + kFolder + "/layout.dat.sig"),
                                    std::string(kFolder) + "/layout.dat", "UPD00042",
                                    after->issued, std::nullopt),
            SignatureVerdict::Accepted);
  EXPECT_EQ(SignatureOf(ini)->sha256, Sha256Of(original))
      << "the tampered file keeps its old signature";
}

}  // namespace
}  // namespace qvn
