// WinZip AES decryption gives the same plaintext and authentication result
// however the data is split into chunks (the keystream carries over).
#include "ZipExtractorTestKit.h"
#include "support/ZipCrypto.h"

namespace qvn::ziptest {
namespace {

TEST_F(ZipFolderTest, AesDecryptionDoesNotDependOnChunkSizes) {
  const std::string plain = SampleContent(50000, 21);
  AddSource("m.bin", plain);
  const fs::path zip = root_ / "aes128.upd";
  ASSERT_TRUE(Pack("7z a -tzip -mm=Copy -mem=AES128 -p%P %Z %F", zip, {"m.bin"}));
  const std::string bytes = ReadAll(zip);
  const size_t data = FirstDataOffset(bytes);
  const size_t total = Le32(bytes, CentralEntries(bytes).at(0) + 20);
  const auto* salt = reinterpret_cast<const unsigned char*>(bytes.data() + data);
  const size_t header = 8 + AesDecryptor::kVerifierSize;
  const size_t payload = total - header - AesDecryptor::kAuthCodeSize;
  ASSERT_EQ(payload, plain.size());
  const auto* code = reinterpret_cast<const unsigned char*>(bytes.data() + data + header + payload);

  for (size_t chunk : {size_t{1}, size_t{7}, size_t{16}, size_t{33}, size_t{4096}, size_t{20000}, payload}) {
    SCOPED_TRACE(chunk);
    AesDecryptor aes;
    ASSERT_TRUE(aes.Init(kPassword, 1, salt, salt + 8));
    std::string out = bytes.substr(data + header, payload);
    for (size_t at = 0; at < out.size(); at += chunk) {
      ASSERT_TRUE(aes.Decrypt(reinterpret_cast<unsigned char*>(out.data()) + at, std::min(chunk, out.size() - at)));
    }
    EXPECT_EQ(out, plain);
    EXPECT_TRUE(aes.Verify(code));
  }
}

}  // namespace
}  // namespace qvn::ziptest
