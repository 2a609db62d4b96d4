#pragma once
// Certificates made at test time: a certificate authority and server
// certificates for a given name, signed by it or by themselves, written as PEM.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace qvn::test {

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct X509Free {
  void operator()(X509* cert) const { X509_free(cert); }
};

struct TestCertificate {
  std::unique_ptr<EVP_PKEY, PkeyFree> key;
  std::unique_ptr<X509, X509Free> cert;
  explicit operator bool() const { return key && cert; }
};

inline bool AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  if (extension == nullptr) return false;
  const bool added = X509_add_ext(cert, extension, -1) == 1;
  X509_EXTENSION_free(extension);
  return added;
}

// A certificate valid for an hour around now. `altName` is a subject
// alternative name ("IP:127.0.0.1", "DNS:update.invalid"), empty for an
// authority; `issuer` null makes it self-signed.
inline TestCertificate MakeTestCertificate(const std::string& commonName, const std::string& altName,
                                           const TestCertificate* issuer, bool authority) {
  TestCertificate made;
  made.key.reset(EVP_EC_gen("P-256"));
  made.cert.reset(X509_new());
  if (!made) return {};
  X509* cert = made.cert.get();
  static long serial = 1;
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), ++serial);
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
  X509_set_pubkey(cert, made.key.get());
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
  X509* signer = issuer ? issuer->cert.get() : cert;
  X509_set_issuer_name(cert, X509_get_subject_name(signer));
  const bool extended =
      authority ? AddExtension(cert, signer, NID_basic_constraints, "critical,CA:TRUE") &&
                      AddExtension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign")
                : AddExtension(cert, signer, NID_subject_alt_name, altName.c_str());
  EVP_PKEY* signingKey = issuer ? issuer->key.get() : made.key.get();
  if (!extended || X509_sign(cert, signingKey, EVP_sha256()) == 0) return {};
  return made;
}

inline bool SaveTestCertificate(const TestCertificate& made, const std::filesystem::path& certFile,
                                const std::filesystem::path& keyFile = {}) {
  struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  std::unique_ptr<std::FILE, FileClose> certOut(std::fopen(certFile.c_str(), "wb"));
  if (!certOut || PEM_write_X509(certOut.get(), made.cert.get()) != 1) return false;
  if (keyFile.empty()) return true;
  std::unique_ptr<std::FILE, FileClose> keyOut(std::fopen(keyFile.c_str(), "wb"));
  return keyOut && PEM_write_PrivateKey(keyOut.get(), made.key.get(), nullptr, nullptr, 0, nullptr,
                                        nullptr) == 1;
}

}  // namespace qvn::test
