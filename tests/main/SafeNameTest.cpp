#include "main/SafeName.h"

#include <gtest/gtest.h>

namespace qvn {
namespace {

TEST(SafeName, BareNamesAreTakenAndEscapesRefused) {
  for (const char* ok : {"qvnus", "libqvnres.so", "Setup.exe", "1A2B3C4D", "MSG-2026_01", "..hidden",
                         "a..b", "Bericht März.txt"}) {
    EXPECT_TRUE(IsSafeLocalName(ok)) << ok;
  }
  for (const char* bad : {"", ".", "..", "../x", "..\\x", "sub/file", "sub\\file", "/etc/passwd",
                          "\\\\server\\share", "C:", "C:evil.exe", "D:\\x", "a\tb", "a\nb", "a\rb"}) {
    EXPECT_FALSE(IsSafeLocalName(bad)) << bad;
  }
  EXPECT_FALSE(IsSafeLocalName(std::string_view("a\0b", 3)));
}

}  // namespace
}  // namespace qvn
