// The package writer: what it writes is read back by our extractor, by 7-Zip
// and (unencrypted) by Info-ZIP, with and without Zip64 records.
#include "support/ZipWriter.h"

#include <sys/stat.h>

#include "support/ZipExtractorTestKit.h"

namespace qvn::ziptest {
namespace {

struct WriterCase {
  const char* label;
  size_t size;
  bool encrypted;
  uint64_t zip64From;
};

const WriterCase kWriterCases[] = {
    {"Empty", 0, true, kZip64MemberThreshold},
    {"SmallAes", 37, true, kZip64MemberThreshold},
    {"LargeAes", 300 * 1024 + 11, true, kZip64MemberThreshold},
    {"LargeAesZip64", 300 * 1024 + 11, true, 0},
    {"LargePlain", 200 * 1024 + 3, false, kZip64MemberThreshold},
    {"LargePlainZip64", 200 * 1024 + 3, false, 0},
};

class ZipWriterRoundTrip : public ZipFolderTest, public ::testing::WithParamInterface<WriterCase> {
 protected:
  // Packs two files (one in a sub-folder, with its own mode) and gives the archive.
  fs::path WritePackage() {
    const WriterCase& c = GetParam();
    AddSource("modul.dll", SampleContent(c.size, 7), fs::perms(0755));
    AddSource("sub/zweite.txt", "zweite Datei\r\n", fs::perms(0640));
    const fs::path zip = root_ / "paket.upd";
    ZipWriter writer(zip, c.zip64From);
    const std::string password = c.encrypted ? kPassword : std::string();
    EXPECT_TRUE(writer.AddFile(src_ / "modul.dll", "modul.dll", password));
    EXPECT_TRUE(writer.AddFile(src_ / "sub/zweite.txt", "sub/zweite.txt", password));
    EXPECT_TRUE(writer.Finish());
    return zip;
  }
};

TEST_P(ZipWriterRoundTrip, OurExtractorRestoresContentModeAndTime) {
  const fs::path zip = WritePackage();
  TZipExtractor x = Extractor(zip, dest_);
  EXPECT_EQ(x.Extract(), 2);
  EXPECT_EQ(ReadAll(dest_ / "modul.dll"), ReadAll(src_ / "modul.dll"));
  EXPECT_EQ(ReadAll(dest_ / "zweite.txt"), "zweite Datei\r\n");
  struct stat in {}, out {};
  ASSERT_EQ(::stat((src_ / "modul.dll").c_str(), &in), 0);
  ASSERT_EQ(::stat((dest_ / "modul.dll").c_str(), &out), 0);
  EXPECT_EQ(out.st_mtim.tv_sec, in.st_mtim.tv_sec);
  EXPECT_EQ(out.st_mode & 0100, 0100u);
  EXPECT_EQ(Listing(root_), (std::vector<std::string>{"dest", "paket.upd", "src"}))
      << "the writer leaves no temporary file";

  if (GetParam().encrypted) {
    const fs::path other = root_ / "other";
    fs::create_directories(other);
    TZipExtractor wrong = Extractor(zip, other, kPassword + "x");
    EXPECT_EQ(wrong.Extract(), 0);
    EXPECT_EQ(OutcomeOf(wrong, "modul.dll"), ZipMemberOutcome::WrongPassword);
  }
}

TEST_P(ZipWriterRoundTrip, SevenZipTestsAndExtractsIt) {
  const fs::path zip = WritePackage();
  const std::string command = "cd '" + dest_.string() + "' && 7z x -y '-p" + kPassword + "' '" +
                              zip.string() + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(ReadAll(dest_ / "modul.dll"), ReadAll(src_ / "modul.dll"));
  EXPECT_EQ(ReadAll(dest_ / "sub/zweite.txt"), "zweite Datei\r\n");
}

// Info-ZIP has no WinZip AES: it reads the unencrypted packages.
class ZipWriterInfoZip : public ZipWriterRoundTrip {};

TEST_P(ZipWriterInfoZip, TestsAndExtractsIt) {
  const fs::path zip = WritePackage();
  const std::string command =
      "unzip -t -qq '" + zip.string() + "' >/dev/null 2>&1 && unzip -qq -o '" + zip.string() +
      "' -d '" + dest_.string() + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(ReadAll(dest_ / "modul.dll"), ReadAll(src_ / "modul.dll"));
  EXPECT_EQ(ReadAll(dest_ / "sub/zweite.txt"), "zweite Datei\r\n");
}

std::string CaseName(const ::testing::TestParamInfo<WriterCase>& info) { return info.param.label; }

std::vector<WriterCase> PlainCases() {
  std::vector<WriterCase> plain;
  for (const WriterCase& c : kWriterCases) {
    if (!c.encrypted) plain.push_back(c);
  }
  return plain;
}

INSTANTIATE_TEST_SUITE_P(Packages, ZipWriterRoundTrip, ::testing::ValuesIn(kWriterCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Packages, ZipWriterInfoZip, ::testing::ValuesIn(PlainCases()), CaseName);

TEST_F(ZipFolderTest, WriterThatFailsLeavesNoTargetAndNoTemporaryFile) {
  const fs::path zip = root_ / "paket.upd";
  {
    ZipWriter writer(zip);
    EXPECT_FALSE(writer.AddFile(src_ / "fehlt.dll", "fehlt.dll", kPassword));
    EXPECT_FALSE(writer.Finish());
  }
  {
    AddSource("a.dll", "a");
    ZipWriter unfinished(zip);
    EXPECT_TRUE(unfinished.AddFile(src_ / "a.dll", "a.dll"));
  }
  EXPECT_EQ(Listing(root_), (std::vector<std::string>{"dest", "src"}));
}

}  // namespace
}  // namespace qvn::ziptest
