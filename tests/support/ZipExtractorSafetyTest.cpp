// A package that is damaged or aimed at the wrong place never destroys the
// installed file and never writes outside the destination folder.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <gmock/gmock.h>

#include "ZipExtractorTestKit.h"

extern char** environ;

namespace qvn::ziptest {
namespace {

const std::string kOld = "installed program, version 1\n";

class ZipSafety : public ZipFolderTest {
 protected:
  // A one-member package "module.bin" made by `command`, and the installed
  // old file of that name in dest/.
  fs::path Package(const char* command, size_t size = 90 * 1024) {
    AddSource("module.bin", SampleContent(size, 5));
    const fs::path zip = root_ / "package.upd";
    EXPECT_TRUE(Pack(command, zip, {"module.bin"}));
    WriteAll(dest_ / "module.bin", kOld);
    return zip;
  }
  void ExpectOldFileAlone() {
    EXPECT_EQ(ReadAll(dest_ / "module.bin"), kOld);
    EXPECT_EQ(Listing(dest_), std::vector<std::string>{"module.bin"});  // no temporary file left
  }
};

struct Damage {
  const char* name;
  const char* command;
  std::vector<ZipMemberOutcome> accepted;  // what the damage may be reported as (encrypted
                                           // deflate data decodes to random garbage)
};

class ZipDamage : public ZipSafety, public ::testing::WithParamInterface<Damage> {};

TEST_P(ZipDamage, FlippedDataByteKeepsTheInstalledFile) {
  const fs::path zip = Package(GetParam().command);
  std::string bytes = ReadAll(zip);
  const size_t data = FirstDataOffset(bytes);
  const size_t size = Le32(bytes, CentralEntries(bytes).at(0) + 20);
  bytes[data + size / 2] ^= 0x20;
  WriteAll(zip, bytes);

  TZipExtractor x = Extractor(zip, dest_);
  EXPECT_EQ(x.Extract(), 0);
  ASSERT_EQ(x.Results().size(), 1u);
  EXPECT_THAT(GetParam().accepted, ::testing::Contains(x.Results()[0].outcome))
      << ToString(x.Results()[0].outcome);
  ExpectOldFileAlone();
}

using O = ZipMemberOutcome;
INSTANTIATE_TEST_SUITE_P(
    Packages, ZipDamage,
    ::testing::Values(
        Damage{"Aes256Deflate", "7z a -tzip -mem=AES256 -mm=Deflate -p%P %Z %F", {O::AuthMismatch}},
        Damage{"Aes128Store", "7z a -tzip -mem=AES128 -mm=Copy -p%P %Z %F", {O::AuthMismatch}},
        Damage{"PkwareStore", "zip -q -0 -P %P %Z %F", {O::CrcMismatch}},
        Damage{"PlainStore", "7z a -tzip -mm=Copy %Z %F", {O::CrcMismatch}},
        Damage{"PkwareDeflatePipe", "zip -q -P %P - %F | cat > %Z",
               {O::CrcMismatch, O::CorruptData, O::LargerThanDeclared}},
        Damage{"PlainDeflate", "7z a -tzip -mm=Deflate %Z %F",
               {O::CrcMismatch, O::CorruptData, O::LargerThanDeclared}}),
    [](const auto& info) { return std::string(info.param.name); });

// A stored CRC of 0 is no licence to skip the check: a member with content
// whose CRC was zeroed is refused (and an empty member still extracts).
TEST_F(ZipSafety, ZeroedCrcDoesNotWaiveTheCheck) {
  for (const char* command : {"7z a -tzip -mm=Copy %Z %F", "7z a -tzip -mm=Deflate %Z %F"}) {
    SCOPED_TRACE(command);
    const fs::path zip = Package(command);
    std::string bytes = ReadAll(zip);
    Put32(bytes, 14, 0);                                // local header
    Put32(bytes, CentralEntries(bytes).at(0) + 16, 0);  // central directory
    WriteAll(zip, bytes);
    TZipExtractor x = Extractor(zip, dest_);
    EXPECT_EQ(x.Extract(), 0);
    ASSERT_EQ(x.Results().size(), 1u);
    EXPECT_EQ(x.Results()[0].outcome, ZipMemberOutcome::CrcMismatch);
    ExpectOldFileAlone();
    fs::remove(zip);
  }
}

TEST_F(ZipSafety, OutputBeyondTheDeclaredSizeFailsTheMember) {
  const fs::path zip = Package("7z a -tzip -mm=Deflate %Z %F");
  std::string bytes = ReadAll(zip);
  const size_t entry = CentralEntries(bytes).at(0);
  Put32(bytes, entry + 24, Le32(bytes, entry + 24) / 2);
  WriteAll(zip, bytes);
  TZipExtractor x = Extractor(zip, dest_);
  EXPECT_EQ(x.Extract(), 0);
  EXPECT_EQ(x.Results().at(0).outcome, ZipMemberOutcome::LargerThanDeclared);
  EXPECT_STREQ(ToString(x.Results()[0].outcome), "File is larger than uncompressed size!");
  ExpectOldFileAlone();
}

TEST_F(ZipSafety, ReadOnlyTargetIsNotReplaced) {
  const fs::path zip = Package("7z a -tzip -mem=AES256 -p%P %Z %F");
  fs::permissions(dest_ / "module.bin", fs::perms(0444));
  TZipExtractor x = Extractor(zip, dest_);
  EXPECT_EQ(x.Extract(), 0);
  EXPECT_EQ(x.Results().at(0).outcome, ZipMemberOutcome::TargetReadOnly);
  ExpectOldFileAlone();

  x.ReplaceReadOnly = true;
  EXPECT_EQ(x.Extract(), 1);
  EXPECT_EQ(ReadAll(dest_ / "module.bin"), ReadAll(src_ / "module.bin"));
}

TEST_F(ZipSafety, MissingDestinationFolderIsAMemberFailure) {
  const fs::path zip = Package("7z a -tzip -mem=AES256 -p%P %Z %F");
  TZipExtractor x = Extractor(zip, root_ / "no" / "such" / "folder");
  EXPECT_EQ(x.Extract(), 0);
  EXPECT_EQ(x.Results().at(0).outcome, ZipMemberOutcome::NotWritable);
  EXPECT_FALSE(fs::exists(root_ / "no"));
}

TEST_F(ZipSafety, TargetThatIsNotAPlainFileIsLeftAlone) {
  const fs::path zip = Package("7z a -tzip -mem=AES256 -p%P %Z %F");
  const fs::path outside = root_ / "outside.txt";
  WriteAll(outside, "not to be touched");
  fs::remove(dest_ / "module.bin");
  fs::create_symlink(outside, dest_ / "module.bin");

  TZipExtractor x = Extractor(zip, dest_);
  EXPECT_EQ(x.Extract(), 0);
  EXPECT_EQ(x.Results().at(0).outcome, ZipMemberOutcome::TargetNotFile);
  EXPECT_TRUE(fs::is_symlink(dest_ / "module.bin"));
  EXPECT_EQ(ReadAll(outside), "not to be touched");

  fs::remove(dest_ / "module.bin");
  fs::create_directory(dest_ / "module.bin");
  EXPECT_EQ(x.Extract(), 0);
  EXPECT_TRUE(fs::is_directory(dest_ / "module.bin"));
}

TEST_F(ZipSafety, TargetExecutedByARunningProgramIsBusy) {
  // The installed program is a copy of sleep(1), running while the update comes.
  fs::copy_file("/bin/sleep", dest_ / "prog");
  AddSource("prog", "new program version");
  const fs::path zip = root_ / "prog.upd";
  ASSERT_TRUE(Pack("7z a -tzip -mem=AES256 -p%P %Z %F", zip, {"prog"}));
  const std::string before = ReadAll(dest_ / "prog");

  const std::string program = (dest_ / "prog").string();
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("60"), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(::posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ), 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::error_code ec;
  const fs::path exe = "/proc/" + std::to_string(pid) + "/exe";
  while (!fs::equivalent(exe, dest_ / "prog", ec) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  TZipExtractor x = Extractor(zip, dest_);
  const int count = x.Extract();
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(x.Results().at(0).outcome, ZipMemberOutcome::TargetBusy);
  EXPECT_EQ(ReadAll(dest_ / "prog"), before);
  EXPECT_EQ(Listing(dest_), std::vector<std::string>{"prog"});
}

// Member names are rewritten in a package made by zip ("dd/eeeeeeeee", 12
// bytes in the local and the central header alike).
struct NameCase {
  const char* test;
  const char* stored;     // 12 bytes
  const char* extracted;  // "" when the member must be skipped
};

class ZipNames : public ZipFolderTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(ZipNames, MembersLandInDestDirUnderTheirBareNameOrNotAtAll) {
  AddSource("dd/eeeeeeeee", "payload");
  const fs::path zip = root_ / "names.upd";
  ASSERT_TRUE(Pack("zip -q -P %P %Z %F", zip, {"dd/eeeeeeeee"}));
  std::string bytes = ReadAll(zip);
  for (size_t at; (at = bytes.find("dd/eeeeeeeee")) != std::string::npos;) {
    bytes.replace(at, 12, GetParam().stored);
  }
  WriteAll(zip, bytes);
  fs::remove_all(src_);
  const fs::path work = dest_ / "a" / "b";  // room for "../.." to reach
  fs::create_directories(work);

  TZipExtractor x = Extractor(zip, work);
  const std::string extracted = GetParam().extracted;
  EXPECT_EQ(x.Extract(), extracted.empty() ? 0 : 1);
  if (extracted.empty()) {
    EXPECT_TRUE(Listing(work).empty());
  } else {
    EXPECT_EQ(Listing(work), std::vector<std::string>{extracted});
    EXPECT_EQ(ReadAll(work / extracted), "payload");
  }
  EXPECT_EQ(Listing(root_), (std::vector<std::string>{"dest", "names.upd"}));
  EXPECT_EQ(Listing(dest_), std::vector<std::string>{"a"});
  EXPECT_EQ(Listing(dest_ / "a"), std::vector<std::string>{"b"});
}

INSTANTIATE_TEST_SUITE_P(
    Names, ZipNames,
    ::testing::Values(NameCase{"ParentSlash", "../../../x12", "x12"},
                      NameCase{"ParentBackslash", "..\\..\\..\\x12", "x12"},
                      NameCase{"Absolute", "/tmp/abc/x12", "x12"},
                      NameCase{"MixedSeparators", "dd\\eeeee/x12", "x12"},
                      NameCase{"DotDot", "dd/eeeeee/..", ""}, NameCase{"Dot", "dd/eeeeeee/.", ""},
                      NameCase{"Folder", "dd/eeeeeeee/", ""},
                      NameCase{"TemporaryFileName", ".~qvnzip-abc", ""}),
    [](const auto& info) { return std::string(info.param.test); });

}  // namespace
}  // namespace qvn::ziptest
