// HTTPS goes through the same transport, with the server's certificate checked.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <thread>

#include "support/TransportTestSupport.h"
#include "support/UrlMonDownload.h"
#include "support/WebFetch.h"

namespace qvn {
namespace {

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct X509Free {
  void operator()(X509* cert) const { X509_free(cert); }
};
struct FileClose {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Writes a fresh self-signed certificate for 127.0.0.1 and its key as PEM files.
bool MakeCertificate(const std::filesystem::path& certFile, const std::filesystem::path& keyFile) {
  std::unique_ptr<EVP_PKEY, PkeyFree> key(EVP_EC_gen("P-256"));
  std::unique_ptr<X509, X509Free> cert(X509_new());
  if (!key || !cert) return false;
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600);
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(cert.get(), name);
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, cert.get(), cert.get(), nullptr, nullptr, 0);
  X509_EXTENSION* san =
      X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "IP:127.0.0.1");
  if (san == nullptr) return false;
  X509_add_ext(cert.get(), san, -1);
  X509_EXTENSION_free(san);
  if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) return false;

  std::unique_ptr<std::FILE, FileClose> certOut(std::fopen(certFile.c_str(), "wb"));
  std::unique_ptr<std::FILE, FileClose> keyOut(std::fopen(keyFile.c_str(), "wb"));
  return certOut && keyOut && PEM_write_X509(certOut.get(), cert.get()) == 1 &&
         PEM_write_PrivateKey(keyOut.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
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
