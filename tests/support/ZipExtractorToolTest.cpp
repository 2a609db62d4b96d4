// qvnpkg extract prints the count, or the archive error with exit status 1.
#include "ZipExtractorTestKit.h"
#include "support/ScratchFolder.h"

namespace qvn::ziptest {
namespace {

struct Output {
  int status = -1;
  std::string text;
};

Output RunTool(const std::string& arguments) {
  const std::string command = std::string(QVN_BIN_DIR) + "/qvnpkg " + arguments;
  Output out;
  out.status = test::RunCommand(command, out.text);
  return out;
}

TEST_F(ZipFolderTest, QvnpkgExtractPrintsTheCountOrTheError) {
  if (!fs::exists(fs::path(QVN_BIN_DIR) / "qvnpkg")) GTEST_SKIP() << "qvnpkg not built";
  AddSource("a.bin", "A");
  AddSource("b/b.bin", "B");
  const fs::path zip = root_ / "two.upd";
  ASSERT_TRUE(Pack("7z a -tzip -mem=AES256 -p%P %Z %F", zip, {"a.bin", "b/b.bin"}));
  const std::string args = "extract '" + zip.string() + "' '" + dest_.string() + "'";

  Output out = RunTool(args + " --password '" + kPassword + "'");
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.text, "2\n");
  out = RunTool(args + " --password wrong");
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.text, "0\n");

  WriteAll(root_ / "junk.upd", "no archive at all");
  out = RunTool("extract '" + (root_ / "junk.upd").string() + "' '" + dest_.string() + "'");
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.text, "Not a valid zip file!\n");
  EXPECT_EQ(RunTool("extract only-one-argument 2>/dev/null").status, 2);
}

}  // namespace
}  // namespace qvn::ziptest
