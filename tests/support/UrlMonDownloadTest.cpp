#include "support/UrlMonDownload.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "support/TransportTestSupport.h"

namespace qvn {
namespace {

using test::FilesIn;
using test::Pattern;
using test::ReadWholeFile;
using test::TransportServer;

struct Report {
  std::uint32_t progress, max, percent;
};

class UrlMonDownloadTest : public test::TransportTest {
 protected:
  void SetUp() override {
    test::TransportTest::SetUp();
    if (HasFatalFailure()) return;
    umd_.Filename = folder_ / "module.upd";
    umd_.OnStart = [this](TUrlMonDownload& sender) {
      EXPECT_EQ(&sender, &umd_);
      events_.push_back("start");
    };
    umd_.OnFinish = [this](TUrlMonDownload&) { events_.push_back("finish"); };
    umd_.OnProgress = [this](TUrlMonDownload&, std::uint32_t progress, std::uint32_t max,
                             std::uint32_t percent, bool& cancel) {
      EXPECT_FALSE(cancel);
      reports_.push_back({progress, max, percent});
      cancel = cancelAfter_ >= 0 && reports_.size() > static_cast<std::size_t>(cancelAfter_);
    };
  }
  TUrlMonDownload umd_{test::ShortTimeouts()};
  std::vector<std::string> events_;
  std::vector<Report> reports_;
  int cancelAfter_ = -1;  // cancel in the report after this many
};

TEST_F(UrlMonDownloadTest, DownloadsIntoTheFileAndReportsProgress) {
  umd_.URL = server_.Url("/large");
  ASSERT_TRUE(umd_.Download());
  EXPECT_EQ(ReadWholeFile(umd_.Filename), std::string(200000, 'L'));
  EXPECT_EQ(events_, (std::vector<std::string>{"start", "finish"}));
  ASSERT_FALSE(reports_.empty());
  for (const Report& r : reports_) {
    EXPECT_EQ(r.max, 200000u);
    EXPECT_EQ(r.percent, r.progress * 100 / r.max);
  }
  EXPECT_EQ(reports_.back().progress, 200000u);
  EXPECT_EQ(reports_.back().percent, 100u);
  EXPECT_EQ(FilesIn(folder_), 1u);
}

TEST_F(UrlMonDownloadTest, UnknownTotalIsNeverReported) {
  umd_.URL = server_.Url("/chunked");
  ASSERT_TRUE(umd_.Download());
  EXPECT_EQ(ReadWholeFile(umd_.Filename), Pattern(TransportServer::kBigSize));
  EXPECT_TRUE(reports_.empty());
}

// A server that takes its time to answer: the pump runs while the download
// waits for it (here it is what lets the server answer at all).
TEST_F(UrlMonDownloadTest, PumpsWhileWaitingForTheAnswer) {
  umd_.SetPumpHook([this] { server_.Loop().Release(); });
  umd_.URL = server_.Url("/silent");
  ASSERT_TRUE(umd_.Download());
  EXPECT_EQ(ReadWholeFile(umd_.Filename), "late");
}

TEST_F(UrlMonDownloadTest, ErrorPageIsDownloadedLikeAnyBody) {
  umd_.URL = server_.Url("/error");
  ASSERT_TRUE(umd_.Download());
  EXPECT_EQ(ReadWholeFile(umd_.Filename), "<html>no such file</html>");
}

// Cancelled, broken, stalled, oversized or refused: false, OnFinish still
// runs, and the earlier file stays as it was with nothing left beside it.
TEST_F(UrlMonDownloadTest, FailuresLeaveTheEarlierFileAndStillFinish) {
  struct Case {
    const char* name;
    std::string url;
    int cancelAfter;
  } cases[] = {
      {"cancel", server_.Url("/large"), 0},
      {"cut", server_.Url("/cut"), -1},
      {"stall", server_.Url("/stall"), -1},
      {"endless", server_.Url("/endless"), -1},
      {"refused", test::RefusingUrl(), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteWholeFile(umd_.Filename, "earlier");
    events_.clear();
    reports_.clear();
    cancelAfter_ = c.cancelAfter;
    umd_.URL = c.url;
    EXPECT_FALSE(umd_.Download());
    EXPECT_EQ(events_, (std::vector<std::string>{"start", "finish"}));
    if (c.cancelAfter >= 0) {
      EXPECT_EQ(reports_.size(), static_cast<std::size_t>(c.cancelAfter) + 1);
    }
    EXPECT_EQ(ReadWholeFile(umd_.Filename), "earlier");
    EXPECT_EQ(FilesIn(folder_), 1u);
  }
}

TEST_F(UrlMonDownloadTest, MissingFolderFailsAndStillFinishes) {
  umd_.URL = server_.Url("/big");
  umd_.Filename = folder_ / "missing" / "module.upd";
  EXPECT_FALSE(umd_.Download());
  EXPECT_EQ(events_, (std::vector<std::string>{"start", "finish"}));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "missing"));
}

TEST_F(UrlMonDownloadTest, HandlerExceptionReachesTheCallerAfterFinish) {
  umd_.URL = server_.Url("/large");
  umd_.OnProgress = [](TUrlMonDownload&, std::uint32_t, std::uint32_t, std::uint32_t, bool&) {
    throw std::runtime_error("handler failed");
  };
  EXPECT_THROW((void)umd_.Download(), std::runtime_error);
  EXPECT_EQ(events_, (std::vector<std::string>{"start", "finish"}));
  EXPECT_FALSE(std::filesystem::exists(umd_.Filename));
  EXPECT_EQ(FilesIn(folder_), 0u);
}

TEST(UrlCacheTest, NoCacheLibrarySoNothingToDelete) {
  TUrlCache cache;
  EXPECT_FALSE(cache.LibraryFound());
  EXPECT_EQ(cache.DeleteEntry("http://127.0.0.1/any"), 0u);
}

}  // namespace
}  // namespace qvn
