#include "support/ProxyResolver.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Registry.h"
#include "support/Foundation.h"
#include "support/ScratchFolder.h"

namespace qvn {
namespace {

struct AddressCase {
  const char* name;
  const char* text;
  std::optional<ProxyEndpoint> expected;
};

class ProxyAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ProxyAddressTest, SplitsAddressAndCredentials) {
  const AddressCase& c = GetParam();
  const auto endpoint = ParseProxyAddress(c.text);
  ASSERT_EQ(endpoint.has_value(), c.expected.has_value());
  if (!endpoint) return;
  EXPECT_EQ(endpoint->address, c.expected->address);
  EXPECT_EQ(endpoint->user, c.expected->user);
  EXPECT_EQ(endpoint->password, c.expected->password);
  EXPECT_EQ(endpoint->hasCredentials, c.expected->hasCredentials);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, ProxyAddressTest,
    ::testing::Values(
        AddressCase{"plain", "http://127.0.0.1:3128", ProxyEndpoint{"http://127.0.0.1:3128", "", "", false}},
        AddressCase{"no_scheme_trailing_slash", " proxy.corp:8080/\n",
                    ProxyEndpoint{"http://proxy.corp:8080", "", "", false}},
        // Written as it is: the credentials end at the last "@", the name at the first ":".
        AddressCase{"raw_special_characters", "http://anna:p@ss:w%rd@proxy:8080/",
                    ProxyEndpoint{"http://proxy:8080", "anna", "p@ss:w%rd", true}},
        AddressCase{"percent_encoded", "HTTP://CORP%5Canna%40x:p%40ss%3Aw%25rd@proxy:8080",
                    ProxyEndpoint{"http://proxy:8080", "CORP\\anna@x", "p@ss:w%rd", true}},
        AddressCase{"name_only", "http://anna@proxy:8080", ProxyEndpoint{"http://proxy:8080", "anna", "", true}},
        AddressCase{"empty_credentials", "http://:@proxy:8080", ProxyEndpoint{"http://proxy:8080", "", "", true}},
        AddressCase{"socks_means_socks5", "socks://h:1080", ProxyEndpoint{"socks5://h:1080", "", "", false}},
        AddressCase{"socks5h", "SOCKS5H://h:1080", ProxyEndpoint{"socks5h://h:1080", "", "", false}},
        AddressCase{"ipv6", "http://[::1]:3128", ProxyEndpoint{"http://[::1]:3128", "", "", false}},
        AddressCase{"direct", "direct://", ProxyEndpoint{}},
        AddressCase{"direct_word", "DIRECT", ProxyEndpoint{}},
        AddressCase{"unknown_scheme", "ftp://h:21", std::nullopt},
        AddressCase{"no_host", "http://", std::nullopt},
        AddressCase{"credentials_without_host", "http://anna:pw@", std::nullopt},
        AddressCase{"port_without_host", "http://:3128", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// One environment, one system answer and one setting per case; the route for
// an address.
struct RouteCase {
  const char* name;
  ProxySetting setting;
  std::vector<std::string> system;  // what the system's settings answer
  std::map<std::string, std::string> environment;
  const char* url;
  ProxySource source;
  const char* address;
  const char* user;
  const char* password;
  std::optional<std::string> bypass;
  const char* variable = "";
  std::vector<std::string> alternatives = {};  // addresses of the further proxies
};

class ProxyRouteTest : public ::testing::TestWithParam<RouteCase> {};

TEST_P(ProxyRouteTest, ChoosesInOrderSettingSystemEnvironment) {
  const RouteCase& c = GetParam();
  int systemAsked = 0;
  const ProxyResolver resolver(
      c.setting,
      [&](std::string_view url) {
        ++systemAsked;
        EXPECT_EQ(url, c.url);
        return c.system;
      },
      [&](const char* name) -> std::optional<std::string> {
        const auto it = c.environment.find(name);
        if (it == c.environment.end()) return std::nullopt;
        return it->second;
      });
  const ProxyRoute route = resolver.RouteFor(c.url);
  EXPECT_EQ(route.source, c.source);
  EXPECT_EQ(route.proxy.address, c.address);
  EXPECT_EQ(route.Direct(), std::string(c.address).empty());
  EXPECT_EQ(route.proxy.user, c.user);
  EXPECT_EQ(route.proxy.password, c.password);
  EXPECT_EQ(route.bypass, c.bypass);
  EXPECT_EQ(route.variable, c.variable);
  std::vector<std::string> alternatives;
  for (const ProxyEndpoint& endpoint : route.alternatives) alternatives.push_back(endpoint.address);
  EXPECT_EQ(alternatives, c.alternatives);
  // The client's setting is final: the system is not even asked.
  EXPECT_EQ(systemAsked, c.source == ProxySource::ClientSetting ? 0 : 1);
}

const std::map<std::string, std::string> kEnvironment = {
    {"http_proxy", "http://env-http:1"},   {"HTTP_PROXY", "http://upper-http:2"},
    {"HTTPS_PROXY", "http://env-https:3"}, {"ALL_PROXY", "http://env-all:4"},
};

INSTANTIATE_TEST_SUITE_P(
    Routes, ProxyRouteTest,
    ::testing::Values(
        RouteCase{"setting_wins_and_its_name_replaces_the_address_credentials",
                  {"http://url-user:url-pw@admin-proxy:8080", "*.corp,10.0.0.0/8", "CORP\\anna", "p@ss:w%rd"},
                  {"http://system:1"}, kEnvironment, "http://updates.example/client.ini",
                  ProxySource::ClientSetting, "http://admin-proxy:8080", "CORP\\anna", "p@ss:w%rd",
                  std::string("*.corp,10.0.0.0/8")},
        RouteCase{"setting_with_credentials_in_the_address",
                  {"http://url-user:url%40pw@admin-proxy:8080", "", "", ""}, {}, {},
                  "http://updates.example/", ProxySource::ClientSetting, "http://admin-proxy:8080", "url-user",
                  "url@pw", std::string()},
        RouteCase{"setting_direct_ignores_system_and_environment", {"direct", "", "", ""}, {"http://system:1"},
                  kEnvironment, "http://updates.example/", ProxySource::ClientSetting, "", "", "",
                  std::string()},
        RouteCase{"system_first_usable_entry_then_the_others",
                  {},
                  {"ftp://unusable:21", "http://anna:pw@system:8080", "socks5://second:1080", "direct://"},
                  kEnvironment,
                  "http://updates.example/",
                  ProxySource::System,
                  "http://system:8080",
                  "anna",
                  "pw",
                  std::string(),
                  "",
                  {"socks5://second:1080", ""}},
        RouteCase{"system_says_direct", {}, {"direct://"}, kEnvironment, "http://updates.example/",
                  ProxySource::System, "", "", "", std::string()},
        // No answer from the system: the environment as libcurl reads it,
        // http_proxy in lower case only, no_proxy left to libcurl.
        RouteCase{"environment_http", {}, {}, kEnvironment, "http://updates.example/", ProxySource::Environment,
                  "http://env-http:1", "", "", std::nullopt, "http_proxy"},
        RouteCase{"environment_https_upper_case", {}, {}, kEnvironment, "https://updates.example/",
                  ProxySource::Environment, "http://env-https:3", "", "", std::nullopt, "HTTPS_PROXY"},
        RouteCase{"environment_upper_case_http_proxy_is_ignored", {}, {},
                  {{"HTTP_PROXY", "http://upper-http:2"}, {"ALL_PROXY", "http://env-all:4"}},
                  "http://updates.example/", ProxySource::Environment, "http://env-all:4", "", "", std::nullopt,
                  "ALL_PROXY"},
        RouteCase{"environment_raw_password", {}, {}, {{"http_proxy", "anna:p@ss:w%rd@127.0.0.1:3128"}},
                  "http://updates.example/", ProxySource::Environment, "http://127.0.0.1:3128", "anna", "p@ss:w%rd",
                  std::nullopt, "http_proxy"},
        RouteCase{"nothing_anywhere", {}, {"ftp://unusable:21"}, {}, "http://updates.example/", ProxySource::None,
                  "", "", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProxySettingTest, ReadsTheAdministratorsSettingWithTheEncipheredPassword) {
  test::ScratchFolder folder;
  platform::Registry registry(folder / "registry");
  TFoundation core = TFoundation::ForUpdateService(registry);
  EXPECT_TRUE(ReadProxySetting(core).proxy.empty());

  ASSERT_TRUE(core.WriteString("", setting::kProxy, "http://proxy.corp:3128"));
  ASSERT_TRUE(core.WriteString("", setting::kProxyBypass, ".corp"));
  ASSERT_TRUE(core.WriteString("", setting::kProxyUser, "anna"));
  ASSERT_TRUE(core.WriteSecret("", setting::kProxyPassword, "p@ss:w%rd"));
  const ProxySetting read = ReadProxySetting(core);
  EXPECT_EQ(read.proxy, "http://proxy.corp:3128");
  EXPECT_EQ(read.bypass, ".corp");
  EXPECT_EQ(read.user, "anna");
  EXPECT_EQ(read.password, "p@ss:w%rd");
}

}  // namespace
}  // namespace qvn
