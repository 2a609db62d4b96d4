#pragma once
// Which proxy a request goes through, decided per address in this order:
//   1. the client's own setting in the settings store ("Proxy", with
//      "ProxyBypass", "ProxyUser" and the enciphered "ProxyPassword"), for
//      administrators who must pin a proxy;
//   2. the system's settings (desktop, environment variables, auto-configuration
//      script), through the platform's look-up;
//   3. the environment variables as libcurl reads them (http_proxy, https_proxy,
//      all_proxy, no_proxy), when the system's settings give no answer.
// Credentials come from the proxy address or from the client's setting. The
// resolver also carries the problems the transport meets with a proxy (a
// refused sign-in, an unreachable proxy) to whoever reports them.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvn {

class TFoundation;

// Where the proxy of a route was found.
enum class ProxySource { None, ClientSetting, System, Environment };

// One proxy: its address without credentials, and the credentials apart.
struct ProxyEndpoint {
  std::string address;  // "scheme://host:port"; empty: no proxy, a direct connection
  std::string user;
  std::string password;
  bool hasCredentials = false;
};

// How one request goes out.
struct ProxyRoute {
  ProxySource source = ProxySource::None;
  std::string variable;  // with ProxySource::Environment: the variable that named the proxy
  ProxyEndpoint proxy;
  // Further proxies the system names for the address, in order, for when the
  // proxy cannot be reached (an auto-configuration script's "PROXY a; PROXY b;
  // DIRECT").
  std::vector<ProxyEndpoint> alternatives;
  // Hosts that bypass the proxy, in no_proxy form; nullopt lets the environment's
  // no_proxy apply (libcurl reads it).
  std::optional<std::string> bypass;
  // Set once Negotiate failed and the remaining methods are tried.
  bool withoutNegotiate = false;
  bool Direct() const { return proxy.address.empty(); }
};

// The client's own proxy setting as stored in the settings store.
struct ProxySetting {
  std::string proxy;     // proxy address, "direct" for none, empty when not set
  std::string bypass;    // hosts that go direct, in no_proxy form
  std::string user;      // overrides credentials in the address when not empty
  std::string password;  // stored enciphered
};

// Reads the client's proxy setting from the settings key.
ProxySetting ReadProxySetting(const TFoundation& core);

// Splits a proxy address "[scheme://][user[:password]@]host[:port][/]" into
// address and credentials. The credentials end at the last "@"; the user name
// ends at the first ":". %XX escapes in them are decoded, and a "%" that starts
// no escape stands for itself, so a password may be written percent-encoded or,
// as long as it holds no "%XX" sequence, as it is. No scheme means http;
// "socks" means socks5. "direct" and "direct://" give a direct endpoint (empty
// address). nullopt for a scheme libcurl cannot use as a proxy or no host.
std::optional<ProxyEndpoint> ParseProxyAddress(std::string_view text);

// A proxy that did not let a request through.
struct ProxyProblem {
  enum class Kind {
    SignInRefused,  // it answered 407 after every sign-in method was tried
    Unreachable,    // no connection to it
  };
  Kind kind = Kind::SignInRefused;
  ProxySource source = ProxySource::None;
  std::string variable;  // with ProxySource::Environment: the variable that named it
  std::string address;   // without credentials
};

class ProxyResolver {
 public:
  // The system's proxies for a URL, in the form platform::SystemProxiesFor gives them.
  using SystemLookup = std::function<std::vector<std::string>(std::string_view url)>;
  // An environment variable's value; nullopt when it is not set.
  using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;
  using ProblemHandler = std::function<void(const ProxyProblem&)>;

  // Without a system look-up, the environment follows the client's setting directly.
  ProxyResolver(ProxySetting setting, SystemLookup system, EnvironmentLookup environment = ProcessEnvironment);

  // The resolver of a transport built without one: the environment only.
  static const ProxyResolver& EnvironmentOnly();
  static std::optional<std::string> ProcessEnvironment(const char* name);

  [[nodiscard]] ProxyRoute RouteFor(std::string_view url) const;

  // Receives every problem the transport reports; set it before transfers start.
  void SetProblemHandler(ProblemHandler handler) { handler_ = std::move(handler); }
  void Report(const ProxyProblem& problem) const;

 private:
  std::optional<ProxyRoute> FromSetting() const;
  std::optional<ProxyRoute> FromSystem(std::string_view url) const;
  ProxyRoute FromEnvironment(std::string_view url) const;

  ProxySetting setting_;
  SystemLookup system_;
  EnvironmentLookup environment_;
  ProblemHandler handler_;
};

}  // namespace qvn
