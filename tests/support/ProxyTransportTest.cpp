// The transport through a proxy on 127.0.0.1 that asks for Basic sign-in: the
// credentials reach it exactly as written, and a refusal fails every kind of
// transfer, stores nothing and is reported once per transfer.
#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/ProxyResolver.h"
#include "support/ScratchFolder.h"
#include "support/TransportTestSupport.h"
#include "support/UrlMonDownload.h"
#include "support/WebFetch.h"

namespace qvn {
namespace {

using test::FilesIn;
using test::ReadWholeFile;

constexpr const char* kUser = "CORP\\anna";
constexpr const char* kPassword = "p@ss:w%rd %41";
constexpr const char* kTarget = "http://updates.example.invalid/client.ini";

std::string Base64(const std::string& bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// Lets a request through only with Basic credentials kUser / kPassword;
// otherwise answers 407 with its own error page.
class SigningProxy {
 public:
  SigningProxy() {
    loop_.Http().Get(R"([\s\S]*)", [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard lock(mutex_);
        ++requests_;
      }
      if (req.get_header_value("Proxy-Authorization") == "Basic " + Base64(std::string(kUser) + ":" + kPassword)) {
        res.set_content("via proxy " + req.target, "text/plain");
        return;
      }
      res.status = 407;
      res.set_header("Proxy-Authenticate", "Basic realm=\"test\"");
      res.set_content("<html>proxy sign-in required</html>", "text/html");
    });
  }
  [[nodiscard]] bool Start() { return loop_.Start(); }
  std::string Address() const { return "http://127.0.0.1:" + std::to_string(loop_.Port()); }
  int Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  test::LoopbackServer loop_;
  mutable std::mutex mutex_;
  int requests_ = 0;
};

class ProxyTransportTest : public test::TransportTest {
 protected:
  void SetUp() override {
    TransportTest::SetUp();
    ASSERT_TRUE(proxy_.Start());
  }

  // Options whose client setting names proxy (with user and password).
  TransportOptions Through(const std::string& proxy, const std::string& user, const std::string& password) {
    auto resolver = std::make_shared<ProxyResolver>(ProxySetting{proxy, "", user, password},
                                                    ProxyResolver::SystemLookup{});
    resolver->SetProblemHandler([this](const ProxyProblem& problem) { problems_.push_back(problem); });
    TransportOptions options = test::ShortTimeouts();
    options.proxies = std::move(resolver);
    return options;
  }

  SigningProxy proxy_;
  std::vector<ProxyProblem> problems_;
};

TEST_F(ProxyTransportTest, CredentialsWithSpecialCharactersReachTheProxyAsWritten) {
  const WebFetch fetch(Through(proxy_.Address(), kUser, kPassword));
  std::string body;
  ASSERT_TRUE(fetch.WebGetText(kTarget, body));
  EXPECT_EQ(body, std::string("via proxy ") + kTarget);
  EXPECT_TRUE(problems_.empty());
}

TEST_F(ProxyTransportTest, CredentialsWrittenRawInTheEnvironmentReachTheProxy) {
  // "%41" is an escape and would be read as "A": it is written "%2541".
  const test::ScopedEnv variable("http_proxy", "http://CORP\\anna:p@ss:w%rd %2541@" +
                                                   proxy_.Address().substr(7));
  const WebFetch fetch(test::ShortTimeouts());
  std::string body;
  ASSERT_TRUE(fetch.WebGetText(kTarget, body));
  EXPECT_EQ(body, std::string("via proxy ") + kTarget);
}

struct RefusalCase {
  const char* name;
  const char* user;
  const char* password;
};

class ProxyRefusalTest : public ProxyTransportTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ProxyRefusalTest, FailsEveryTransferStoresNothingAndReportsTheProxy) {
  const RefusalCase& c = GetParam();
  const TransportOptions options = Through(proxy_.Address(), c.user, c.password);
  const WebFetch fetch(options);
  std::string body;
  EXPECT_FALSE(fetch.WebGetText(kTarget, body));
  EXPECT_EQ(body.find("proxy sign-in required"), std::string::npos);

  const auto file = folder_ / "client.ini";
  test::WriteWholeFile(file, "old");
  EXPECT_FALSE(fetch.WebGetToFile(kTarget, file));
  EXPECT_EQ(ReadWholeFile(file), "old");

  TUrlMonDownload download(options);
  download.URL = kTarget;
  download.Filename = folder_ / "package.upd";
  EXPECT_FALSE(download.Download());
  EXPECT_EQ(FilesIn(folder_), 1u) << "neither the error page nor a temporary file is left";

