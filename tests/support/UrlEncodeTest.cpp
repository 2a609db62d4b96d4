#include "support/UrlEncode.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "support/SubscriptionCheck.h"

namespace qvn {
namespace {

TEST(UrlEncodeTest, QueryValuesKeepIdentifiersAndEncodeWhatChangesTheRequest) {
  const struct {
    std::string value, encoded;
  } cases[] = {
      {"ABCD1234", "ABCD1234"},
      {"max.mustermann@example.com", "max.mustermann@example.com"},
      {"msg_2011-03-05~1", "msg_2011-03-05~1"},
      {"a b&c=d#e%f?g+h", "a%20b%26c%3Dd%23e%25f%3Fg%2Bh"},
      {"M\xC3\xBCller", "M%C3%BCller"},
      {std::string("\x01\r\n\x7F", 4), "%01%0D%0A%7F"},
      {std::string("a\0b", 3), "a%00b"},
      {"\"<x>\"", "%22%3Cx%3E%22"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeQueryValue(c.value), c.encoded) << c.value;
    EXPECT_EQ(DecodePercent(c.encoded), c.value);
  }
}

TEST(UrlEncodeTest, NormalizeKeepsWellFormedAddressesAndEncodesTheRest) {
  const struct {
    std::string url, normalized;
  } cases[] = {
      {"http://127.0.0.1:8080/alerts/mailnotify.php?to=a@b.de&sm=X1#top",
       "http://127.0.0.1:8080/alerts/mailnotify.php?to=a@b.de&sm=X1#top"},
      {"http://h/a%20b", "http://h/a%20b"},
      {"http://h/a b\"c", "http://h/a%20b%22c"},
      {"http://h/x\r\nHost: y", "http://h/x%0D%0AHost:%20y"},
      {"http://h/\xC3\xA4{|}\\^`<>", "http://h/%C3%A4%7B%7C%7D%5C%5E%60%3C%3E"},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizeUrl(c.url), c.normalized) << c.url;
}

TEST(UrlEncodeTest, DecodeLeavesMalformedEscapes) {
  EXPECT_EQ(DecodePercent("a%20b%zz%4"), "a b%zz%4");
  EXPECT_EQ(DecodePercent("%2e%2E/%"), "../%");
}

// The sum starts from month * 100 + year + day + offset and adds each UTF-16
// code unit times its position.
TEST(SubscriptionCheckTest, SumsUtf16UnitsByPosition) {
  const int start = 3 * 100 + 2011 + 5 + kSubscriptionCheckOffset;
  const struct {
    std::string text;
    unsigned sum;
  } cases[] = {
      {"", 0},
      {"AB", 'A' + 2 * 'B'},
      {"\xC3\xBC", 0xFC},                          // one unit, not two bytes
      {"\xF0\x9F\x98\x80", 0xD83D + 2 * 0xDE00},  // a surrogate pair is two units
  };
  for (const auto& c : cases) {
    char expected[9];
    std::snprintf(expected, sizeof expected, "%08X", start + c.sum);
    EXPECT_EQ(SubscriptionCheckValue(2011, 3, 5, c.text), expected) << c.text;
  }
}

}  // namespace
}  // namespace qvn
