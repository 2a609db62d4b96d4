#include "support/crypts.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "base/CaseFold.h"
#include "base/TextCodec.h"

namespace qvn {
namespace {

std::string FromHex(std::string_view hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return out;
}

std::string ToHex(std::string_view bytes) {
  std::string out;
  char pair[3];
  for (unsigned char b : bytes) {
    std::snprintf(pair, sizeof pair, "%02X", b);
    out += pair;
  }
  return out;
}

std::array<uint8_t, 8> Block(std::string_view hex) {
  const std::string bytes = FromHex(hex);
  std::array<uint8_t, 8> block{};
  for (std::size_t i = 0; i < 8; ++i) block[i] = static_cast<uint8_t>(bytes[i]);
  return block;
}

std::string BlockHex(const std::array<uint8_t, 8>& block) {
  return ToHex(std::string_view(reinterpret_cast<const char*>(block.data()), block.size()));
}

// The published variable-key ECB test vectors (key, plain, cipher).
struct Vector {
  const char* key;
  const char* plain;
  const char* cipher;
};

constexpr Vector kEcbVectors[] = {
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
    {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
    {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
    {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
    {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
    {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
    {"07A1133E4A0B2686", "0248D43806F67172", "1730E5778BEA1DA4"},
    {"3849674C2602319E", "51454B582DDF440A", "A25E7856CF2651EB"},
    {"04B915BA43FEB5B6", "42FD443059577FA2", "353882B109CE8F1A"},
    {"0113B970FD34F2CE", "059B5E0851CF143A", "48F4D0884C379918"},
    {"0170F175468FB5E6", "0756D8E0774761D2", "432193B78951FC98"},
    {"43297FAD38E373FE", "762514B829BF486A", "13F04154D69D1AE5"},
    {"07A7137045DA2A16", "3BDD119049372802", "2EEDDA93FFD39C79"},
    {"04689104C2FD3B2F", "26955F6835AF609A", "D887E0393C2DA6E3"},
    {"37D06BB516CB7546", "164D5E404F275232", "5F99D04F5B163969"},
    {"1F08260D1AC2465E", "6B056E18759F5CCA", "4A057A3B24D3977B"},
    {"584023641ABA6176", "004BD6EF09176062", "452031C1E4FADA8E"},
    {"025816164629B007", "480D39006EE762F2", "7555AE39F59B87BD"},
    {"49793EBC79B3258F", "437540C8698F3CFA", "53C55F9CB49FC019"},
    {"4FB05E1515AB73A7", "072D43A077075292", "7A8E7BFA937E89A3"},
    {"49E95D6D4CA229BF", "02FE55778117F12A", "CF9C5D7A4986ADB5"},
    {"018310DC409B26D6", "1D9D5C5018F728C2", "D1ABB290658BC778"},
    {"1C587F1C13924FEF", "305532286D6F295A", "55CB3774D13EF201"},
    {"0101010101010101", "0123456789ABCDEF", "FA34EC4847B268B2"},
    {"1F1F1F1F0E0E0E0E", "0123456789ABCDEF", "A790795108EA3CAE"},
    {"E0FEE0FEF1FEF1FE", "0123456789ABCDEF", "C39E072D9FAC631D"},
    {"0000000000000000", "FFFFFFFFFFFFFFFF", "014933E0CDAFF6E4"},
    {"FFFFFFFFFFFFFFFF", "0000000000000000", "F21E9A77B71C49BC"},
    {"0123456789ABCDEF", "0000000000000000", "245946885754369A"},
    {"FEDCBA9876543210", "FFFFFFFFFFFFFFFF", "6B5C5A9C5D9E0A5A"},
};

class BlowfishVectorTest : public ::testing::TestWithParam<Vector> {};

TEST_P(BlowfishVectorTest, EncryptsAndDecryptsThePublishedBlock) {
  const Vector& v = GetParam();
  T_Blowfish cipher;
  cipher.SetKey(FromHex(v.key));
  auto block = Block(v.plain);
  cipher.EncryptBlock(block);
  EXPECT_EQ(BlockHex(block), v.cipher);
  cipher.DecryptBlock(block);
  EXPECT_EQ(BlockHex(block), v.plain);
}

INSTANTIATE_TEST_SUITE_P(VariableKey, BlowfishVectorTest, ::testing::ValuesIn(kEcbVectors));

// The chaining modes against the published CBC / CFB64 / OFB64 check data
// (key 0123456789ABCDEFF0E1D2C3B4A59687, IV FEDCBA9876543210, the 29-byte
// text "7654321 Now is the time for " with its terminating zero). The first
// three blocks do not depend on how the last one is padded.
TEST(BlowfishModes, ChainingModesMatchPublishedData) {
  const std::string key = FromHex("0123456789ABCDEFF0E1D2C3B4A59687");
  const std::string iv = FromHex("FEDCBA9876543210");
  const std::string plain("7654321 Now is the time for \0", 29);
  struct Case {
    uint8_t mode;
    const char* firstBlocks;
  };
  const Case cases[] = {
      {T_Blowfish::kModeCBC, "6B77B4D63006DEE605B156E27403979358DEB9E7154616D9"},
      {T_Blowfish::kModeCFB, "E73214A2822139CAF26ECF6D2EB9E76E3DA3DE04D1517200"},
      {T_Blowfish::kModeOFB, "E73214A2822139CA62B343CC5B65587310DD908D0C241B22"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    T_Blowfish cipher;
    cipher.Mode = c.mode;
    cipher.BinaryOutput = true;
    cipher.SetIV(iv);
    cipher.SetKey(key);
    const std::string encrypted = cipher.EncryptString(plain);
    ASSERT_EQ(encrypted.size(), 32u);
    EXPECT_EQ(ToHex(encrypted.substr(0, 24)), c.firstBlocks);
    cipher.SetIV(iv);
    EXPECT_EQ(cipher.DecryptString(encrypted), plain);
  }
}

TEST(BlowfishModes, EveryModeRoundTripsEveryLengthInBothOutputForms) {
  const std::string key = "a key of our own";
  const std::string iv = "init-vec";
  for (uint8_t mode = 0; mode <= 4; ++mode) {
    for (bool binary : {false, true}) {
      for (std::size_t length = 0; length <= 25; ++length) {
        SCOPED_TRACE(testing::Message() << "mode " << int(mode) << " binary " << binary
                                        << " length " << length);
        std::string plain;
        for (std::size_t i = 0; i < length; ++i) plain.push_back(static_cast<char>(i * 37 + 1));
        T_Blowfish cipher;
        cipher.Mode = mode;
        cipher.BinaryOutput = binary;
        cipher.SetIV(iv);
        cipher.SetKey(key);
        const std::string encrypted = cipher.EncryptString(plain);
        EXPECT_EQ(encrypted.size(),
                  length == 0 ? 0 : binary ? (length / 8 + 1) * 8 : ((length / 8 + 1) * 32 + 2) / 3);
        cipher.SetIV(iv);
        EXPECT_EQ(cipher.DecryptString(encrypted), plain);
      }
    }
  }
}

TEST(BlowfishModes, ChainingHidesRepeatedBlocksAndUnknownModeLeavesThemAlone) {
  const std::string plain(16, 'x');  // two equal blocks (+ a padding block)
  auto encrypt = [&](uint8_t mode) {
    T_Blowfish cipher;
    cipher.Mode = mode;
    cipher.BinaryOutput = true;
    cipher.SetIV("12345678");
    cipher.SetKey("key");
    return cipher.EncryptString(plain);
  };
  const std::string ecb = encrypt(T_Blowfish::kModeECB);
  EXPECT_EQ(ecb.substr(0, 8), ecb.substr(8, 8));
  for (uint8_t mode : {T_Blowfish::kModeCBC, T_Blowfish::kModeCFB, T_Blowfish::kModeOFB}) {
    const std::string chained = encrypt(mode);
    EXPECT_NE(chained.substr(0, 8), chained.substr(8, 8)) << int(mode);
  }
  EXPECT_EQ(encrypt(7), plain + std::string(8, '\x08'));
}

std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EKeyError& e) {
    return e.what();
  }
  return "no error";
}

TEST(BlowfishState, KeyErrorsCarryTheirMessages) {
  T_Blowfish cipher;
  EXPECT_EQ(ErrorOf([&] { cipher.SetKey(""); }), "Crypts #3");
  EXPECT_EQ(ErrorOf([&] { (void)cipher.EncryptString(""); }), "Crypts #1");
  EXPECT_EQ(ErrorOf([&] { (void)cipher.DecryptString("abcd"); }), "Crypts #1");

  cipher.SetKey("key");
  const std::string before = cipher.EncryptString("plain");
  EXPECT_EQ(ErrorOf([&] { cipher.SetKey(""); }), "Crypts #3");
  EXPECT_TRUE(cipher.KeySet());
  EXPECT_EQ(cipher.EncryptString("plain"), before);  // the failed SetKey changed nothing

  cipher.Mode = T_Blowfish::kModeCBC;
  EXPECT_EQ(ErrorOf([&] { (void)cipher.EncryptString("plain"); }), "Crypts #2");
  cipher.SetIV("");  // an empty IV counts as given
  EXPECT_EQ(ErrorOf([&] { (void)cipher.EncryptString("plain"); }), "no error");

  cipher.Burn();
  EXPECT_FALSE(cipher.KeySet());
  EXPECT_FALSE(cipher.IVSet());
  EXPECT_EQ(ErrorOf([&] { (void)cipher.EncryptString("plain"); }), "Crypts #1");
  EXPECT_EQ(ErrorOf([] { (void)EncryptText("x", "iv", "", false); }), "Crypts #3");
}

TEST(BlowfishKey, OnlyTheFirst56BytesCountAndShortKeysRepeat) {
  auto encrypt = [](const std::string& key) {
    T_Blowfish cipher;
    cipher.SetKey(key);
    return cipher.EncryptString("some plain text");
  };
  const std::string base(56, 'k');
  EXPECT_EQ(encrypt(base + "A"), encrypt(base + "B"));
  EXPECT_NE(encrypt(base.substr(0, 55) + "A"), encrypt(base.substr(0, 55) + "B"));
  EXPECT_EQ(encrypt("k"), encrypt(base));
  EXPECT_EQ(encrypt("ab"), encrypt("abababab"));
}

TEST(BlowfishDecrypt, ShortInputsAndBadPaddingLoseNoMoreThanTheRule) {
  T_Blowfish cipher;
  cipher.BinaryOutput = true;
  cipher.SetKey("padding key");
  for (std::size_t n = 1; n <= 7; ++n) EXPECT_EQ(cipher.DecryptString(std::string(n, 'a')), "");

  struct Case {
    uint8_t last;
    std::size_t kept;
  };
  for (const Case c : {Case{0, 7}, Case{9, 7}, Case{255, 7}, Case{1, 7}, Case{3, 5}, Case{8, 0}}) {
    auto block = Block("4142434445464700");
    block[7] = c.last;
    cipher.EncryptBlock(block);
    const std::string encrypted(reinterpret_cast<const char*>(block.data()), 8);
    EXPECT_EQ(cipher.DecryptString(encrypted), std::string("ABCDEFG").substr(0, c.kept))
        << int(c.last);
    // A trailing partial block is dropped.
    EXPECT_EQ(cipher.DecryptString(encrypted + "xyz"), std::string("ABCDEFG").substr(0, c.kept));
  }
}

TEST(CipherText, EncodingLengthsAndDecodingErrors) {
  EXPECT_EQ(EncodeCipherText(std::string("\0", 1)), "++");
  EXPECT_EQ(DecodeCipherText("+-"), std::string("\0", 1));
  EXPECT_EQ(EncodeCipherText("\xFF\xFF\xFF"), "zzzz");
  for (std::size_t n = 0; n <= 10; ++n) {
    std::string bytes;
    for (std::size_t i = 0; i < n; ++i) bytes.push_back(static_cast<char>(i * 91 + 7));
    const std::string text = EncodeCipherText(bytes);
    EXPECT_EQ(text.size(), (4 * n + 2) / 3);
    EXPECT_EQ(DecodeCipherText(text), bytes);
  }
  EXPECT_EQ(DecodeCipherText("zzzz=zz"), "\xFF\xFF\xFF|DECRYPT ERROR #9: 61");
  EXPECT_EQ(DecodeCipherText("\xE9"), "|DECRYPT ERROR #9: 233");
}

TEST(TextCipher, LengthsAndRoundTripWhateverTheIv) {
  EXPECT_EQ(EncryptText("", "iv", "key", false), "");
  EXPECT_EQ(EncryptText("a", "iv", "key", false).size(), 11u);
  EXPECT_EQ(EncryptText("12345678", "iv", "key", false).size(), 22u);
  EXPECT_EQ(EncryptText("1234567890123456", "iv", "key", false).size(), 32u);

  const std::string texts[] = {"anna@example.de", "Jürgen Müßig € 100", "x"};
  for (const std::string& text : texts) {
    for (bool utf8 : {false, true}) {
      const std::string cipher = EncryptText(text, "first iv", "Key#1", utf8);
      EXPECT_EQ(cipher, EncryptText(text, "other", "Key#1", utf8));
      EXPECT_EQ(DecryptText(cipher, "third", "Key#1", utf8), text);
      EXPECT_NE(DecryptText(cipher, "first iv", "Key#2", utf8), text);
    }
  }
  // Without UTF-8 only what Windows-1252 holds survives.
  EXPECT_EQ(DecryptText(EncryptText("Ωmega", "", "k", false), "", "k", false), "?mega");
  EXPECT_EQ(DecryptText(EncryptText("Ωmega", "", "k", true), "", "k", true), "Ωmega");
}

TEST(TextCipher, MalformedCiphertextGivesSomeTextNeverAFailure) {
  const std::string good = EncryptText("user@example.com", "", "key", false);
  const std::string inputs[] = {
      "",          "+",          "abc",         "abcd=",         good.substr(0, good.size() - 1),
      good + "=",  "é" + good,   good + "ü",    std::string(300, 'z'),
      std::string("ab\0cd", 5),  "\xFF\xFE\xFD"};
  for (const std::string& input : inputs) {
    for (bool utf8 : {false, true}) {
      EXPECT_NO_THROW((void)DecryptText(input, "", "key", utf8)) << input;
    }
  }
  EXPECT_EQ(DecryptText("abc", "", "key", false), "");
}

// The inverse of UnscrambleText, as the constants were made.
std::string Scramble(std::string_view bytes, uint32_t offset, int digits) {
  std::string out;
  char group[16];
  for (unsigned char b : bytes) {
    std::snprintf(group, sizeof group, "%0*X", digits, b + offset);
    out += group;
  }
  return std::string(out.rbegin(), out.rend());
}

TEST(Unscramble, GroupLengthFollowsTheOffset) {
  struct Case {
    uint32_t offset;
    int digits;
  };
  const Case cases[] = {{0, 2},     {1, 3},     {3840, 3},    {3841, 4},
                        {65280, 4}, {65281, 5}, {1048320, 5}, {1048321, 6}};
  const std::string text = "Kalvorn {Ä}";
  const std::string bytes = Utf8ToCp1252(text);
  for (const Case& c : cases) {
    const std::string scrambled = Scramble(bytes, c.offset, c.digits);
    EXPECT_EQ(scrambled.size(), bytes.size() * c.digits);
    EXPECT_EQ(UnscrambleText(scrambled, c.offset, false), text) << c.offset;
  }
  EXPECT_EQ(UnscrambleText(Scramble("Jörg", 7, 3), 7, true), "Jörg");  // UTF-8 bytes
}

TEST(Unscramble, OddInputs) {
  const std::string hi = Scramble("Hi", 5, 3);  // "E60D40"
  EXPECT_EQ(UnscrambleText("", 5, false), "");
  EXPECT_EQ(UnscrambleText("7F" + hi, 5, false), "Hi");  // incomplete group ignored
  std::string lower = hi;
  lower[0] = 'e';  // the last group "06e" reads as 0x060
  EXPECT_EQ(UnscrambleText(lower, 5, false), "H[");
  EXPECT_EQ(UnscrambleText("000", 5, false), "û");  // 0 - 5 keeps the low byte 0xFB
}

TEST(ScrambledConstants, HaveTheShapesTheirUsersNeed) {
  auto isHex = [](std::string_view text) {
    return text.find_first_not_of("0123456789ABCDEF") == std::string_view::npos;
  };
  EXPECT_TRUE(isHex(kSecretKeyConstant.scrambled));
  EXPECT_EQ(kSecretKeyConstant.scrambled.size(), 21u);
  EXPECT_GE(kSecretKeyConstant.offset, 1u);
  EXPECT_LE(kSecretKeyConstant.offset, 3840u);
  EXPECT_EQ(Utf8ToUtf16(Unscramble(kSecretKeyConstant)).size(), 7u);

  EXPECT_TRUE(isHex(kFilterProductConstant.scrambled));
  EXPECT_EQ(kFilterProductConstant.scrambled.size(), 152u);
  EXPECT_GE(kFilterProductConstant.offset, 3841u);
  EXPECT_LE(kFilterProductConstant.offset, 65280u);
  const std::string id = Unscramble(kFilterProductConstant);
  ASSERT_EQ(id.size(), 38u);
  for (std::size_t i = 0; i < id.size(); ++i) {
    const char c = id[i];
    if (i == 0) {
      EXPECT_EQ(c, '{');
    } else if (i == 37) {
      EXPECT_EQ(c, '}');
    } else if (i == 9 || i == 14 || i == 19 || i == 24) {
      EXPECT_EQ(c, '-');
    } else {
      EXPECT_TRUE(isHex(std::string(1, c))) << id;
    }
  }

  EXPECT_TRUE(isHex(kBarredMailConstant.scrambled));
  EXPECT_EQ(kBarredMailConstant.scrambled.size(), 24u);
  EXPECT_LE(kBarredMailConstant.offset, 3840u);
  const std::string barred = Unscramble(kBarredMailConstant);
  EXPECT_EQ(barred.size(), 8u);
  EXPECT_EQ(barred, LowerAscii(barred));  // compared with a lower-cased address
}

}  // namespace
}  // namespace qvn
