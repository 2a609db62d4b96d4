#pragma once
// The session's services wired to this platform: the product pool library,
// the shell, the file-in-use test, version strings and the volume serial; and
// where a run lives (program folder, data, temporary and desktop folders,
// the update server's base URL).
#include <memory>
#include <string>

#include "main/ClientSession.h"

namespace qvn {
namespace platform {
class ProductPool;
}

// The base URL used when QVN_SERVER_URL is not set.
inline constexpr const char* kBuiltInServerUrl = "http://updates.kalvorn.example/qvnus/";

// QVN_SERVER_URL (a "/" added when missing), else the built-in address.
std::string UpdateServerBaseUrl();

SessionServices PlatformServices(std::shared_ptr<const platform::ProductPool> pool);

// The places of this run, each folder with exactly one trailing "/".
SessionPlaces PlatformPlaces();

}  // namespace qvn
