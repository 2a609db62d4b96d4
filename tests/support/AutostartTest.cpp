#include "support/Autostart.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/ScratchFolder.h"

namespace qvn {
namespace {

using test::ScratchFolder;
using test::Slurp;

constexpr std::string_view kName = "KALVORN Update Services";

// A registry and an autostart folder of their own.
struct AutostartPlaces {
  ScratchFolder folder;
  platform::Registry registry{folder / "registry"};
  const std::filesystem::path autostart = folder / "config/autostart";
  const std::filesystem::path entry = autostart / "kalvorn-update-services.desktop";
};

TEST(Autostart, RunValueAndAutostartEntryComeAndGoTogether) {
  AutostartPlaces places;
  auto& [folder, registry, autostart, entry] = places;
  const std::filesystem::path program = "/opt/KALVORN/Update Services/qvntask";

  ASSERT_TRUE(SetRunEntry(registry, autostart, kName, program, true));
  EXPECT_EQ(registry.ReadText(kRunKey, kName), program.string());
  const std::string text = Slurp(entry);
  EXPECT_NE(text.find("[Desktop Entry]\n"), std::string::npos);
  EXPECT_NE(text.find("\nExec=\"/opt/KALVORN/Update Services/qvntask\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nName=KALVORN Update Services\n"), std::string::npos) << text;

  ASSERT_TRUE(SetRunEntry(registry, autostart, kName, program, false));
  EXPECT_FALSE(registry.ReadValue(kRunKey, kName));
  EXPECT_FALSE(std::filesystem::exists(entry));
  EXPECT_TRUE(SetRunEntry(registry, autostart, kName, program, false));  // already gone
  EXPECT_TRUE(std::filesystem::is_empty(autostart));                     // no temporary file left
}

// Every start sets the entry again: an entry that stands as it should keeps
// its file; one that differs (text or permissions) is written anew.
TEST(Autostart, AnEntryThatStandsAsItShouldIsLeftAlone) {
  AutostartPlaces places;
  auto& [folder, registry, autostart, entry] = places;
  const std::filesystem::path program = "/opt/KALVORN/qvntask";
  const auto inode = [&] {
    struct stat st {};
    return ::stat(entry.c_str(), &st) == 0 ? st.st_ino : 0;
  };
  ASSERT_TRUE(SetRunEntry(registry, autostart, kName, program, true));
  const auto first = inode();
  ASSERT_TRUE(SetRunEntry(registry, autostart, kName, program, true));
  EXPECT_EQ(inode(), first);
  std::filesystem::permissions(entry, std::filesystem::perms::owner_read);
  ASSERT_TRUE(SetRunEntry(registry, autostart, kName, program, true));
  EXPECT_NE(inode(), first);
  const auto second = inode();
  ASSERT_TRUE(SetRunEntry(registry, autostart, kName, "/opt/KALVORN/other", true));
  EXPECT_NE(inode(), second);
  EXPECT_NE(Slurp(entry).find("Exec=\"/opt/KALVORN/other\"\n"), std::string::npos) << Slurp(entry);
}

TEST(Autostart, ExecQuotesWhatTheShellOrTheLauncherWouldInterpret) {
  const std::string text = AutostartEntryText("X", R"(/a b/q"$`\%/qvntask)");
  EXPECT_NE(text.find(R"(Exec="/a b/q\\"\\$\\`\\\\%%/qvntask")"), std::string::npos) << text;
  EXPECT_EQ(AutostartEntryText("A\nExec=evil", "/p").find("\nExec=evil"), std::string::npos);
  EXPECT_EQ(AutostartFileName("KALVORN Update Services"), "kalvorn-update-services.desktop");
  EXPECT_EQ(AutostartFileName("../.."), "autostart.desktop");
}

}  // namespace
}  // namespace qvn
