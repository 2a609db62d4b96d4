// Packages made by the real archivers are extracted completely and correctly.
#include <sys/stat.h>

#include <zlib.h>

#include <cstdlib>

#include "ZipExtractorTestKit.h"

namespace qvn::ziptest {
namespace {

struct Peer {
  const char* name;
  const char* command;  // see ZipFolderTest::Pack
  bool encrypted;
};

const Peer kPeers[] = {
    {"SevenZipAes256Deflate", "7z a -tzip -mem=AES256 -mm=Deflate -p%P %Z %F", true},
    {"SevenZipAes192Deflate", "7z a -tzip -mem=AES192 -mm=Deflate -p%P %Z %F", true},
    {"SevenZipAes128Store", "7z a -tzip -mem=AES128 -mm=Copy -p%P %Z %F", true},
    {"SevenZipPkwareDeflate", "7z a -tzip -mem=ZipCrypto -mm=Deflate -p%P %Z %F", true},
    {"SevenZipPlainDeflate", "7z a -tzip -mm=Deflate %Z %F", false},
    // Written to a pipe, zip cannot seek back: data descriptors, and the
    // password check byte comes from the modification time.
    {"InfoZipPkwarePipe", "zip -q -P %P - %F | cat > %Z", true},
    {"InfoZipPkwareStore", "zip -q -0 -P %P %Z %F", true},
    {"InfoZipZip64WithComment", "zip -q -fz %Z %F && echo release-note | zip -q -z %Z", false},
};

class ZipPeers : public ZipFolderTest, public ::testing::WithParamInterface<Peer> {};
class ZipEncryptedPeers : public ZipPeers {};

std::vector<Peer> EncryptedPeers() {
  std::vector<Peer> peers;
  for (const Peer& p : kPeers) {
    if (p.encrypted) peers.push_back(p);
  }
  return peers;
}

std::string PeerName(const ::testing::TestParamInfo<Peer>& info) { return info.param.name; }

TEST_P(ZipPeers, ExtractsEveryMemberUnderItsBareNameWithTimeAndMode) {
  const std::string module = SampleContent(700 * 1024, 7);
  AddSource("bin/sub/module.bin", module, fs::perms(0754));
  AddSource("notes.txt", "Version 2\r\n", fs::perms(0444));
  AddSource("empty.dat", "");
  const fs::path zip = root_ / "package.upd";
  ASSERT_TRUE(Pack(GetParam().command, zip, {"bin/sub/module.bin", "notes.txt", "empty.dat"}));

  int pumps = 0;
  TZipExtractor x = Extractor(zip, dest_);
  x.OnProcessMessages = [&] { ++pumps; };
  EXPECT_EQ(x.Extract(), 3);
  EXPECT_GE(pumps, 3);
  EXPECT_EQ(Listing(dest_), (std::vector<std::string>{"empty.dat", "module.bin", "notes.txt"}));
  EXPECT_EQ(ReadAll(dest_ / "module.bin"), module);
  EXPECT_EQ(ReadAll(dest_ / "notes.txt"), "Version 2\r\n");
  EXPECT_EQ(fs::file_size(dest_ / "empty.dat"), 0u);

  // Stored Unix permissions (the read-only file stays read-only) and the
  // modification time, at the archive's two-second resolution at worst.
  struct stat in {}, out {};
  ASSERT_EQ(::stat((src_ / "bin/sub/module.bin").c_str(), &in), 0);
  ASSERT_EQ(::stat((dest_ / "module.bin").c_str(), &out), 0);
  EXPECT_EQ(out.st_mode & 0777, 0754u);
  EXPECT_LE(std::abs(static_cast<long>(out.st_mtime - in.st_mtime)), 2);
  ASSERT_EQ(::stat((dest_ / "notes.txt").c_str(), &out), 0);
  EXPECT_EQ(out.st_mode & 0222, 0u);
}

TEST_P(ZipEncryptedPeers, WrongPasswordExtractsNothingAndLeavesNoFile) {
  AddSource("bin/module.bin", SampleContent(70 * 1024, 3));
  AddSource("second.bin", SampleContent(1000, 4));
  const fs::path zip = root_ / "package.upd";
  ASSERT_TRUE(Pack(GetParam().command, zip, {"bin/module.bin", "second.bin"}));

  TZipExtractor x = Extractor(zip, dest_, kPassword.substr(0, 45) + "3");
  EXPECT_EQ(x.Extract(), 0);
  EXPECT_TRUE(Listing(dest_).empty());
  ASSERT_EQ(x.Results().size(), 2u);
  // A wrong password passes the one-byte PKWARE check now and then (1 in 256);
  // the decoded data or its CRC still refuses the member.
  for (const auto& r : x.Results()) EXPECT_NE(r.outcome, ZipMemberOutcome::Extracted);
}

INSTANTIATE_TEST_SUITE_P(Archivers, ZipPeers, ::testing::ValuesIn(kPeers), PeerName);
INSTANTIATE_TEST_SUITE_P(Archivers, ZipEncryptedPeers, ::testing::ValuesIn(EncryptedPeers()), PeerName);

// 7z writes AE-2 (no CRC stored). The same package rewritten as AE-1 with its
// real CRC extracts; as AE-1 with a wrong CRC it does not.
TEST_F(ZipFolderTest, WinZipAesChecksTheCrcOnlyForAe1) {
  const std::string content = SampleContent(40000, 11);
  AddSource("m.bin", content);
  const fs::path zip = root_ / "ae2.upd";
  ASSERT_TRUE(Pack("7z a -tzip -mem=AES256 -p%P %Z %F", zip, {"m.bin"}));
  const std::string ae2 = ReadAll(zip);
  const size_t entry = CentralEntries(ae2).at(0);
  const size_t extra = entry + 46 + Le16(ae2, entry + 28);
  size_t aesField = extra;
  while (Le16(ae2, aesField) != 0x9901) aesField += 4 + Le16(ae2, aesField + 2);
  ASSERT_EQ(Le16(ae2, aesField + 4), 2);
  ASSERT_EQ(Le32(ae2, entry + 16), 0u);

  const uint32_t crc = static_cast<uint32_t>(
      ::crc32(0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size())));
  struct Case {
    uint16_t version;
    uint32_t crc;
    int expected;
  } cases[] = {{2, 0, 1}, {2, 0x12345678, 1}, {1, crc, 1}, {1, crc ^ 1, 0}};
  for (const Case& c : cases) {
    std::string patched = ae2;
    Put16(patched, aesField + 4, c.version);
    Put32(patched, entry + 16, c.crc);
    WriteAll(zip, patched);
    fs::remove_all(dest_);
    fs::create_directories(dest_);
    TZipExtractor x = Extractor(zip, dest_);
    EXPECT_EQ(x.Extract(), c.expected) << "AE-" << c.version << " crc " << c.crc;
    EXPECT_EQ(Listing(dest_).size(), static_cast<size_t>(c.expected));
  }
}

TEST_F(ZipFolderTest, PumpHookRunsOnlyWhenMessagesAreProcessed) {
  AddSource("a.bin", SampleContent(100000, 1));
  const fs::path zip = root_ / "p.upd";
  ASSERT_TRUE(Pack("7z a -tzip -p%P -mem=AES256 %Z %F", zip, {"a.bin"}));
  for (bool process : {true, false}) {
    int pumps = 0;
    TZipExtractor x = Extractor(zip, dest_);
    x.DoProcessMessages = process;
    x.OnProcessMessages = [&] { ++pumps; };
    EXPECT_EQ(x.Extract(), 1);
    EXPECT_EQ(pumps > 0, process);
  }
}

}  // namespace
}  // namespace qvn::ziptest

