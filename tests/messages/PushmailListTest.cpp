#include "messages/PushmailList.h"

#include <gtest/gtest.h>

#include "main/SessionFixture.h"

namespace qvn {
namespace {

TEST(PushmailList, SortedWithoutRegardToCaseAndWrittenWhole) {
  test::TempFolder temp;
  const std::string path = temp.Path().string() + "/pushmail.dat";
  test::WriteFile(path, "zeta\r\nAlpha\r\n\r\nalpha\nbeta\r");
  PushmailList list;
  list.Load(path);
  EXPECT_EQ(list.Items(), (std::vector<std::string>{"Alpha", "beta", "zeta"}));
  EXPECT_TRUE(list.Contains("ALPHA"));
  EXPECT_FALSE(list.Contains("Älpha"));
  EXPECT_TRUE(list.Add("Gamma"));
  EXPECT_TRUE(list.Add("BETA"));
  EXPECT_EQ(test::ReadFile(path), "Alpha\r\nbeta\r\nGamma\r\nzeta\r\n");
  // Letters beyond A-Z fold too: one entry for an identifier in any case.
  EXPECT_TRUE(list.Add("über-1"));
  EXPECT_TRUE(list.Contains("ÜBER-1"));
  EXPECT_TRUE(list.Add("Über-1"));
  EXPECT_EQ(list.Items().size(), 5u);

  PushmailList fresh;
  fresh.Load(temp.Path().string() + "/missing/pushmail.dat");
  EXPECT_TRUE(fresh.Items().empty());
  EXPECT_FALSE(fresh.Protected());
}

}  // namespace
}  // namespace qvn
