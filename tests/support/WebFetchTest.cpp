#include "support/WebFetch.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/TransportTestSupport.h"

namespace qvn {
namespace {

using test::FilesIn;
using test::Pattern;
using test::ReadWholeFile;
using test::TransportServer;

class WebFetchTest : public test::TransportTest {
 protected:
  WebFetch fetch_{test::ShortTimeouts()};
};

struct BodyCase {
  const char* path;
  std::string expected;
};

class WebFetchBodyTest : public WebFetchTest, public ::testing::WithParamInterface<BodyCase> {};

// Whatever body arrives is the content, whatever the status; the file holds
// exactly the same bytes.
TEST_P(WebFetchBodyTest, DeliversTheBodyAsTextAndAsFile) {
  const BodyCase& c = GetParam();
  std::string body = "left over";
  ASSERT_TRUE(fetch_.WebGetText(server_.Url(c.path), body));
  EXPECT_EQ(body, c.expected);

  const auto file = folder_ / "copy.bin";
  test::WriteWholeFile(file, "an older, longer file that must be replaced entirely");
  ASSERT_TRUE(fetch_.WebGetToFile(server_.Url(c.path), file));
  EXPECT_EQ(ReadWholeFile(file), c.expected);
  EXPECT_EQ(FilesIn(folder_), 1u) << "no temporary file is left behind";

  EXPECT_TRUE(fetch_.WebUrlReachable(server_.Url(c.path)));
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, WebFetchBodyTest,
    ::testing::Values(BodyCase{"/error", "<html>no such file</html>"},  // status 404
                      BodyCase{"/empty", ""},
                      BodyCase{"/chunked", Pattern(TransportServer::kBigSize)},  // no length
                      BodyCase{"/redirect", Pattern(TransportServer::kBigSize)},
                      BodyCase{"/big", Pattern(TransportServer::kBigSize)}),
    [](const auto& info) { return std::string(info.param.path + 1); });

struct FailureCase {
  const char* name;
  const char* path;  // nullptr: a port where nothing listens
};

class WebFetchFailureTest : public WebFetchTest, public ::testing::WithParamInterface<FailureCase> {};

// A server that refuses, breaks off, stalls, stays silent or never stops
// gives false (within the stall time-out) and no file; an older file stays.
TEST_P(WebFetchFailureTest, FailsCleanly) {
  const FailureCase& c = GetParam();
  const std::string url = c.path ? server_.Url(c.path) : test::RefusingUrl();
  std::string body;
  EXPECT_FALSE(fetch_.WebGetText(url, body));

  const auto file = folder_ / "kept.ini";
  test::WriteWholeFile(file, "old");
  EXPECT_FALSE(fetch_.WebGetToFile(url, file));
  EXPECT_EQ(ReadWholeFile(file), "old");
  EXPECT_EQ(FilesIn(folder_), 1u);
}

INSTANTIATE_TEST_SUITE_P(Servers, WebFetchFailureTest,
                         ::testing::Values(FailureCase{"refused", nullptr},
                                           FailureCase{"cut", "/cut"},
                                           FailureCase{"cut_chunked", "/cut-chunked"},
                                           FailureCase{"stall", "/stall"},
                                           FailureCase{"silent", "/silent"},
                                           FailureCase{"endless", "/endless"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WebFetchTest, ConnectionThatIsNeverAcceptedEndsAtTheConnectTimeout) {
  TransportOptions options = test::ShortTimeouts();
  options.connectTimeout = std::chrono::seconds(1);
  options.stallTimeout = std::chrono::minutes(10);  // only the connect time-out can end it
  test::UnansweredPort port;
  std::string body;
  EXPECT_FALSE(WebFetch(options).WebGetText(port.Url(), body));
}

// Proxies come from the environment: with http_proxy set, the request goes to
// the proxy in absolute form.
TEST_F(WebFetchTest, UsesTheProxyNamedInTheEnvironment) {
  test::LoopbackServer proxy;
  proxy.Http().Get(R"([\s\S]*)", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content("via proxy " + req.target, "text/plain");
  });
  ASSERT_TRUE(proxy.Start());
  ::setenv("http_proxy", proxy.Url().c_str(), 1);
  std::string body;
  const bool ok = fetch_.WebGetText("http://updates.example.invalid/client.ini", body);
  ::unsetenv("http_proxy");
  ASSERT_TRUE(ok);
  EXPECT_EQ(body, "via proxy http://updates.example.invalid/client.ini");
}

TEST_F(WebFetchTest, FileIntoMissingFolderIsStillASuccessfulFetch) {
  const auto file = folder_ / "missing" / "client.ini";
  EXPECT_TRUE(fetch_.WebGetToFile(server_.Url("/big"), file));
  EXPECT_FALSE(std::filesystem::exists(file.parent_path()));
  EXPECT_EQ(FilesIn(folder_), 0u);
}

TEST_F(WebFetchTest, LengthLimitStopsWithSuccessAfterTheBlockThatPassesIt) {
  std::string body;
  ASSERT_TRUE(fetch_.WebGetText(server_.Url("/big"), body, 1500));
  EXPECT_EQ(body, Pattern(TransportServer::kBigSize).substr(0, 2048));

  ASSERT_TRUE(fetch_.WebGetText(server_.Url("/big"), body, 2048));
  EXPECT_EQ(body.size(), 3072u);

  ASSERT_TRUE(fetch_.WebGetText(server_.Url("/big"), body, TransportServer::kBigSize));
  EXPECT_EQ(body.size(), TransportServer::kBigSize) << "a body within the limit is whole";
}

TEST_F(WebFetchTest, BodyOverTheMemoryCapFails) {
  TransportOptions options = test::ShortTimeouts();
  options.maxBodyBytes = TransportServer::kBigSize - 1;
  std::string body;
  EXPECT_FALSE(WebFetch(options).WebGetText(server_.Url("/big"), body));

  options.maxBodyBytes = TransportServer::kBigSize;
  EXPECT_TRUE(WebFetch(options).WebGetText(server_.Url("/big"), body));
  EXPECT_EQ(body.size(), TransportServer::kBigSize);
}

TEST_F(WebFetchTest, PumpsBetweenBlocksAndAThrowingPumpIsAFailure) {
  int pumps = 0;
  fetch_.SetPumpHook([&pumps] { ++pumps; });
  std::string body;
  ASSERT_TRUE(fetch_.WebGetText(server_.Url("/chunked"), body));
  EXPECT_GT(pumps, 0);

  fetch_.SetPumpHook([] { throw std::runtime_error("window gone"); });
  EXPECT_FALSE(fetch_.WebGetText(server_.Url("/big"), body));
}

// A server that takes its time to answer: the pump runs while the fetch
// waits (here it is what lets the server answer at all).
TEST_F(WebFetchTest, PumpsWhileWaitingForTheAnswer) {
  fetch_.SetPumpHook([this] { server_.Loop().Release(); });
  std::string body;
  ASSERT_TRUE(fetch_.WebGetText(server_.Url("/silent"), body));
  EXPECT_EQ(body, "late");
}

TEST_F(WebFetchTest, SendsTheUserAgentText) {
  std::string body;
  ASSERT_TRUE(fetch_.WebGetText(server_.Url("/agent"), body));
  EXPECT_EQ(body, "qvn-test-agent");

  // The system's text: browser-compatible, post-platform tokens added, and
  // never more than the 254 bytes the system keeps.
  const std::string agent = ObtainUserAgentString({"Viewer/2", std::string(300, 'x')});
  EXPECT_EQ(agent.rfind("Mozilla/4.0 (compatible; KALVORN Update Services ", 0), 0u) << agent;
  EXPECT_NE(agent.find("; Viewer/2; xxx"), std::string::npos) << agent;
  EXPECT_EQ(agent.size(), 254u);
  EXPECT_EQ(ObtainUserAgentString().back(), ')');
}

// Addresses built by concatenation may hold blanks, quotes, line breaks or
// non-ASCII text: they go out percent-encoded in one well-formed request line.
TEST_F(WebFetchTest, UnsafeCharactersInTheAddressAreEncoded) {
  struct Case {
    std::string path;
    std::string target;
  } cases[] = {
      {"echo/a b\"c", "/echo/a%20b%22c"},
      {"echo/x?to=m\xC3\xBCller@example.com", "/echo/x?to=m%C3%BCller@example.com"},
      {"echo/x\r\nHost: evil", "/echo/x%0D%0AHost:%20evil"},
      {"echo/ok.php?v=ABCD1234&sm=id-1", "/echo/ok.php?v=ABCD1234&sm=id-1"},
  };
  for (const Case& c : cases) {
    std::string body;
    ASSERT_TRUE(fetch_.WebGetText(server_.Url(c.path), body)) << c.path;
    EXPECT_EQ(body, c.target);
  }
}

TEST_F(WebFetchTest, OnlyHttpAndHttpsAreFetched) {
  const auto secret = folder_ / "secret.txt";
  test::WriteWholeFile(secret, "local");
  std::string body;
  EXPECT_FALSE(fetch_.WebGetText("file://" + secret.string(), body));
  EXPECT_TRUE(body.empty());
  EXPECT_FALSE(fetch_.WebGetText("", body));
}

}  // namespace
}  // namespace qvn
