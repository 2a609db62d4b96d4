#pragma once
// The proxies the system is set up to use for one address, as the desktop
// (GNOME, KDE), the environment variables or a proxy auto-configuration script
// say, read through libproxy. Bypass lists are applied by the system's rules.
#include <string>
#include <string_view>
#include <vector>

namespace qvn::platform {

// The proxies to try for url, in order: each "scheme://[user:password@]host:port"
// or "direct://" for a direct connection. Empty when the system's settings
// cannot be read (libproxy gives no answer).
std::vector<std::string> SystemProxiesFor(std::string_view url);

}  // namespace qvn::platform
