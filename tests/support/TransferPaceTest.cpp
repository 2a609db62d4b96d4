// A server that trickles its body (a byte every little while, never quite
// stalling) cannot hold a transfer for ever: a fetch into memory ends at its
// overall deadline, a download at its minimum average rate. A body that comes
// steadily, if slowly, still arrives whole.
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "support/TransportTestSupport.h"
#include "support/UrlMonDownload.h"
#include "support/WebFetch.h"

namespace qvn {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::size_t kTrickleBytes = 400;        // one at a time
constexpr std::size_t kSteadyBytes = 400 * 1024;  // in pieces of 16 KiB
constexpr std::size_t kPiece = 16 * 1024;

class PacedServer {
 public:
  PacedServer() {
    auto& http = loop_.Http();
    // One byte, then a pause: far below any minimum rate, yet never a stall.
    http.Get("/trickle", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(kTrickleBytes, "application/octet-stream",
                               [this](size_t, size_t, httplib::DataSink& sink) {
                                 return sink.write("t", 1) && !loop_.WaitForRelease(20ms);
                               });
    });
    // Pieces with pauses between them: slow, but well above the minimum.
    http.Get("/steady", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(kSteadyBytes, "application/octet-stream",
                               [this](size_t, size_t length, httplib::DataSink& sink) {
                                 const std::string piece(std::min(length, kPiece), 's');
                                 return sink.write(piece.data(), piece.size()) && !loop_.WaitForRelease(20ms);
                               });
    });
  }
  [[nodiscard]] bool Start() { return loop_.Start(); }
  std::string Url(std::string_view path) const { return loop_.Url(path); }

 private:
  test::LoopbackServer loop_;
};

// Limits short enough for a test; the stall time-out is out of reach, so
// only the limits under test can end a transfer.
TransportOptions PaceOptions() {
  TransportOptions options = test::ShortTimeouts();
  options.stallTimeout = 1h;
  options.fetchDeadline = 500ms;
  options.minDownloadRate = 1024;
  options.rateWindow = 1s;
  return options;
}

enum class Transfer { Fetch, Download };

struct PaceCase {
  const char* test;
  Transfer transfer;
  const char* path;
  std::size_t bytes;  // the body that arrives; 0: the transfer fails
};

class TransferPace : public ::testing::TestWithParam<PaceCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.Start());
    folder_ = test::MakeTempFolder();
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override { fs::remove_all(folder_); }

  PacedServer server_;
  fs::path folder_;
};

TEST_P(TransferPace, TrickleFailsSteadyArrives) {
  const PaceCase& c = GetParam();
  TransportOptions options = PaceOptions();
  bool ok = false;
  std::size_t received = 0;
  if (c.transfer == Transfer::Fetch) {
    if (c.bytes > 0) options.fetchDeadline = 10min;  // a fetch that ends in time
    std::string body;
    ok = WebFetch(options).WebGetText(server_.Url(c.path), body);
    received = ok ? body.size() : 0;
  } else {
    TUrlMonDownload download(options);
    download.URL = server_.Url(c.path);
    download.Filename = folder_ / "module.upd";
    ok = download.Download();
    std::error_code ec;
    received = ok ? static_cast<std::size_t>(fs::file_size(download.Filename, ec)) : 0;
  }
  EXPECT_EQ(ok, c.bytes > 0);
  EXPECT_EQ(received, c.bytes);
  if (!ok) {
    EXPECT_EQ(test::FilesIn(folder_), 0u) << "no partial file is left";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Servers, TransferPace,
    ::testing::Values(PaceCase{"FetchOfATrickleEndsAtTheDeadline", Transfer::Fetch, "/trickle", 0},
                      PaceCase{"DownloadOfATrickleFallsBelowTheRate", Transfer::Download, "/trickle", 0},
                      PaceCase{"SlowSteadyFetchArrives", Transfer::Fetch, "/steady", kSteadyBytes},
                      PaceCase{"SlowSteadyDownloadArrives", Transfer::Download, "/steady", kSteadyBytes}),
    [](const auto& info) { return std::string(info.param.test); });

}  // namespace
}  // namespace qvn
