#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/VolumeSerial.h"

namespace qvn::platform {
namespace {

TEST(VolumeSerial, ConfiguredSerialWinsWhenWellFormed) {
  EXPECT_EQ(ParseVolumeSerial("0A1b2C3d"), 0x0A1B2C3Du);
  for (const char* bad : {"", "0A1B2C3", "0A1B2C3D4", "0A1B2C3G", " A1B2C3D", "$A1B2C3D"}) {
    EXPECT_FALSE(ParseVolumeSerial(bad)) << bad;
  }
  uint32_t derived = 0;
  {
    const qvn::testing::ScopedEnv unset("QVN_VOLUME_SERIAL", std::nullopt);
    derived = SystemVolumeSerial();
    EXPECT_EQ(SystemVolumeSerial(), derived);  // stable
  }
  {
    const qvn::testing::ScopedEnv set("QVN_VOLUME_SERIAL", "DEADBEEF");
    EXPECT_EQ(SystemVolumeSerial(), 0xDEADBEEFu);
  }
  const qvn::testing::ScopedEnv bad("QVN_VOLUME_SERIAL", "nonsense");
  EXPECT_EQ(SystemVolumeSerial(), derived);
}

}  // namespace
}  // namespace qvn::platform
