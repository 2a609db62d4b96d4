// "qvnus /C" through a real squid on 127.0.0.1 in each of its sign-in
// variants, against the update server on 127.0.0.1. Where squid lets the
// client in, the run ends as a direct one does and every server request came
// through squid; where it refuses (or nothing listens), the run says so in one
// line on standard error and stores nothing. A squid that cannot run fails the
// test: it is part of what these tests need.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "e2e/ClientFolder.h"
#include "e2e/ProgramRun.h"
#include "e2e/SquidProxy.h"
#include "main/FakeUpdateServer.h"
#include "platform/Registry.h"
#include "support/Crc32.h"
#include "support/Foundation.h"
#include "support/ProxyResolver.h"
#include "support/WebFetch.h"

namespace qvn {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::SquidAuth;
using test::WriteFile;

constexpr const char* kProduct = "{0A1B2C3D-0000-4000-8000-00000000000A}";
constexpr const char* kFolder = "0A1B2C3D-0000-4000-8000-00000000000A";
constexpr const char* kUpdate = "AAAA0001";
const std::string kNotice =
    "Es stehen 1 Produktupdate(s) bereit. Sie haben 1 neue Mitteilung erhalten. "
    "Klicken Sier hier, um das Update Service-Programm jetzt zu starten.\n";

class ProxyRun : public ::testing::Test {
 protected:
  void SetUp() override { Publish(); }

  // One installed product with one update whose package (7-Zip, AES-256) is
  // pre-downloaded, and one new high-priority message.
  void Publish() {
    fs::create_directories(root / "products" / kProduct);
    ASSERT_TRUE(registry.WriteText(std::string(setting::kSettingsKey) + "\\" + kProduct, "InstallPath",
                                   (root / "products" / kProduct).string()));
    server.Put("client.ini", "[Info]\r\nServiceDisabled=0\r\n[Modules]\r\n");
    package = test::PublishAlphaUpdate(server, root / "package", kProduct, kUpdate, root / "products" / kProduct);
    ASSERT_FALSE(package.empty());
    server.Put("alerts/messages_DE.dat", "[M1]\r\nTo=0\r\nPriority=1\r\nDate=46000\r\nSubject=M1\r\n");
  }

  // Runs "qvnus /C" with http_proxy set (unless empty); standard error is kept.
  void RunCheck(const std::string& httpProxy) {
    auto runEnv = env;
    if (!httpProxy.empty()) runEnv["http_proxy"] = httpProxy;
    EXPECT_EQ(test::RunProgram({(program / "qvnus").string(), "/C"}, runEnv, std::chrono::seconds(120),
                               root / "stderr.txt"),
              0);
    errors = ReadFile((root / "stderr.txt").string());
  }

  std::string DataDir() const { return client.DataDir(); }
  std::string CachedPackage() const { return client.CachedPackage(kProduct, kUpdate); }

  void ExpectAsDirectRun() {
    EXPECT_EQ(client.Notice(), kNotice);
    EXPECT_EQ(ReadFile(CachedPackage()), package);
    EXPECT_EQ(errors, "");
  }

  // Every request the server saw came from squid, and squid let exactly these through.
  // user: squid's name for the signed-in user; nullptr for any name but "-".
  void ExpectEveryRequestThroughSquid(const test::SquidProxy& squid, const char* user) {
    const std::vector<std::string> requests = server.Requests();
    // client.ini, layout.dat, update.ini, the package, the message list
    EXPECT_EQ(server.CountRequests("/" + std::string(kFolder) + "/" + kUpdate + "_alpha.dll.upd"), 1);
    for (const std::string& remote : server.RemoteAddresses()) EXPECT_EQ(remote, "127.0.0.2");
    std::vector<std::string> passed;
    for (const test::SquidAccess& entry : squid.Access()) {
      EXPECT_EQ(entry.client, "127.0.0.1");
      if (entry.result.ends_with("/407")) continue;  // a step of the sign-in
      EXPECT_EQ(entry.result, "TCP_MISS/200") << entry.url;
      if (user != nullptr) {
        EXPECT_EQ(entry.user, user) << entry.url;
      } else {
        EXPECT_NE(entry.user, "-") << entry.url;
      }
      passed.push_back(entry.url);
    }
    std::vector<std::string> expected;
    for (const std::string& target : requests) expected.push_back(server.BaseUrl() + target.substr(1));
    EXPECT_EQ(passed, expected);
  }

