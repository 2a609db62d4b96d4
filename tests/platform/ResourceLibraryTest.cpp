#include <gtest/gtest.h>

#include <cstring>

#include "TestSupport.h"
#include "platform/ResourceLibrary.h"

namespace qvn::platform {
namespace {

const std::filesystem::path kLibrary = std::filesystem::path(QVN_BIN_DIR) / kResourceLibrary;

uint32_t BigEndian32(const std::vector<uint8_t>& data, std::size_t at) {
  return (uint32_t{data[at]} << 24) | (uint32_t{data[at + 1]} << 16) | (uint32_t{data[at + 2]} << 8) |
         data[at + 3];
}

TEST(ResourceLibrary, ServesEachNamedImageAsAPngOfItsPlace) {
  struct Expected {
    const char* name;
    uint32_t width;
    uint32_t height;
  };
  for (const Expected& e : {Expected{"LARGE_APPLOGO", 560, 230}, Expected{"DLGICON_INSTALL", 360, 200},
                            Expected{"Relief", 418, 258}, Expected{"FORMBACKGROUND", 962, 702}}) {
    const auto png = LoadResourceImage(e.name, kLibrary);
    ASSERT_TRUE(png) << e.name;
    ASSERT_GT(png->size(), 33u);
    EXPECT_EQ(std::memcmp(png->data(), "\x89PNG\r\n\x1a\n", 8), 0) << e.name;
    EXPECT_EQ(std::memcmp(png->data() + 12, "IHDR", 4), 0) << e.name;
    EXPECT_EQ(BigEndian32(*png, 16), e.width) << e.name;
    EXPECT_EQ(BigEndian32(*png, 20), e.height) << e.name;
  }
}

TEST(ResourceLibrary, UnknownNamesAndMissingLibraryGiveNothing) {
  EXPECT_FALSE(LoadResourceImage("relief", kLibrary));       // names compare exactly
  EXPECT_FALSE(LoadResourceImage("WAVE_NOTIFY", kLibrary));  // a sound, not an image
  qvn::testing::TempFolder folder;
  EXPECT_FALSE(LoadResourceImage("Relief", folder / kResourceLibrary));
  std::string error;
  EXPECT_FALSE(ResourceLibrary::Open(folder / kResourceLibrary, &error));
  EXPECT_NE(error.find(kResourceLibrary), std::string::npos) << error;
}

TEST(ResourceLibrary, SoundsReturnAtOnceWithoutSoundOutput) {
  qvn::testing::TempFolder folder;
  const qvn::testing::ScopedEnv pulse("PULSE_SERVER", std::nullopt);
  const qvn::testing::ScopedEnv runtime("XDG_RUNTIME_DIR", folder.Path().string());
  const qvn::testing::ScopedEnv path("PATH", folder.Path().string());  // no player to start
  const auto library = ResourceLibrary::Open(kLibrary);
  ASSERT_TRUE(library);
  for (const char* name : {"WAVE_STARTUP", "WAVE_SELECT", "WAVE_NOTIFY", "NO_SUCH_SOUND", ""}) {
    PlayResourceSound(*library, name);
  }
}

}  // namespace
}  // namespace qvn::platform
