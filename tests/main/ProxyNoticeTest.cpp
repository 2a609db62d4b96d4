#include "main/ProxyNotice.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace qvn {
namespace {

struct LineCase {
  ProxyProblem problem;
  const char* expected;
};

class ProxyNoticeLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ProxyNoticeLineTest, NamesTheProxyWhereItCameFromAndWhatHappened) {
  EXPECT_EQ(ProxyProblemLine(GetParam().problem), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Problems, ProxyNoticeLineTest,
    ::testing::Values(
        LineCase{{ProxyProblem::Kind::SignInRefused, ProxySource::System, "", "http://127.0.0.1:3128"},
                 "qvnus: proxy http://127.0.0.1:3128 (from the system's proxy settings) refused the sign-in "
                 "(HTTP 407: the user name or password is wrong or missing, or no sign-in method was accepted); "
                 "nothing was fetched through it"},
        LineCase{{ProxyProblem::Kind::Unreachable, ProxySource::Environment, "https_proxy", "http://proxy:8080"},
                 "qvnus: proxy http://proxy:8080 (from the environment variable https_proxy) cannot be reached; "
                 "nothing was fetched through it"},
        LineCase{{ProxyProblem::Kind::Unreachable, ProxySource::ClientSetting, "", "socks5://proxy:1080"},
                 "qvnus: proxy socks5://proxy:1080 (from the client's setting \"Proxy\") cannot be reached; "
                 "nothing was fetched through it"}));

// Every fetch of a run meets the same refusal; the run says so once.
TEST(ProxyNoticeWriterTest, WritesEachDistinctLineOnce) {
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* out = ::open_memstream(&text, &size);
  ASSERT_NE(out, nullptr);
  {
    const auto write = ProxyProblemWriter(out);
    const ProxyProblem refused{ProxyProblem::Kind::SignInRefused, ProxySource::System, "", "http://a:1"};
    const ProxyProblem unreachable{ProxyProblem::Kind::Unreachable, ProxySource::System, "", "http://a:1"};
    for (int i = 0; i < 3; ++i) write(refused);
    write(unreachable);
    write(refused);
  }
  std::fclose(out);
  const std::string written(text, size);
  std::free(text);
  EXPECT_EQ(written, ProxyProblemLine({ProxyProblem::Kind::SignInRefused, ProxySource::System, "", "http://a:1"}) +
                         "\n" +
                         ProxyProblemLine({ProxyProblem::Kind::Unreachable, ProxySource::System, "", "http://a:1"}) +
                         "\n");
}

}  // namespace
}  // namespace qvn
