#include "support/SignedMetadata.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <map>

#include "base/PosixFile.h"

namespace qvn {

namespace {

constexpr size_t kSignatureSize = 64;
// A signature file is a few hundred bytes; anything much larger is not one.
constexpr size_t kMaxSignatureFile = 4096;
constexpr uint64_t kMaxKeysFile = 1 << 20;

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
    text.remove_prefix(1);
  }
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
    text.remove_suffix(1);
  }
  return text;
}

struct ContextFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using MdContext = std::unique_ptr<EVP_MD_CTX, ContextFree>;

struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};

bool VerifyEd25519(const MakerPublicKey& key, std::string_view message, std::string_view signature) {
  std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> pkey(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()), EVP_PKEY_free);
  MdContext context(EVP_MD_CTX_new());
  if (!pkey || !context ||
      EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) {
    return false;
  }
  return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                          signature.size(), reinterpret_cast<const unsigned char*>(message.data()),
                          message.size()) == 1;
}

}  // namespace

std::string Base64Encode(std::string_view bytes) {
  std::string out;
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t v = static_cast<unsigned char>(bytes[i]) << 16 |
                       static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out += kAlphabet[(v >> shift) & 63];
  }
  const size_t rest = bytes.size() - i;
  if (rest > 0) {
    uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
  text = Trim(text);
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    const int pad = last ? (text[i + 3] == '=') + (text[i + 2] == '=') : 0;
    if (pad == 1 && text[i + 2] == '=') return std::nullopt;
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
      const int value = k >= 4 - pad ? 0 : Base64Value(text[i + k]);
      if (value < 0) return std::nullopt;
      v = v << 6 | static_cast<uint32_t>(value);
    }
    out += static_cast<char>(v >> 16);
    if (pad < 2) out += static_cast<char>((v >> 8) & 0xFF);
    if (pad < 1) out += static_cast<char>(v & 0xFF);
  }
  return out;
}

std::string MakerKeyId(const MakerPublicKey& key) {
  const std::string raw(reinterpret_cast<const char*>(key.data()), key.size());
  return Sha256Text(Sha256Of(raw)).substr(0, 16);
}

std::optional<MakerPublicKey> ParseMakerPublicKey(std::string_view base64) {
  const std::optional<std::string> raw = Base64Decode(base64);
  MakerPublicKey key{};
  if (!raw || raw->size() != key.size()) return std::nullopt;
  std::copy(raw->begin(), raw->end(), key.begin());
  return key;
}

std::optional<std::vector<MakerPublicKey>> LoadTrustedKeys(const std::filesystem::path& path) {
  std::string bytes;
  const ReadStatus status = ReadWholeFile(path, bytes, kMaxKeysFile);
  if (status == ReadStatus::Missing) return std::nullopt;
  std::vector<MakerPublicKey> keys;
  if (status != ReadStatus::Ok) return keys;
  size_t start = 0;
  while (start <= bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    const std::string_view line = Trim(std::string_view(bytes).substr(start, end - start));
    if (!line.empty() && line.front() != '#') {
      if (auto key = ParseMakerPublicKey(line)) keys.push_back(*key);
    }
    start = end + 1;
  }
  return keys;
}

std::string FormatUtcTime(int64_t seconds) {
  const time_t t = static_cast<time_t>(seconds);
  struct tm utc {};
  if (gmtime_r(&t, &utc) == nullptr) return {};
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
  return text;
}

