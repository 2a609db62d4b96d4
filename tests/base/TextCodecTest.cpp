#include "base/TextCodec.h"

#include <gtest/gtest.h>

namespace qvn {

TEST(TextCodec, Cp1252RoundTripsEveryDefinedByte) {
  std::string all;
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(TextCodec, MapsGermanAndEuroAndReplacesUnmappable) {
  EXPECT_EQ(Utf8ToCp1252("Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC"), "Gr\xFC\xDF \x80");
  EXPECT_EQ(Utf8ToCp1252("\xE4\xB8\xAD"), "?");             // a CJK character
  EXPECT_EQ(Utf8ToCp1252("a\xFF" "b"), "a\xFF" "b");        // stray byte kept as it is
  EXPECT_EQ(Cp1252ToUtf8("\x80"), "\xE2\x82\xAC");
}

TEST(TextCodec, Utf16CountsSurrogatePairs) {
  const std::u16string wide = Utf8ToUtf16("a\xF0\x9F\x98\x80");
  EXPECT_EQ(wide.size(), 3u);
  EXPECT_EQ(Utf16ToUtf8(wide), "a\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf16ToUtf8(u"\xD800"), "\xEF\xBF\xBD");
}

}  // namespace qvn
