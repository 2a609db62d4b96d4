// Detached signatures of metadata files: what a signature accepts and what it
// refuses, and the record that refuses an older file after a newer one.
#include "support/SignedMetadata.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/MetadataFetch.h"
#include "support/ScratchFolder.h"
#include "base/CaseFold.h"
#include "base/TextCodec.h"

namespace qvn {
namespace {

constexpr int64_t kNow = 1'800'000'000;  // 2027-01-15
constexpr int64_t kDay = 86400;
const std::string kPath = "7D3C1A52-6B0E-4F2A-9C11-2E5B8D7A0001/layout.dat";
const std::string kContent = "DEMO0001";

const MakerKey& Maker() {
  static const MakerKey key = *MakerKey::Generate();
  return key;
}

std::string FlipSignatureChar(std::string sig) {
  const size_t at = sig.find("Value=") + 8;
  sig[at] = sig[at] == 'A' ? 'B' : 'A';
  return sig;
}

struct VerdictCase {
  const char* label;
  // Builds the signature file, the content served and the time of the check.
  std::function<std::string()> signature;
  std::string content;
  std::string requested;
  SignatureVerdict expected;
};

std::string Signed(int64_t issued, int64_t expires, const std::string& path = kPath,
                   const std::string& content = kContent) {
  return *Maker().Sign(path, content, issued, expires);
}

const VerdictCase kCases[] = {
    {"Sound", [] { return Signed(kNow - kDay, kNow + kDay); }, kContent, kPath,
     SignatureVerdict::Accepted},
    {"IssuedWithinClockSkew", [] { return Signed(kNow + 4 * 60, kNow + kDay); }, kContent, kPath,
     SignatureVerdict::Accepted},
    {"FlippedContentByte", [] { return Signed(kNow - kDay, kNow + kDay); }, "DEMO0002", kPath,
     SignatureVerdict::WrongHash},
    {"FlippedSignatureByte", [] { return FlipSignatureChar(Signed(kNow - kDay, kNow + kDay)); },
     kContent, kPath, SignatureVerdict::BadSignature},
    {"ExpiryMovedByHand",
     [] {
       std::string sig = Signed(kNow - 3 * kDay, kNow - kDay);
       const std::string old = "Expires=" + FormatUtcTime(kNow - kDay);
       return sig.replace(sig.find(old), old.size(), "Expires=" + FormatUtcTime(kNow + kDay));
     },
     kContent, kPath, SignatureVerdict::BadSignature},
    {"OtherPath",
     [] { return Signed(kNow - kDay, kNow + kDay, "7D3C1A52-6B0E-4F2A-9C11-2E5B8D7A0002/layout.dat"); },
     kContent, kPath, SignatureVerdict::WrongPath},
    {"Expired", [] { return Signed(kNow - 31 * kDay, kNow - 1); }, kContent, kPath,
     SignatureVerdict::Expired},
    {"IssuedInTheFuture", [] { return Signed(kNow + 6 * 60, kNow + kDay); }, kContent, kPath,
     SignatureVerdict::NotYetValid},
    {"UnknownKey",
     [] { return *MakerKey::Generate()->Sign(kPath, kContent, kNow - kDay, kNow + kDay); }, kContent,
     kPath, SignatureVerdict::UnknownKey},
    {"Empty", [] { return std::string(); }, kContent, kPath, SignatureVerdict::Malformed},
    {"HtmlErrorPage", [] { return std::string("<html>not found</html>"); }, kContent, kPath,
     SignatureVerdict::Malformed},
    {"ValueCutShort",
     [] {
       std::string sig = Signed(kNow - kDay, kNow + kDay);
       return sig.erase(sig.find("Value=") + 6, 4);
     },
     kContent, kPath, SignatureVerdict::Malformed},
};

class SignatureVerdicts : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(SignatureVerdicts, Table) {
  const VerdictCase& c = GetParam();
  const std::vector<MakerPublicKey> trusted = {Maker().PublicKey()};
  EXPECT_EQ(VerifyMetadataSignature(trusted, c.signature(), c.requested, c.content, kNow, std::nullopt),
            c.expected)
      << ToString(c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SignatureVerdicts, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(SignedMetadata, TrustRefusesAnOlderSignatureAfterANewerOneAlsoInALaterRun) {
  test::ScratchFolder folder;
  const std::string state = folder / "signatures.dat";
  const std::vector<MakerPublicKey> keys = {Maker().PublicKey()};
  const std::string older = Signed(kNow - 2 * kDay, kNow + kDay, kPath, "OLDUPD01");
  const std::string newer = Signed(kNow - kDay, kNow + kDay, kPath, "NEWUPD02");
  {
    MetadataTrust trust = MetadataTrust::WithKeys(keys, state);
    trust.clock = [] { return kNow; };
    EXPECT_EQ(trust.Check(kPath, "OLDUPD01", older), SignatureVerdict::Accepted);
    EXPECT_EQ(trust.Check(kPath, "NEWUPD02", newer), SignatureVerdict::Accepted);
    EXPECT_EQ(trust.Check(kPath, "NEWUPD02", newer), SignatureVerdict::Accepted) << "the same again";
    EXPECT_EQ(trust.Check(kPath, "OLDUPD01", older), SignatureVerdict::Replayed);
  }
  MetadataTrust later = MetadataTrust::WithKeys(keys, state);
  later.clock = [] { return kNow; };
  EXPECT_EQ(later.Check(kPath, "OLDUPD01", older), SignatureVerdict::Replayed);
  EXPECT_EQ(later.Check("other/layout.dat", "OLDUPD01",
                        Signed(kNow - 2 * kDay, kNow + kDay, "other/layout.dat", "OLDUPD01")),
            SignatureVerdict::Accepted)
      << "the record is kept per path";
}

TEST(SignedMetadata, TrustedKeysFileSwitchesSignedModeAndPackagesNeedTheirHash) {
  test::ScratchFolder folder;
  EXPECT_FALSE(MetadataTrust::FromFiles(folder / "trusted-keys", folder / "state").Signed());

  const MakerPublicKey key = Maker().PublicKey();
  const std::string line =
      Base64Encode(std::string(reinterpret_cast<const char*>(key.data()), key.size()));
  folder.Write("trusted-keys", "# the maker\n\n  " + line + "  \r\nnot a key\n");
  const auto keys = LoadTrustedKeys(folder / "trusted-keys");
  ASSERT_TRUE(keys);
  EXPECT_EQ(*keys, std::vector<MakerPublicKey>{key});

  const std::string package = folder.Write("p.upd", "package bytes");
  const std::string hash = Sha256Text(Sha256Of("package bytes"));
  const MetadataTrust plain;
  const MetadataTrust strict = MetadataTrust::FromFiles(folder / "trusted-keys", folder / "state");
  EXPECT_TRUE(strict.Signed());
  std::string received;
  EXPECT_TRUE(plain.PackageAccepted("", package));
  EXPECT_FALSE(strict.PackageAccepted("", package, &received)) << "signed mode needs a hash";
  EXPECT_EQ(received, hash);
  for (const MetadataTrust* trust : {&plain, &strict}) {
    EXPECT_TRUE(trust->PackageAccepted(hash, package));
    EXPECT_TRUE(trust->PackageAccepted(UpperAscii(hash), package));
    EXPECT_FALSE(trust->PackageAccepted(Sha256Text(Sha256Of("other")), package));
    EXPECT_FALSE(trust->PackageAccepted("not a hash", package));
    EXPECT_FALSE(trust->PackageAccepted(hash, folder / "missing.upd"));
  }
}

TEST(SignedMetadata, TextFormsRoundTripAndRefuseMalformedInput) {
  for (const std::string& bytes : std::vector<std::string>{"", "a", "ab", "abc", "abcd", std::string("\0\xff\x10", 3)}) {
    EXPECT_EQ(Base64Decode(Base64Encode(bytes)), bytes);
  }
  EXPECT_EQ(Base64Encode("abc"), "YWJj");
  for (const char* bad : {"YWJ", "YW=j", "Y===", "YWJj!A==", "===="}) {
    EXPECT_FALSE(Base64Decode(bad)) << bad;
  }
  EXPECT_EQ(ParseUtcTime("2027-01-15T08:00:00Z"), 1'800'000'000);
  EXPECT_EQ(FormatUtcTime(1'800'000'000), "2027-01-15T08:00:00Z");
  for (const char* bad : {"2027-02-30T00:00:00Z", "2027-01-15 08:00:00Z", "2027-01-15T08:00:00",
                          "2027-01-15T24:00:00Z", "+027-01-15T08:00:00Z"}) {
    EXPECT_FALSE(ParseUtcTime(bad)) << bad;
  }
}

}  // namespace
}  // namespace qvn
