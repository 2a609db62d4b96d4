#pragma once
// The one line a run writes to standard error when a proxy does not let its
// requests through: which proxy (address without credentials), where it was
// found, and what happened. The background check and the windows write the same
// line; the windows show their server-error text besides.
#include <cstdio>
#include <string>

#include "support/ProxyResolver.h"

namespace qvn {

// "qvnus: proxy http://host:port (from ...) refused the sign-in (HTTP 407); ..."
std::string ProxyProblemLine(const ProxyProblem& problem);

// A problem handler that writes each distinct line once per run to out.
ProxyResolver::ProblemHandler ProxyProblemWriter(std::FILE* out);

}  // namespace qvn
