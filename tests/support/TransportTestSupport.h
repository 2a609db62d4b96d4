#pragma once
// Shared pieces of the transport tests: a private temporary folder per test,
// short time-outs, a routed loopback server with the answers the tests need,
// a fixture holding both, and an address where nothing listens.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "support/FreePort.h"
#include "support/LoopbackServer.h"
#include "support/TransportOptions.h"

namespace qvn::test {

inline std::filesystem::path MakeTempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qvn-transport-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

inline std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteWholeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// How many entries the folder holds (to see that no temporary file is left).
inline std::size_t FilesIn(const std::filesystem::path& folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

inline TransportOptions ShortTimeouts() {
  TransportOptions options;
  options.userAgent = "qvn-test-agent";
  options.connectTimeout = std::chrono::seconds(5);
  options.stallTimeout = std::chrono::seconds(1);
  options.maxBodyBytes = 1 << 20;
  options.maxFileBytes = 1 << 20;
  return options;
}

// A URL on 127.0.0.1 where nothing listens: the connection is refused.
inline std::string RefusingUrl() {
  const int port = FreeLoopbackPort();
  return "http://127.0.0.1:" + std::to_string(port) + "/file";
}

// A listening socket on 127.0.0.1 whose accept queue is full, so that a
// further connection attempt gets no answer: the connect time-out must end it.
class UnansweredPort {
 public:
  UnansweredPort() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 0) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
    // Fill the queue: these connections are never accepted.
    for (int& filler : fillers_) {
      filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      (void)::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
  }
  ~UnansweredPort() {
    for (int filler : fillers_) ::close(filler);
    ::close(listener_);
  }
  UnansweredPort(const UnansweredPort&) = delete;
  UnansweredPort& operator=(const UnansweredPort&) = delete;

  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/file"; }

 private:
  int listener_ = -1;
  int fillers_[4] = {-1, -1, -1, -1};
  int port_ = 0;
};

inline std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

// The answers of a server as the transport meets them.
class TransportServer {
 public:
  static constexpr std::size_t kBigSize = 5000;

  TransportServer() {
    auto& http = loop_.Http();
    http.Get("/error", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("<html>no such file</html>", "text/html");
    });
    http.Get("/empty", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("", "application/octet-stream");
    });
    http.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(Pattern(kBigSize), "application/octet-stream");
    });
    // No content length: the body comes in chunks.
    http.Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/octet-stream",
                                       [](size_t offset, httplib::DataSink& sink) {
                                         const std::string bytes = Pattern(kBigSize);
                                         if (offset >= bytes.size()) {
                                           sink.done();
                                           return true;
                                         }
                                         return sink.write(bytes.data() + offset,
                                                           std::min<size_t>(700, bytes.size() - offset));
                                       });
    });
    http.Get("/redirect", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("/big");
    });
    http.Get("/agent", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.get_header_value("User-Agent"), "text/plain");
    });
    // The request target exactly as it arrived.
    http.Get(R"(/echo/[\s\S]*)", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.target, "text/plain");
    });
    // Announces 1000 bytes, sends 500 and hangs up.
    http.Get("/cut", [](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(1000, "application/octet-stream",
                               [](size_t, size_t, httplib::DataSink& sink) {
                                 const std::string half(500, 'x');
                                 sink.write(half.data(), half.size());
                                 return false;
                               });
    });
    // Chunks without the closing chunk.
    http.Get("/cut-chunked", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/octet-stream",
                                       [](size_t offset, httplib::DataSink& sink) {
                                         if (offset > 0) return false;
                                         return sink.write("some bytes", 10);
                                       });
    });
    // Sends a little, then nothing more until the test ends.
    http.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(1000, "application/octet-stream",
                               [this](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (offset == 0) return sink.write("0123456789", 10);
                                 loop_.WaitForRelease();
                                 return false;
                               });
    });
    // Accepts the request and never answers.
    http.Get("/silent", [this](const httplib::Request&, httplib::Response& res) {
      loop_.WaitForRelease();
      res.set_content("late", "text/plain");
    });
    // Sends without end, as fast as the client takes it.
    http.Get("/endless", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/octet-stream",
                                       [](size_t, httplib::DataSink& sink) {
                                         static const std::string block(64 * 1024, 'e');
                                         return sink.write(block.data(), block.size());
                                       });
    });
    // 200 kB with a content length, in pieces, for progress and cancel.
    http.Get("/large", [](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(200000, "application/octet-stream",
                               [](size_t offset, size_t length, httplib::DataSink& sink) {
                                 const std::string block(std::min<size_t>(length, 16384), 'L');
                                 return sink.write(block.data(), block.size());
                               });
    });
  }

  [[nodiscard]] bool Start() { return loop_.Start(); }
  std::string Url(std::string_view path) const { return loop_.Url(path); }
  LoopbackServer& Loop() { return loop_; }

 private:
  LoopbackServer loop_;
};

// The transport server, started, and a private temporary folder removed at
// the end of the test.
class TransportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.Start());
    folder_ = MakeTempFolder();
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override {
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }

  TransportServer server_;
  std::filesystem::path folder_;
};

}  // namespace qvn::test
