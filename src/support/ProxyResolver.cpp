#include "support/ProxyResolver.h"

#include <cstdlib>
#include <iterator>

#include "support/Foundation.h"
#include "support/UrlEncode.h"

namespace qvn {

namespace {

constexpr std::string_view kSchemeMark = "://";

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                           text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

std::string LowerCopy(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// The scheme libcurl knows a proxy by; empty when it cannot use it.
std::string ProxyScheme(std::string_view scheme) {
  const std::string lower = LowerCopy(scheme);
  if (lower == "socks") return "socks5";
  for (const char* known : {"http", "https", "socks4", "socks4a", "socks5", "socks5h"}) {
    if (lower == known) return lower;
  }
  return {};
}

// The scheme of a request address, lower case ("http" when it names none).
std::string RequestScheme(std::string_view url) {
  const std::size_t mark = url.find(kSchemeMark);
  return mark == std::string_view::npos ? "http" : LowerCopy(url.substr(0, mark));
}

}  // namespace

ProxySetting ReadProxySetting(const TFoundation& core) {
  ProxySetting setting;
  setting.proxy = core.ReadString("", setting::kProxy, "");
  setting.bypass = core.ReadString("", setting::kProxyBypass, "");
  setting.user = core.ReadString("", setting::kProxyUser, "");
  setting.password = core.ReadSecret("", setting::kProxyPassword);
  return setting;
}

std::optional<ProxyEndpoint> ParseProxyAddress(std::string_view text) {
  text = Trim(text);
  const std::string lower = LowerCopy(text);
  if (lower == "direct" || lower == "direct://") return ProxyEndpoint{};

  std::string scheme = "http";
  std::string_view rest = text;
  if (const std::size_t mark = text.find(kSchemeMark); mark != std::string_view::npos) {
    scheme = ProxyScheme(text.substr(0, mark));
    if (scheme.empty()) return std::nullopt;
    rest = text.substr(mark + kSchemeMark.size());
  }

  ProxyEndpoint endpoint;
  std::string_view host = rest;
  if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos) {
    const std::string_view credentials = rest.substr(0, at);
    host = rest.substr(at + 1);
    const std::size_t colon = credentials.find(':');
    endpoint.user = DecodePercent(credentials.substr(0, colon));
    if (colon != std::string_view::npos) endpoint.password = DecodePercent(credentials.substr(colon + 1));
    endpoint.hasCredentials = true;
  }
  host = host.substr(0, host.find('/'));
  if (host.empty() || host.front() == ':') return std::nullopt;
  endpoint.address = scheme + std::string(kSchemeMark) + std::string(host);
  return endpoint;
}

ProxyResolver::ProxyResolver(ProxySetting setting, SystemLookup system, EnvironmentLookup environment)
    : setting_(std::move(setting)), system_(std::move(system)), environment_(std::move(environment)) {}

const ProxyResolver& ProxyResolver::EnvironmentOnly() {
  static const ProxyResolver resolver(ProxySetting{}, SystemLookup{});
  return resolver;
}

std::optional<std::string> ProxyResolver::ProcessEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

ProxyRoute ProxyResolver::RouteFor(std::string_view url) const {
  if (auto route = FromSetting()) return *route;
  if (auto route = FromSystem(url)) return *route;
  return FromEnvironment(url);
}

void ProxyResolver::Report(const ProxyProblem& problem) const {
  if (handler_) handler_(problem);
}

std::optional<ProxyRoute> ProxyResolver::FromSetting() const {
  if (Trim(setting_.proxy).empty()) return std::nullopt;
  auto endpoint = ParseProxyAddress(setting_.proxy);
  // A setting that names no usable proxy must not silently send everything
  // elsewhere: the requests try the address as written and fail there.
  if (!endpoint) endpoint = ProxyEndpoint{std::string(Trim(setting_.proxy)), {}, {}, false};
  if (!setting_.user.empty()) {
    endpoint->user = setting_.user;
    endpoint->password = setting_.password;
    endpoint->hasCredentials = true;
  }
  ProxyRoute route;
  route.source = ProxySource::ClientSetting;
  route.proxy = std::move(*endpoint);
  // The client's setting stands alone: the environment's no_proxy does not apply.
  route.bypass = setting_.bypass;
  return route;
}

std::optional<ProxyRoute> ProxyResolver::FromSystem(std::string_view url) const {
  if (!system_) return std::nullopt;
  std::vector<ProxyEndpoint> usable;
  for (const std::string& entry : system_(url)) {
    if (auto endpoint = ParseProxyAddress(entry)) usable.push_back(std::move(*endpoint));
  }
  if (usable.empty()) return std::nullopt;
  ProxyRoute route;
  route.source = ProxySource::System;
  route.proxy = std::move(usable.front());
  route.alternatives.assign(std::make_move_iterator(usable.begin() + 1), std::make_move_iterator(usable.end()));
  // The system's bypass lists are already applied: libcurl adds none.
  route.bypass = std::string();
  return route;
}

ProxyRoute ProxyResolver::FromEnvironment(std::string_view url) const {
  // The variables libcurl reads, in its order; http_proxy only in lower case.
  std::vector<const char*> names;
  const std::string scheme = RequestScheme(url);
  if (scheme == "http") {
    names = {"http_proxy"};
  } else if (scheme == "https") {
    names = {"https_proxy", "HTTPS_PROXY"};
  }
  names.insert(names.end(), {"all_proxy", "ALL_PROXY"});
  ProxyRoute route;
  for (const char* name : names) {
    const auto value = environment_ ? environment_(name) : std::nullopt;
    if (!value || Trim(*value).empty()) continue;
    const auto endpoint = ParseProxyAddress(*value);
    if (!endpoint) continue;
    route.source = ProxySource::Environment;
    route.variable = name;
    route.proxy = *endpoint;
    break;
  }
  return route;  // no_proxy: libcurl reads it from the environment
}

}  // namespace qvn
