// Archive-level problems raise with the extractor's texts; nothing is written.
#include <sys/stat.h>

#include "ZipExtractorTestKit.h"

namespace qvn::ziptest {
namespace {

class ZipErrors : public ZipFolderTest {
 protected:
  void SetUp() override {
    ZipFolderTest::SetUp();
    AddSource("module.bin", SampleContent(60 * 1024, 9));
    ASSERT_TRUE(Pack("7z a -tzip -mem=AES256 -p%P %Z %F", root_ / "good.upd", {"module.bin"}));
    good_ = ReadAll(root_ / "good.upd");
  }

  // Extract of `bytes` (as a package file) raises `message`; dest stays empty.
  void ExpectRaises(const std::string& bytes, const std::string& message,
                    TIncompleteZipMode mode = TIncompleteZipMode::izAssumeMulti) {
    WriteAll(root_ / "bad.upd", bytes);
    ExpectRaisesFor(root_ / "bad.upd", message, mode);
  }
  void ExpectRaisesFor(const fs::path& zip, const std::string& message,
                       TIncompleteZipMode mode = TIncompleteZipMode::izAssumeMulti) {
    TZipExtractor x = Extractor(zip, dest_);
    x.IncompleteZipMode = mode;
    try {
      (void)x.Extract();
      ADD_FAILURE() << "no error; expected " << message;
    } catch (const EZipError& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
    EXPECT_TRUE(Listing(dest_).empty());
  }

  std::string good_;
};

TEST_F(ZipErrors, NotAZipArchive) {
  ExpectRaises("", kZipNotValid);
  ExpectRaises("MZ\x90\x00 this is a program, not a package" + std::string(100, 'x'), kZipNotValid);
  // A truncated archive is incomplete, unless told to take it as bad.
  ExpectRaises(good_.substr(0, good_.size() / 2), kZipNotValid, TIncompleteZipMode::izAssumeBad);
  // A central directory that points outside the file.
  std::string bytes = good_;
  Put32(bytes, bytes.size() - 22 + 16, static_cast<uint32_t>(bytes.size()));
  ExpectRaises(bytes, kZipNotValid);
}

TEST_F(ZipErrors, TruncatedArchivesAreIncomplete) {
  for (size_t keep : {size_t{4}, size_t{100}, good_.size() / 2, good_.size() - 30, good_.size() - 1}) {
    SCOPED_TRACE(keep);
    ExpectRaises(good_.substr(0, keep), kZipIncomplete);
  }
}

TEST_F(ZipErrors, PackageThatCannotBeOpened) {
  ExpectRaisesFor(root_ / "missing.upd", kZipCannotOpen);
  ExpectRaisesFor(src_, kZipCannotOpen);  // a folder
}

TEST_F(ZipErrors, UnknownCompressionMethodHasItsCaption) {
  ASSERT_TRUE(Pack("7z a -tzip -mm=BZip2 %Z %F", root_ / "bzip2.upd", {"module.bin"}));
  TZipExtractor x = Extractor(root_ / "bzip2.upd", dest_);
  try {
    (void)x.Extract();
    ADD_FAILURE() << "no error";
  } catch (const EZipError& e) {
    EXPECT_STREQ(e.what(), "Unknown Compression Method");
    EXPECT_EQ(e.Caption(), "Zip Error");
  }
  EXPECT_TRUE(Listing(dest_).empty());
}

TEST_F(ZipErrors, StoredDataShorterThanDeclared) {
  ASSERT_TRUE(Pack("7z a -tzip -mm=Copy %Z %F", root_ / "stored.upd", {"module.bin"}));
  std::string bytes = ReadAll(root_ / "stored.upd");
  const size_t entry = CentralEntries(bytes).at(0);
  // Declared larger than what the archive holds: sizes reach past its end.
  Put32(bytes, entry + 20, Le32(bytes, entry + 20) + 4096);
  Put32(bytes, entry + 24, Le32(bytes, entry + 24) + 4096);
  ExpectRaises(bytes, kZipPrematureEnd);
  // Declared uncompressed size larger than the stored data.
  bytes = ReadAll(root_ / "stored.upd");
  Put32(bytes, entry + 24, Le32(bytes, entry + 24) + 1);
  ExpectRaises(bytes, kZipPrematureEnd);
}

TEST_F(ZipErrors, ArchiveWithoutMembersExtractsNothing) {
  // An end-of-central-directory record alone, with a comment.
  std::string empty = "PK\x05\x06" + std::string(16, '\0') + "\x05" + std::string(1, '\0') + "hello";
  WriteAll(root_ / "empty.upd", empty);
  TZipExtractor x = Extractor(root_ / "empty.upd", dest_);
  EXPECT_EQ(x.Extract(), 0);
  EXPECT_TRUE(x.Results().empty());
}

}  // namespace
}  // namespace qvn::ziptest
