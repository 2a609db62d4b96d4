#include "support/CurlHandle.h"

#include <mutex>

namespace qvn {

CurlGlobal::CurlGlobal() : ok_(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) {}

CurlGlobal::~CurlGlobal() {
  if (ok_) curl_global_cleanup();
}

bool EnsureCurlGlobal() {
  // libcurl counts its initialisations; this one is never undone, so a
  // CurlGlobal guard ending earlier cannot pull libcurl away from a transfer.
  static std::once_flag once;
  static bool ok = false;
  std::call_once(once, [] { ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
  return ok;
}

CurlEasy NewCurlEasy() {
  if (!EnsureCurlGlobal()) return nullptr;
  return CurlEasy(curl_easy_init());
}

}  // namespace qvn