std::optional<int64_t> ParseUtcTime(std::string_view text) {
  // "YYYY-MM-DDTHH:MM:SSZ"
  static constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:ddZ";
  if (text.size() != kShape.size()) return std::nullopt;
  for (size_t i = 0; i < kShape.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (kShape[i] == 'd' ? !digit : text[i] != kShape[i]) return std::nullopt;
  }
  auto number = [&](size_t at, size_t length) {
    int value = 0;
    for (size_t i = at; i < at + length; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  struct tm utc {};
  utc.tm_year = number(0, 4) - 1900;
  utc.tm_mon = number(5, 2) - 1;
  utc.tm_mday = number(8, 2);
  utc.tm_hour = number(11, 2);
  utc.tm_min = number(14, 2);
  utc.tm_sec = number(17, 2);
  const struct tm given = utc;
  const time_t seconds = timegm(&utc);
  // timegm normalises out-of-range fields: such a text is no valid time.
  if (utc.tm_year != given.tm_year || utc.tm_mon != given.tm_mon || utc.tm_mday != given.tm_mday ||
      utc.tm_hour != given.tm_hour || utc.tm_min != given.tm_min || utc.tm_sec != given.tm_sec) {
    return std::nullopt;
  }
  return static_cast<int64_t>(seconds);
}

std::string MetadataSignature::SignedText() const {
  return "Key=" + key + "\r\nPath=" + path + "\r\nIssued=" + FormatUtcTime(issued) +
         "\r\nExpires=" + FormatUtcTime(expires) + "\r\nSHA256=" + Sha256Text(sha256) + "\r\n";
}

std::string MetadataSignature::FileText() const {
  return "[Signature]\r\n" + SignedText() + "Value=" + Base64Encode(value) + "\r\n";
}

std::optional<MetadataSignature> ParseMetadataSignature(std::string_view bytes) {
  if (bytes.size() > kMaxSignatureFile) return std::nullopt;
  // The lines "Name=value" of the one section, taken byte for byte, so that
  // the signed text is rebuilt exactly as it was signed.
  std::map<std::string, std::string, std::less<>> fields;
  bool inSection = false;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string_view line = Trim(bytes.substr(start, end - start));
    start = end + 1;
    if (!line.empty() && line.front() == '[') {
      inSection = line == "[Signature]";
      continue;
    }
    const size_t equals = line.find('=');
    if (!inSection || equals == std::string_view::npos) continue;
    fields.emplace(std::string(line.substr(0, equals)), std::string(line.substr(equals + 1)));
  }
  auto field = [&](std::string_view name) {
    const auto it = fields.find(name);
    return it == fields.end() ? std::string() : it->second;
  };
  MetadataSignature sig;
  sig.key = field("Key");
  sig.path = field("Path");
  const auto issued = ParseUtcTime(field("Issued"));
  const auto expires = ParseUtcTime(field("Expires"));
  const auto sha256 = ParseSha256Text(field("SHA256"));
  const auto value = Base64Decode(field("Value"));
  if (sig.key.empty() || sig.path.empty() || !issued || !expires || !sha256 || !value ||
      value->size() != kSignatureSize) {
    return std::nullopt;
  }
  sig.issued = *issued;
  sig.expires = *expires;
  sig.sha256 = *sha256;
  sig.value = *value;
  return sig;
}

void MakerKey::Free::operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }

std::optional<MakerKey> MakerKey::Generate() {
  EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
  if (key == nullptr) return std::nullopt;
  return MakerKey(key);
}

std::optional<MakerKey> MakerKey::Load(const std::filesystem::path& pemFile) {
  std::string pem;
  if (ReadWholeFile(pemFile, pem, kMaxKeysFile) != ReadStatus::Ok) return std::nullopt;
  std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  EVP_PKEY* key = bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr;
  OPENSSL_cleanse(pem.data(), pem.size());
  if (key == nullptr) return std::nullopt;
  MakerKey owner(key);
  if (EVP_PKEY_get_id(key) != EVP_PKEY_ED25519) return std::nullopt;
  return owner;
}

