#include "support/ProcessUtil.h"

#include <gtest/gtest.h>

namespace qvn {
namespace {

TEST(ProcessUtil, WaitProcessingPumpsBeforeAndWhileWaiting) {
  int pumps = 0;
  WaitProcessing(0, [&] { ++pumps; });
  EXPECT_EQ(pumps, 1);
  pumps = 0;
  WaitProcessing(30, [&] { ++pumps; });
  EXPECT_GE(pumps, 2);
  WaitProcessing(5, PumpHook());  // no hook: just waits
}

}  // namespace
}  // namespace qvn
