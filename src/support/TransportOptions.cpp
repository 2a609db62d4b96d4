#include "support/TransportOptions.h"

#include <sys/utsname.h>

#include <cstdlib>

#include "support/ConnectionCache.h"

namespace qvn {

namespace {

// The system keeps its agent text in a buffer of 255 bytes, terminator included.
constexpr std::size_t kMaxAgentBytes = 254;

}  // namespace

std::string ObtainUserAgentString(const std::vector<std::string>& postPlatformTokens) {
  std::string platform = "Linux";
  utsname names{};
  if (uname(&names) == 0) {
    platform = std::string(names.sysname) + " " + names.machine;
  }
  std::string agent = "Mozilla/4.0 (compatible; KALVORN Update Services " QVN_VERSION "; " + platform;
  for (const std::string& token : postPlatformTokens) {
    if (!token.empty()) agent += "; " + token;
  }
  agent += ")";
  if (agent.size() > kMaxAgentBytes) agent.resize(kMaxAgentBytes);
  return agent;
}

TransportOptions DefaultTransportOptions(const std::vector<std::string>& postPlatformTokens) {
  TransportOptions options;
  options.userAgent = ObtainUserAgentString(postPlatformTokens);
  options.connections = std::make_shared<ConnectionCache>();
  if (const char* bundle = std::getenv("QVN_CA_BUNDLE"); bundle != nullptr) options.extraCaFile = bundle;
  return options;
}

}  // namespace qvn