namespace qvn::ziptest {
namespace {

TEST_F(ZipFolderTest, FilesListAndOverwriteNeverSelectMembers) {
  AddSource("bin/a.bin", "new A");
  AddSource("b.bin", "new B");
  const fs::path zip = root_ / "two.upd";
  ASSERT_TRUE(Pack("7z a -tzip -mem=AES256 -p%P %Z %F", zip, {"bin/a.bin", "b.bin"}));
  WriteAll(dest_ / "a.bin", "old A");

  TZipExtractor x = Extractor(zip, dest_);
  x.DoAll = false;
  x.FilesList = {"a.bin"};
  x.OverwriteMode = TOverwriteMode::Never;
  EXPECT_EQ(x.Extract(), 0);
  EXPECT_EQ(OutcomeOf(x, "bin/a.bin"), ZipMemberOutcome::TargetExists);
  EXPECT_EQ(OutcomeOf(x, "b.bin"), ZipMemberOutcome::NotSelected);
  EXPECT_EQ(Listing(dest_), std::vector<std::string>{"a.bin"});
  EXPECT_EQ(ReadAll(dest_ / "a.bin"), "old A");

  x.OverwriteMode = TOverwriteMode::Always;
  EXPECT_EQ(x.Extract(), 1);
  EXPECT_EQ(ReadAll(dest_ / "a.bin"), "new A");
}

}  // namespace
}  // namespace qvn::ziptest
