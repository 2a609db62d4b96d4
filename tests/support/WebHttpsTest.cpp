// HTTPS goes through the same transport, with the server's certificate checked.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <thread>

#include "support/TestCertificates.h"
#include "support/TransportTestSupport.h"
#include "support/UrlMonDownload.h"
#include "support/WebFetch.h"

namespace qvn {
namespace {

// A fresh self-signed certificate for 127.0.0.1 and its key as PEM files.
bool MakeCertificate(const std::filesystem::path& certFile, const std::filesystem::path& keyFile) {
  const test::TestCertificate made = test::MakeTestCertificate("127.0.0.1", "IP:127.0.0.1", nullptr, false);
  return made && test::SaveTestCertificate(made, certFile, keyFile);
}

TEST(WebHttpsTest, FetchesOverTlsAndRefusesAnUntrustedCertificate) {
  const auto folder = test::MakeTempFolder();
  ASSERT_FALSE(folder.empty());
  const auto cert = folder / "server.pem";
  const auto key = folder / "server.key";
  ASSERT_TRUE(MakeCertificate(cert, key));

  httplib::SSLServer server(cert.c_str(), key.c_str());
  ASSERT_TRUE(server.is_valid());
  server.Get("/client.ini", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("[Modules]\r\n", "application/octet-stream");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread loop([&server] { server.listen_after_bind(); });
  const std::string url = "https://127.0.0.1:" + std::to_string(port) + "/client.ini";

  TransportOptions trusting = test::ShortTimeouts();
  trusting.caFile = cert.string();
  std::string body;
  EXPECT_TRUE(WebFetch(trusting).WebGetText(url, body));
  EXPECT_EQ(body, "[Modules]\r\n");

  TUrlMonDownload umd(trusting);
  umd.URL = url;
  umd.Filename = folder / "client.ini";
  EXPECT_TRUE(umd.Download());
  EXPECT_EQ(test::ReadWholeFile(umd.Filename), "[Modules]\r\n");

  // Without the certificate in the trusted set the server is not believed.
  EXPECT_FALSE(WebFetch(test::ShortTimeouts()).WebGetText(url, body));
  EXPECT_TRUE(body.empty());

  while (!server.is_running()) std::this_thread::yield();
  server.stop();
  loop.join();
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace qvn
