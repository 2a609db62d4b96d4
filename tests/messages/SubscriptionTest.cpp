// The rules of the e-mail subscription without a session: address trimming
// and refusal, the recipient lock in both directions of time, the request's
// values and what the server's answer means.
#include "messages/Subscription.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>

#include "support/SubscriptionCheck.h"
#include "base/CaseFold.h"
#include "base/TextCodec.h"
#include "support/TextUtil.h"
#include "support/crypts.h"

namespace qvn {
namespace {

TEST(Subscription, TrimRemovesBlanksAndControlCharactersAtBothEnds) {
  EXPECT_EQ(TrimAddress(" \t anna@example.org \r\n"), "anna@example.org");
  EXPECT_EQ(TrimAddress("a b@example.org"), "a b@example.org");
  EXPECT_EQ(TrimAddress(" \x01 "), "");
}

TEST(Subscription, RefusesBadSyntaxAndTheBarredTextInAnyCase) {
  const std::string barred = Unscramble(kBarredMailConstant);
  ASSERT_EQ(barred.size(), 8u);
  std::string mixed = barred;
  for (std::size_t i = 0; i < mixed.size(); i += 2) mixed[i] = static_cast<char>(std::toupper(mixed[i]));
  for (const std::string& refused :
       {std::string("anna.example.org"), std::string("a@b.c"), std::string("anna@example/org"),
        "x" + barred + "@example.org", "anna@" + mixed + ".org", "anna@" + UpperAscii(barred) + ".de"}) {
    EXPECT_TRUE(AddressRefused(refused)) << refused;
  }
  EXPECT_FALSE(AddressRefused("anna@example.org"));
}

TEST(Subscription, AccountListComparesWithoutRegardToCase) {
  const std::vector<std::string> accounts{"Anna@Example.org", "b@example.org"};
  EXPECT_TRUE(IsMailAccount(accounts, "anna@example.ORG"));
  EXPECT_FALSE(IsMailAccount(accounts, "anna@example.org "));
  EXPECT_FALSE(IsMailAccount({}, "anna@example.org"));
}

// Days between the last accepted subscription and now.
class RecipientLock : public ::testing::TestWithParam<std::pair<double, bool>> {};

TEST_P(RecipientLock, LocksWithinADayInEitherDirection) {
  const TDateTime now{40607.5};  // 5 March 2011, 12:00
  const auto [days, locked] = GetParam();
  EXPECT_EQ(RecipientLocked(TDateTime{now.value - days}, now), locked) << days;
}

INSTANTIATE_TEST_SUITE_P(Days, RecipientLock,
                         ::testing::Values(std::pair{0.0, true}, std::pair{0.99, true},
                                           std::pair{-0.99, true}, std::pair{1.0, false},
                                           std::pair{-1.0, false}, std::pair{3.2, false},
                                           std::pair{-2.5, false}, std::pair{40606.5, false}));

TEST(Subscription, RequestOnTheFifthOfMarch2011) {
  DateParts day;
  day.year = 2011;
  day.month = 3;
  day.day = 5;
  const std::string path = SubscriptionRequestPath(day, 0x00ABCDEFu, "anna@example.org");
  // The check value starts from 3 * 100 + 2011 + 5 + K and adds i * c over
  // the address followed by the volume serial's 8 lower-case digits.
  const std::string s = "anna@example.org00abcdef";
  uint32_t sum = 300 + 2011 + 5 + kSubscriptionCheckOffset;
  for (std::size_t i = 0; i < s.size(); ++i) sum += static_cast<uint32_t>(i + 1) * static_cast<unsigned char>(s[i]);
  char cv[9];
  std::snprintf(cv, sizeof cv, "%08X", sum);
  EXPECT_EQ(path, std::string("alerts/createsubscr.php?sv=1&d1=11&d2=3&d3=5&cv=") + cv +
                      "&id=00abcdef&to=anna@example.org");
}

TEST(Subscription, AddressCharactersThatWouldChangeTheRequestAreEscaped) {
  DateParts day;
  day.year = 2026;
  day.month = 12;
  day.day = 12;
  const std::string path = SubscriptionRequestPath(day, 1, "a&sv=2@example.org");
  EXPECT_NE(path.find("&to=a%26sv%3D2@example.org"), std::string::npos) << path;
  EXPECT_NE(path.find("d1=26&d2=12&d3=12"), std::string::npos);
  // The check value is over the address as typed, as the server decodes it.
  EXPECT_NE(path.find("&cv=" + SubscriptionCheckValue(2026, 12, 12, "a&sv=2@example.org00000001")),
            std::string::npos);
}

struct AnswerCase {
  bool fetched;
  const char* body;
  SubscriptionAnswer answer;
};

class Answer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(Answer, OnlyTwoBytesCountAndOnlyHash0Registers) {
  const AnswerCase& c = GetParam();
  EXPECT_EQ(ClassifySubscriptionAnswer(c.fetched, c.body), c.answer) << c.body;
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, Answer,
    ::testing::Values(AnswerCase{true, "#0", SubscriptionAnswer::Registered},
                      AnswerCase{true, "#1", SubscriptionAnswer::Ignored},
                      AnswerCase{true, "OK", SubscriptionAnswer::Ignored},
                      AnswerCase{true, "#0\n", SubscriptionAnswer::Failed},
                      AnswerCase{true, "", SubscriptionAnswer::Failed},
                      AnswerCase{true, "<html>not found</html>", SubscriptionAnswer::Failed},
                      AnswerCase{false, "#0", SubscriptionAnswer::Failed}));

TEST(Subscription, TimeOfDayAsTyped) {
  EXPECT_EQ(ParseTimeOfDay("12:00"), TryEncodeTime(12, 0, 0));
  EXPECT_EQ(ParseTimeOfDay("7:05"), TryEncodeTime(7, 5, 0));
  EXPECT_EQ(ParseTimeOfDay("23:59:30"), TryEncodeTime(23, 59, 30));
  for (const char* bad : {"", "24:00", "12:60", "12", "12:", ":30", "ab:cd", "12:00:60", "1:2:3:4",
                          "-1:00", "123:00", " 12:00"}) {
    EXPECT_FALSE(ParseTimeOfDay(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace qvn
