#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/Shell.h"

namespace qvn::platform {
namespace {

using qvn::testing::ReadText;
using qvn::testing::ScopedEnv;
using qvn::testing::TempFolder;
using qvn::testing::WaitUntil;

// A script that records its argument count and arguments in `record`, then
// renames it into place so that a reader never sees half of it.
std::string RecorderScript(const std::filesystem::path& record) {
  return "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" + record.string() + ".part'\nmv '" + record.string() +
         ".part' '" + record.string() + "'\n";
}

std::string WaitForRecord(const std::filesystem::path& record) {
  if (!WaitUntil([&] { return std::filesystem::exists(record); })) return "(not started)";
  return ReadText(record);
}

TEST(ShellOpen, ProgramGetsTheParameterStringAsItsOneArgument) {
  TempFolder folder;
  const auto program = folder / "notifier";
  qvn::testing::WriteText(program, RecorderScript(folder / "record"), true);

  ASSERT_TRUE(ShellOpen(program.string(), "Es stehen 2 Produktupdate(s) bereit. \"x\" $HOME"));
  EXPECT_EQ(WaitForRecord(folder / "record"), "1|Es stehen 2 Produktupdate(s) bereit. \"x\" $HOME|");

  std::filesystem::remove(folder / "record");
  ASSERT_TRUE(ShellOpen(program.string(), ""));
  EXPECT_EQ(WaitForRecord(folder / "record"), "0|");
}

TEST(ParameterString, RejoinsWhatAShellSplit) {
  const char* none[] = {"prog"};
  const char* one[] = {"prog", "Es stehen 2 Produktupdate(s) bereit."};
  const char* split[] = {"prog", "Es", "stehen", "", "2"};
  EXPECT_EQ(ParameterString(1, none), "");
  EXPECT_EQ(ParameterString(2, one), "Es stehen 2 Produktupdate(s) bereit.");
  EXPECT_EQ(ParameterString(5, split), "Es stehen  2");
}

TEST(ShellOpen, DocumentsAndAddressesGoToXdgOpen) {
  TempFolder folder;
  std::filesystem::create_directory(folder / "bin");
  qvn::testing::WriteText(folder / "bin" / "xdg-open", RecorderScript(folder / "record"), true);
  qvn::testing::WriteText(folder / "report.txt", "text");
  const ScopedEnv path("PATH", (folder / "bin").string() + ":/usr/bin:/bin");

  for (const std::string& target :
       {(folder / "report.txt").string(), std::string("https://example.invalid/a?b=c"),
        std::string("mailto:service@example.invalid")}) {
    std::filesystem::remove(folder / "record");
    ASSERT_TRUE(ShellOpen(target, "ignored")) << target;
    EXPECT_EQ(WaitForRecord(folder / "record"), "1|" + target + "|");
  }
}

TEST(ShellOpen, FailsWhenNothingCanBeStarted) {
  TempFolder folder;
  EXPECT_FALSE(ShellOpen((folder / "missing-program").string(), "x"));
  EXPECT_FALSE(ShellOpen("", "x"));
  const ScopedEnv path("PATH", folder.Path().string());  // no xdg-open anywhere
  EXPECT_FALSE(ShellOpen("https://example.invalid/", ""));
}

}  // namespace
}  // namespace qvn::platform
