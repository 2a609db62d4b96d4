// What a member's stored mode may and may not do to the extracted file: its
// permission bits pass only through the umask, its file type never applies.
#include <sys/stat.h>

#include "ZipExtractorTestKit.h"

namespace qvn::ziptest {
namespace {

// Sets the process's umask for the length of a scope.
class UmaskScope {
 public:
  explicit UmaskScope(mode_t mask) : previous_(::umask(mask)) {}
  ~UmaskScope() { ::umask(previous_); }
  UmaskScope(const UmaskScope&) = delete;
  UmaskScope& operator=(const UmaskScope&) = delete;

 private:
  mode_t previous_;
};

mode_t ModeOf(const fs::path& file) {
  struct stat st {};
  return ::lstat(file.c_str(), &st) == 0 ? st.st_mode : 0;
}

struct MaskCase {
  const char* test;
  mode_t stored;  // permission bits of the packed file (packed under umask 000)
  mode_t umask;   // umask of the extracting process
  mode_t expected;
};

class ZipStoredMode : public ZipFolderTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(ZipStoredMode, PassesOnlyThroughTheUmask) {
  const MaskCase& c = GetParam();
  AddSource("module.bin", "program", fs::perms(c.stored));
  const fs::path zip = root_ / "package.upd";
  {
    UmaskScope packing(0);
    ASSERT_TRUE(Pack("zip -q -P %P %Z %F", zip, {"module.bin"}));
  }
  UmaskScope extracting(c.umask);
  TZipExtractor x = Extractor(zip, dest_);
  ASSERT_EQ(x.Extract(), 1);
  EXPECT_EQ(ModeOf(dest_ / "module.bin") & 07777, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ZipStoredMode,
    ::testing::Values(MaskCase{"WorldWritableProgram", 0777, 022, 0755},
                      MaskCase{"WorldWritableData", 0666, 022, 0644},
                      MaskCase{"GroupKeptByUmask002", 0775, 002, 0775},
                      MaskCase{"PrivateUmask", 0755, 077, 0700},
                      MaskCase{"ReadOnlyStaysReadOnly", 0444, 022, 0444},
                      MaskCase{"SetIdBitsNeverApply", 04777, 0, 0777}),
    [](const auto& info) { return std::string(info.param.test); });

// Info-ZIP records a member's file type with its mode. Whatever the type, the
// member is extracted as a regular file holding its stored data.
struct TypeCase {
  const char* test;
  const char* command;  // see ZipFolderTest::Pack
  const char* member;   // its name in the package
  const char* content;  // the stored data
};

class ZipStoredType : public ZipFolderTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(ZipStoredType, MemberBecomesARegularFileWithItsData) {
  AddSource("module.bin", "hello pipe\n");
  ASSERT_EQ(::symlink("module.bin", (src_ / "module.lnk").c_str()), 0);
  const fs::path zip = root_ / "package.upd";
  ASSERT_TRUE(Pack(GetParam().command, zip, {}));

  TZipExtractor x = Extractor(zip, dest_);
  EXPECT_EQ(x.Extract(), 1);
  const fs::path out = dest_ / GetParam().member;
  EXPECT_TRUE(S_ISREG(ModeOf(out))) << "mode " << std::oct << ModeOf(out);
  EXPECT_EQ(ReadAll(out), GetParam().content);
  EXPECT_EQ(Listing(dest_), std::vector<std::string>{GetParam().member});
}

INSTANTIATE_TEST_SUITE_P(
    Types, ZipStoredType,
    ::testing::Values(
        // Read from standard input: the member is "-" with the type bits of a pipe.
        TypeCase{"FromAPipe", "cat module.bin | zip -q -P %P - - > %Z", "-", "hello pipe\n"},
        // A link kept as a link: its data is the link's target.
        TypeCase{"SymbolicLink", "zip -q -y -P %P %Z module.lnk", "module.lnk", "module.bin"}),
    [](const auto& info) { return std::string(info.param.test); });

}  // namespace
}  // namespace qvn::ziptest