  // Nothing fetched, nothing stored, and one line that names the proxy.
  void ExpectRefusalSaidOnce(const std::string& proxy, const std::string& what, const std::string& password) {
    EXPECT_FALSE(client.NoticeGiven());
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find("proxy " + proxy + " "), std::string::npos) << errors;
    EXPECT_NE(errors.find(what), std::string::npos) << errors;
    if (!password.empty()) {
      EXPECT_EQ(errors.find(password), std::string::npos) << errors;
    }
    std::size_t stored = 0;
    for (const char* folder : {"Cache", "Clientupdate"}) {
      for (const auto& entry : fs::recursive_directory_iterator(DataDir() + folder)) stored += entry.is_regular_file();
    }
    for (const auto& entry : fs::recursive_directory_iterator(root / "tmp")) stored += entry.is_regular_file();
    EXPECT_EQ(stored, 0u);
    EXPECT_TRUE(fs::is_empty(root / "desktop")) << "no checksum error report";
  }

  // Starts a squid below the test's folder; the test fails when it cannot run.
  test::SquidProxy& StartSquid(SquidAuth auth, std::map<std::string, std::string> users = {},
                               std::string signInPaths = {}) {
    squid.emplace(root / "squid", auth, std::move(users), std::move(signInPaths));
    std::string why;
    EXPECT_TRUE(squid->Start(&why)) << "squid cannot run: " << why;
    return *squid;
  }

  test::TempFolder temp;
  test::FakeUpdateServer server;
  test::ClientFolder client{temp.Path()};
  const fs::path root = client.root;
  const fs::path program = client.program;
  std::map<std::string, std::string> env = client.Environment(server.BaseUrl());
  platform::Registry registry{temp.Path() / "registry"};
  std::string package;
  std::string errors;
  std::optional<test::SquidProxy> squid;  // stopped before the folder goes
};

struct Variant {
  const char* name;
  SquidAuth auth;
  std::map<std::string, std::string> users;  // known to squid
  const char* credentials;                   // in http_proxy, written as they are; "" for none
  bool accepted;
  const char* loggedUser;                    // squid's name for the signed-in user; nullptr: any
};

void PrintTo(const Variant& variant, std::ostream* out) { *out << variant.name; }

class ProxyVariantRun : public ProxyRun, public ::testing::WithParamInterface<Variant> {};

TEST_P(ProxyVariantRun, RunsAsDirectlyOrSaysWhyNot) {
  const Variant& v = GetParam();
  test::SquidProxy& proxy = StartSquid(v.auth, v.users);
  if (HasFailure()) return;
  const std::string credentials = *v.credentials ? std::string(v.credentials) + "@" : "";
  RunCheck("http://" + credentials + proxy.Address().substr(7) + "/");
  proxy.Stop();
  if (v.accepted) {
    ExpectAsDirectRun();
    ExpectEveryRequestThroughSquid(proxy, v.loggedUser);
  } else {
    const std::string password = *v.credentials ? std::string(v.credentials).substr(6) : "";
    ExpectRefusalSaidOnce(proxy.Address(), "refused the sign-in", password);
    for (const test::SquidAccess& entry : proxy.Access()) EXPECT_EQ(entry.result, "TCP_DENIED/407") << entry.url;
  }
}

const std::map<std::string, std::string> kAlice = {{"alice", "Secret-1"}};

