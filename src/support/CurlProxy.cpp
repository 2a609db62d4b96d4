#include "support/CurlProxy.h"

#include <string>

namespace qvn {

namespace {

constexpr long kProxyAuthenticationRequired = 407;

long InfoLong(CURL* handle, CURLINFO info) {
  long value = 0;
  if (curl_easy_getinfo(handle, info, &value) != CURLE_OK) return 0;
  return value;
}

// Every byte but the unreserved ones as %XX, for the user-information part of
// an address.
std::string EncodeCredential(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                            (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                            byte == '~';
    if (unreserved) {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0x0F];
    }
  }
  return encoded;
}

// The address libcurl is given: the credentials go into it percent-encoded,
// which every libcurl version decodes exactly once. (The separate user and
// password options are decoded, once or more, by libcurl before 8.8.)
std::string AddressWithCredentials(const ProxyEndpoint& proxy) {
  if (!proxy.hasCredentials || proxy.address.empty()) return proxy.address;
  const std::size_t hostStart = proxy.address.find("://") + 3;
  return proxy.address.substr(0, hostStart) + EncodeCredential(proxy.user) + ":" +
         EncodeCredential(proxy.password) + "@" + proxy.address.substr(hostStart);
}

ProxyProblem ProblemOf(ProxyProblem::Kind kind, const ProxyRoute& route) {
  return ProxyProblem{kind, route.source, route.variable, route.proxy.address};
}

}  // namespace

bool ApplyProxyRoute(CURL* handle, const ProxyRoute& route) {
  const std::string address = AddressWithCredentials(route.proxy);
  unsigned long methods = CURLAUTH_ANY;
  if (route.withoutNegotiate) methods &= ~static_cast<unsigned long>(CURLAUTH_NEGOTIATE);
  bool ok = curl_easy_setopt(handle, CURLOPT_PROXY, address.c_str()) == CURLE_OK;
  ok &= curl_easy_setopt(handle, CURLOPT_PROXYAUTH, methods) == CURLE_OK;
  // Without credentials an empty name and password still switch the sign-in
  // on, so that Negotiate can use the user's Kerberos ticket.
  const char* empty = route.proxy.hasCredentials ? nullptr : ":";
  ok &= curl_easy_setopt(handle, CURLOPT_PROXYUSERPWD, empty) == CURLE_OK;
  ok &= curl_easy_setopt(handle, CURLOPT_NOPROXY, route.bypass ? route.bypass->c_str() : nullptr) == CURLE_OK;
  return ok;
}

bool PrepareRetry(CURL* handle, CURLcode code, ProxyRoute& route) {
  const auto problem = ProxyProblemAfter(handle, code, route);
  if (!problem) return false;
  if (problem->kind == ProxyProblem::Kind::Unreachable) {
    if (route.alternatives.empty()) return false;
    route.proxy = std::move(route.alternatives.front());
    route.alternatives.erase(route.alternatives.begin());
    route.withoutNegotiate = false;
    return ApplyProxyRoute(handle, route);
  }
  if (route.withoutNegotiate || !route.proxy.hasCredentials) return false;
  const auto offered = static_cast<unsigned long>(InfoLong(handle, CURLINFO_PROXYAUTH_AVAIL));
  const unsigned long others = offered & ~static_cast<unsigned long>(CURLAUTH_NEGOTIATE);
  if ((offered & CURLAUTH_NEGOTIATE) == 0 || others == 0) return false;
  route.withoutNegotiate = true;
  return ApplyProxyRoute(handle, route);
}

bool IsProxyRefusal(CURL* handle, const ProxyRoute& route) {
  return !route.Direct() && InfoLong(handle, CURLINFO_RESPONSE_CODE) == kProxyAuthenticationRequired;
}

std::optional<ProxyProblem> ProxyProblemAfter(CURL* handle, CURLcode code, const ProxyRoute& route) {
  if (route.Direct()) return std::nullopt;
  // A tunnel (HTTPS) is refused in the CONNECT answer, a plain request in the answer itself.
  if (InfoLong(handle, CURLINFO_HTTP_CONNECTCODE) == kProxyAuthenticationRequired ||
      InfoLong(handle, CURLINFO_RESPONSE_CODE) == kProxyAuthenticationRequired) {
    return ProblemOf(ProxyProblem::Kind::SignInRefused, route);
  }
  const bool noConnection = code == CURLE_COULDNT_RESOLVE_PROXY ||
                            (code == CURLE_COULDNT_CONNECT && InfoLong(handle, CURLINFO_HTTP_CONNECTCODE) == 0);
  if (noConnection) return ProblemOf(ProxyProblem::Kind::Unreachable, route);
  return std::nullopt;
}

}  // namespace qvn
