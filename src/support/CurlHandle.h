#pragma once
// RAII owners for libcurl's handles, and the process-wide initialisation that
// libcurl needs once before any other call.
#include <curl/curl.h>

#include <memory>

namespace qvn {

// Initialises libcurl for the process; main() of each program (and each test
// program) keeps one alive for its whole run. Transfers also initialise libcurl
// once on their own, so a program that forgets the guard still works.
class CurlGlobal {
 public:
  CurlGlobal();
  ~CurlGlobal();
  CurlGlobal(const CurlGlobal&) = delete;
  CurlGlobal& operator=(const CurlGlobal&) = delete;
  [[nodiscard]] bool Ok() const { return ok_; }

 private:
  bool ok_ = false;
};

// Initialises libcurl once per process (thread-safe); true when it succeeded.
[[nodiscard]] bool EnsureCurlGlobal();

struct CurlEasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;

struct CurlSlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlSlist = std::unique_ptr<curl_slist, CurlSlistDeleter>;

struct CurlShareDeleter {
  void operator()(CURLSH* share) const { curl_share_cleanup(share); }
};
using CurlShare = std::unique_ptr<CURLSH, CurlShareDeleter>;

struct CurlMultiDeleter {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
using CurlMulti = std::unique_ptr<CURLM, CurlMultiDeleter>;

// A new easy handle (libcurl initialised first); null when none can be made.
[[nodiscard]] CurlEasy NewCurlEasy();

}  // namespace qvn
