#pragma once
// A proxy route on a libcurl handle, and what the proxy made of the transfer.
#include <curl/curl.h>

#include <optional>

#include "support/ProxyResolver.h"

namespace qvn {

// Puts the route on the handle: the proxy's address (a direct route forbids a
// proxy from the environment), every sign-in method libcurl has for proxies
// (Basic, Digest, NTLM, Negotiate with the user's Kerberos ticket) and the
// credentials. Without credentials an empty name is given, so that Negotiate
// can still use the ticket. False when libcurl refuses an option.
[[nodiscard]] bool ApplyProxyRoute(CURL* handle, const ProxyRoute& route);

// After a transfer over the route, whether another try is worth it; if so the
// route and the handle are set up for it and true is given:
// - the proxy refused although it offered other methods besides Negotiate:
//   Negotiate failed (no Kerberos ticket, or one the proxy does not accept)
//   and libcurl does not fall back by itself; with credentials to offer, the
//   other methods are tried once;
// - the proxy cannot be reached and the system named further ones: the next.
// The answers of the failed try never reached the sink.
[[nodiscard]] bool PrepareRetry(CURL* handle, CURLcode code, ProxyRoute& route);

// True while the answer being received is the proxy's refusal to let the
// request through (407): its body is the proxy's error page, not content.
[[nodiscard]] bool IsProxyRefusal(CURL* handle, const ProxyRoute& route);

// After a transfer over the route: the problem when the proxy refused the
// sign-in or could not be reached. A direct route has none; a status the
// server sent through the proxy is none either.
[[nodiscard]] std::optional<ProxyProblem> ProxyProblemAfter(CURL* handle, CURLcode code,
                                                            const ProxyRoute& route);

}  // namespace qvn