  EXPECT_GE(proxy_.Requests(), 3);
  ASSERT_EQ(problems_.size(), 3u);
  for (const ProxyProblem& problem : problems_) {
    EXPECT_EQ(problem.kind, ProxyProblem::Kind::SignInRefused);
    EXPECT_EQ(problem.source, ProxySource::ClientSetting);
    EXPECT_EQ(problem.address, proxy_.Address());
  }
}

INSTANTIATE_TEST_SUITE_P(Credentials, ProxyRefusalTest,
                         ::testing::Values(RefusalCase{"wrong_password", kUser, "p@ss:w%rd"},
                                           RefusalCase{"none", "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProxyTransportTest, UnreachableProxyFailsAndIsReportedWithoutItsPassword) {
  const std::string closed = test::RefusingUrl();  // "http://127.0.0.1:PORT/file"
  const std::string address = closed.substr(0, closed.size() - 5);
  const WebFetch fetch(Through("http://anna:secret@" + address.substr(7), "", ""));
  std::string body;
  EXPECT_FALSE(fetch.WebGetText(kTarget, body));
  ASSERT_EQ(problems_.size(), 1u);
  EXPECT_EQ(problems_[0].kind, ProxyProblem::Kind::Unreachable);
  EXPECT_EQ(problems_[0].address, address);
}

// An administrator's setting that names no usable proxy sends nothing
// elsewhere: the requests fail and the run says which setting is at fault.
TEST_F(ProxyTransportTest, UnusableSettingFailsAndIsReported) {
  for (const char* setting : {"ftp://127.0.0.1:21", "http://"}) {
    SCOPED_TRACE(setting);
    problems_.clear();
    std::string body;
    EXPECT_FALSE(WebFetch(Through(setting, "", "")).WebGetText(server_.Url("/big"), body));
    ASSERT_EQ(problems_.size(), 1u);
    EXPECT_EQ(problems_[0].kind, ProxyProblem::Kind::Unreachable);
    EXPECT_EQ(problems_[0].source, ProxySource::ClientSetting);
  }
}

// The system names several proxies (an auto-configuration script's list): one
// that cannot be reached gives way to the next; only when none is left is the
// last one reported.
TEST_F(ProxyTransportTest, UnreachableSystemProxyGivesWayToTheNextOne) {
  const auto closedProxy = [] {
    const std::string url = test::RefusingUrl();  // "http://127.0.0.1:PORT/file"
    return url.substr(0, url.size() - 5);
  };
  const std::string closed = closedProxy();
  const std::string closedToo = closedProxy();
  const std::string signing = "http://CORP%5Canna:p%40ss%3Aw%25rd%20%2541@" + proxy_.Address().substr(7);
  struct Case {
    std::vector<std::string> system;
    const char* url;
    bool fetched;
  };
  const Case cases[] = {{{closed, signing}, kTarget, true},
                        {{closed, "direct://"}, nullptr, true},
                        {{closed, closedToo}, kTarget, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.system.back());
    problems_.clear();
    auto resolver = std::make_shared<ProxyResolver>(ProxySetting{}, [&](std::string_view) { return c.system; });
    resolver->SetProblemHandler([this](const ProxyProblem& problem) { problems_.push_back(problem); });
    TransportOptions options = test::ShortTimeouts();
    options.proxies = resolver;
    std::string body;
    const std::string url = c.url != nullptr ? c.url : server_.Url("/empty");
    EXPECT_EQ(WebFetch(options).WebGetText(url, body), c.fetched);
    if (c.fetched) {
      EXPECT_TRUE(problems_.empty());
    } else {
      ASSERT_EQ(problems_.size(), 1u);
      EXPECT_EQ(problems_[0].address, closedToo);
      EXPECT_EQ(problems_[0].source, ProxySource::System);
    }
  }
}

// Without a proxy, 407 is a status like any other: its page is content.
TEST_F(ProxyTransportTest, DirectSettingBeatsTheEnvironmentAndA407FromTheServerIsContent) {
  const test::ScopedEnv variable("http_proxy", proxy_.Address());
  test::LoopbackServer server;
  server.Http().Get("/client.ini", [](const httplib::Request&, httplib::Response& res) {
    res.status = 407;
    res.set_content("server page", "text/plain");
  });
  ASSERT_TRUE(server.Start());
  const WebFetch fetch(Through("direct", "", ""));
  std::string body;
  ASSERT_TRUE(fetch.WebGetText(server.Url("client.ini"), body));
  EXPECT_EQ(body, "server page");
  EXPECT_EQ(proxy_.Requests(), 0);
  EXPECT_TRUE(problems_.empty());
}

}  // namespace
}  // namespace qvn
