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

// Frees a libcurl object with its own clean-up function.
template <auto Cleanup>
struct CurlDeleter {
  template <typename T>
  void operator()(T* object) const {
    (void)Cleanup(object);
  }
};
using CurlEasy = std::unique_ptr<CURL, CurlDeleter<curl_easy_cleanup>>;
using CurlSlist = std::unique_ptr<curl_slist, CurlDeleter<curl_slist_free_all>>;
using CurlShare = std::unique_ptr<CURLSH, CurlDeleter<curl_share_cleanup>>;
using CurlMulti = std::unique_ptr<CURLM, CurlDeleter<curl_multi_cleanup>>;

// A new easy handle (libcurl initialised first); null when none can be made.
[[nodiscard]] CurlEasy NewCurlEasy();

}  // namespace qvn