INSTANTIATE_TEST_SUITE_P(
    Squid, ProxyVariantRun,
    ::testing::Values(Variant{"no_sign_in", SquidAuth::None, {}, "", true, "-"},
                      Variant{"basic", SquidAuth::Basic, kAlice, "alice:Secret-1", true, "alice"},
                      Variant{"basic_password_with_at_colon_percent_written_raw", SquidAuth::Basic,
                              {{"alice", "p@ss:w%rd"}}, "alice:p@ss:w%rd", true, "alice"},
                      Variant{"ntlm_only", SquidAuth::Ntlm, {}, "alice:Secret-1", true, nullptr},
                      Variant{"digest_only", SquidAuth::Digest, kAlice, "alice:Secret-1", true, "alice"},
                      // Without a Kerberos ticket Negotiate fails; NTLM, offered next, signs in.
                      Variant{"negotiate_ntlm_basic", SquidAuth::NegotiateNtlmBasic, kAlice, "alice:Secret-1", true,
                              nullptr},
                      Variant{"basic_wrong_password", SquidAuth::Basic, kAlice, "alice:Wrong-1", false, ""},
                      Variant{"digest_wrong_password", SquidAuth::Digest, kAlice, "alice:Wrong-1", false, ""},
                      Variant{"basic_no_credentials", SquidAuth::Basic, kAlice, "", false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProxyRun, ClosedProxyPortIsSaidOnceAndNothingIsStored) {
  const std::string address = "http://127.0.0.1:" + std::to_string(test::FreeLoopbackPort());
  RunCheck(address);
  ExpectRefusalSaidOnce(address, "cannot be reached", "");
}

// A proxy that lets the catalog through but refuses the package: the download
// fails as it would against an unreachable server, without a checksum report.
TEST_F(ProxyRun, PackageRefusedByTheProxyIsAFailedDownloadNotABadChecksum) {
  test::SquidProxy& proxy = StartSquid(SquidAuth::Basic, kAlice, "\\.upd$");
  if (HasFailure()) return;
  RunCheck("http://alice:Wrong-1@" + proxy.Address().substr(7));
  proxy.Stop();

  EXPECT_EQ(server.CountRequests("/" + std::string(kFolder) + "/" + kUpdate + "_update.ini"), 1);
  EXPECT_EQ(server.CountRequests("/" + std::string(kFolder) + "/" + kUpdate + "_alpha.dll.upd"), 0);
  EXPECT_FALSE(fs::exists(CachedPackage()));
  EXPECT_TRUE(fs::is_empty(root / "desktop")) << "no checksum error report";
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  EXPECT_NE(errors.find("proxy " + proxy.Address() + " "), std::string::npos) << errors;
  EXPECT_NE(errors.find("refused the sign-in"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("Wrong-1"), std::string::npos) << errors;
}

// The administrator's setting wins over the system's settings; its password,
// stored enciphered, holds "@", ":" and "%".
TEST_F(ProxyRun, ClientSettingWithSpecialPasswordSignsInAndWinsOverTheSystem) {
  const std::string password = "p@ss:w%rd%41";
  test::SquidProxy& proxy = StartSquid(SquidAuth::Basic, {{"anna", password}});
  if (HasFailure()) return;
  TFoundation core = TFoundation::ForUpdateService(registry);
  ASSERT_TRUE(core.WriteString("", setting::kProxy, proxy.Address()));
  ASSERT_TRUE(core.WriteString("", setting::kProxyUser, "anna"));
  ASSERT_TRUE(core.WriteSecret("", setting::kProxyPassword, password));
  const std::string closed = "http://127.0.0.1:" + std::to_string(test::FreeLoopbackPort());

  RunCheck(closed);
  proxy.Stop();

  ExpectAsDirectRun();
  ExpectEveryRequestThroughSquid(proxy, "anna");
  EXPECT_EQ(ReadFile((root / "registry" / "HKEY_CURRENT_USER.reg").string()).find("w%rd"), std::string::npos);
}

// HTTPS goes through a tunnel (CONNECT): squid refuses the tunnel itself when
// the sign-in fails, which is the proxy's refusal; a tunnel to a server that
// does not answer is the server's failure, not the proxy's.
TEST(ProxyTunnel, RefusedTunnelIsReportedAndAnUnreachableServerBehindItIsNot) {
  test::TempFolder temp;
  test::SquidProxy proxy(temp.Path() / "squid", SquidAuth::Basic, {{"alice", "Secret-1"}});
  std::string why;
  ASSERT_TRUE(proxy.Start(&why)) << "squid cannot run: " << why;
  const std::string url = "https://127.0.0.1:" + std::to_string(test::FreeLoopbackPort()) + "/client.ini";

  struct Case {
    const char* password;
    bool reported;
  };
  for (const Case& c : {Case{"Wrong-1", true}, Case{"Secret-1", false}}) {
    SCOPED_TRACE(c.password);
    auto resolver = std::make_shared<ProxyResolver>(ProxySetting{proxy.Address(), "", "alice", c.password},
                                                    ProxyResolver::SystemLookup{});
    std::vector<ProxyProblem> problems;
    resolver->SetProblemHandler([&](const ProxyProblem& problem) { problems.push_back(problem); });
    TransportOptions options = DefaultTransportOptions();
    options.proxies = resolver;
    std::string body;
    EXPECT_FALSE(WebFetch(options).WebGetText(url, body));
    EXPECT_EQ(problems.size(), c.reported ? 1u : 0u);
    if (!problems.empty()) {
      EXPECT_EQ(problems[0].kind, ProxyProblem::Kind::SignInRefused);
    }
  }
  proxy.Stop();
  std::string log;
  for (const test::SquidAccess& entry : proxy.Access()) log += entry.method + " " + entry.result + "\n";
  EXPECT_NE(log.find("CONNECT TCP_DENIED/407\n"), std::string::npos) << log;
  EXPECT_NE(log.find("CONNECT NONE_NONE/503\n"), std::string::npos) << log;  // squid could not reach the server
}

}  // namespace
}  // namespace qvn