bool MakerKey::SavePem(const std::filesystem::path& pemFile) const {
  std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
  if (!bio || PEM_write_bio_PrivateKey(bio.get(), key_.get(), nullptr, nullptr, 0, nullptr,
                                       nullptr) != 1) {
    return false;
  }
  char* data = nullptr;
  const long length = BIO_get_mem_data(bio.get(), &data);
  UniqueFd fd(::open(pemFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd.valid()) return false;
  const bool written = ::fchmod(fd.get(), 0600) == 0 &&
                       WriteAll(fd.get(), std::string_view(data, static_cast<size_t>(length))) &&
                       ::fsync(fd.get()) == 0;
  if (!fd.Close() || !written) {
    ::unlink(pemFile.c_str());
    return false;
  }
  return true;
}

MakerPublicKey MakerKey::PublicKey() const {
  MakerPublicKey key{};
  size_t length = key.size();
  (void)EVP_PKEY_get_raw_public_key(key_.get(), key.data(), &length);
  return key;
}

std::optional<std::string> MakerKey::Sign(std::string_view path, std::string_view content,
                                          int64_t issued, int64_t expires) const {
  MetadataSignature sig;
  sig.key = MakerKeyId(PublicKey());
  sig.path = std::string(path);
  sig.issued = issued;
  sig.expires = expires;
  sig.sha256 = Sha256Of(content);
  const std::string message = sig.SignedText();
  MdContext context(EVP_MD_CTX_new());
  unsigned char value[kSignatureSize];
  size_t length = sizeof value;
  if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key_.get()) != 1 ||
      EVP_DigestSign(context.get(), value, &length,
                     reinterpret_cast<const unsigned char*>(message.data()), message.size()) != 1 ||
      length != kSignatureSize) {
    return std::nullopt;
  }
  sig.value.assign(reinterpret_cast<const char*>(value), length);
  return sig.FileText();
}

SignatureVerdict VerifyMetadataSignature(const std::vector<MakerPublicKey>& trusted,
                                         std::string_view signatureFile,
                                         std::string_view requestedPath, std::string_view content,
                                         int64_t now, std::optional<int64_t> lastIssued,
                                         int64_t* issued) {
  const std::optional<MetadataSignature> sig = ParseMetadataSignature(signatureFile);
  if (!sig) return SignatureVerdict::Malformed;
  const MakerPublicKey* key = nullptr;
  for (const MakerPublicKey& candidate : trusted) {
    if (MakerKeyId(candidate) == sig->key) key = &candidate;
  }
  if (key == nullptr) return SignatureVerdict::UnknownKey;
  // The signature first: every other field is only worth reading once it is
  // known to come from the maker.
  if (!VerifyEd25519(*key, sig->SignedText(), sig->value)) return SignatureVerdict::BadSignature;
  if (sig->path != requestedPath) return SignatureVerdict::WrongPath;
  const Sha256Digest actual = Sha256Of(content);
  if (CRYPTO_memcmp(actual.data(), sig->sha256.data(), actual.size()) != 0) {
    return SignatureVerdict::WrongHash;
  }
  if (sig->issued > now + kSignatureClockSkew) return SignatureVerdict::NotYetValid;
  if (sig->expires <= now) return SignatureVerdict::Expired;
  if (lastIssued && sig->issued < *lastIssued) return SignatureVerdict::Replayed;
  if (issued != nullptr) *issued = sig->issued;
  return SignatureVerdict::Accepted;
}

const char* ToString(SignatureVerdict verdict) {
  switch (verdict) {
    case SignatureVerdict::Accepted: return "Accepted";
    case SignatureVerdict::Malformed: return "Malformed";
    case SignatureVerdict::UnknownKey: return "UnknownKey";
    case SignatureVerdict::WrongPath: return "WrongPath";
    case SignatureVerdict::WrongHash: return "WrongHash";
    case SignatureVerdict::BadSignature: return "BadSignature";
    case SignatureVerdict::NotYetValid: return "NotYetValid";
    case SignatureVerdict::Expired: return "Expired";
    case SignatureVerdict::Replayed: return "Replayed";
  }
  return "?";
}

}  // namespace qvn
