#pragma once
// Settings of the HTTP transport, built once at program start and passed to
// every transfer. Tests build their own with short time-outs.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qvn {

class ConnectionCache;
class ProxyResolver;

struct TransportOptions {
  // Sent as User-Agent with every request.
  std::string userAgent;
  // Longest wait for the connection (name lookup and TCP/TLS set-up included).
  std::chrono::milliseconds connectTimeout{15000};
  // A transfer that receives no byte for this long is aborted: a server that
  // stops answering cannot hang the client. Checked about once a second.
  std::chrono::milliseconds stallTimeout{30000};
  // A fetch that keeps its body in memory (WebGetText and the functions built
  // on it) fails once it has run this long in all, however the bytes still
  // trickle in: a server that sends a byte now and then cannot hold it.
  std::chrono::milliseconds fetchDeadline{600000};
  // A download (TUrlMonDownload) must receive at least minDownloadRate bytes
  // a second on average over each rateWindow (counted from its start), else
  // it fails. The defaults let a large package come over a slow line and give
  // up on a trickle within the window. 0 in either turns the check off.
  std::uint64_t minDownloadRate = 1024;
  std::chrono::milliseconds rateWindow{120000};
  // Largest body kept in memory by a fetch; a larger body is a failure.
  std::size_t maxBodyBytes = std::size_t{64} << 20;
  // Largest file a download writes; its progress counts are 32-bit.
  std::uint64_t maxFileBytes = 0xFFFFFFFFu;
  // Redirects followed before the transfer fails.
  long maxRedirects = 10;
  // HTTPS: empty trusts the system's certificate authorities; else a PEM file
  // whose certificates are trusted instead (a server with a certificate of
  // its own, such as a test or demo server).
  std::string caFile;
  // HTTPS: a PEM file whose certificates are trusted besides the system's
  // certificate authorities (a private deployment's own authority).
  std::string extraCaFile;
  // Chooses the proxy of each request and hears of refusals; none: the
  // environment's proxy variables, with nobody told of a refusal.
  std::shared_ptr<const ProxyResolver> proxies;
  // The open connections every request goes through; copies of the options
  // share it. None: each fetch component (WebFetch, TUrlMonDownload) makes
  // one of its own.
  std::shared_ptr<ConnectionCache> connections;
  // Fetches of a batch (FetchBatch) that run at once, each on a connection of
  // its own; 1 fetches one after the other.
  std::size_t parallelFetches = 6;
};

// The system's user agent text: a browser-compatible token followed by the
// given post-platform tokens (each added as "; token"), at most 254 bytes.
// Read once at program start and kept in the TransportOptions.
std::string ObtainUserAgentString(const std::vector<std::string>& postPlatformTokens = {});

// Options with the default time-outs and limits, the system's user agent text,
// the extra certificate authorities named by QVN_CA_BUNDLE and a connection
// cache for the run.
TransportOptions DefaultTransportOptions(const std::vector<std::string>& postPlatformTokens = {});

}  // namespace qvn
