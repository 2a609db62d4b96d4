#include "support/Foundation.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <random>
#include <vector>

#include "base/Hex.h"
#include "base/TextCodec.h"
#include "support/crypts.h"

namespace qvn {
namespace {

constexpr std::size_t kShortNameUnits = 8;

// An optional sign followed by decimal digits, within the 32-bit signed range.
std::optional<int32_t> ParseDecimal(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > int64_t{1} << 31) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

std::string NewGuidText() {
  std::random_device device;
  std::array<uint8_t, 16> bytes;
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    const uint32_t word = device();
    for (std::size_t k = 0; k < 4; ++k) bytes[i + k] = static_cast<uint8_t>(word >> (8 * k));
  }
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4 (random)
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  std::string text = "{";
  char pair[3];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
    std::snprintf(pair, sizeof pair, "%02X", bytes[i]);
    text += pair;
  }
  text.push_back('}');
  return text;
}

// The key text of enciphered values, as bytes.
std::string SecretKeyBytes() { return Utf8ToCp1252(Unscramble(kSecretKeyConstant)); }

}  // namespace

TFoundation::TFoundation(platform::Registry& registry) : registry_(&registry) {}

TFoundation TFoundation::ForUpdateService(platform::Registry& registry) {
  TFoundation core(registry);
  core.SetAppSuiteName("Update Service");
  core.SetAppShortName("qvn");
  core.SetAppUID(kUpdateServiceAppUID);
  core.SetAppFirm("KALVORN");
  return core;
}

void TFoundation::SetAppShortName(std::string_view name) {
  std::u16string units = Utf8ToUtf16(name);
  if (units.size() > kShortNameUnits) {
    units.resize(kShortNameUnits);
    // Do not keep half of a character that needs two code units.
    if (units.back() >= 0xD800 && units.back() <= 0xDBFF) units.pop_back();
  }
  shortName_ = Utf16ToUtf8(units);
}

void TFoundation::SetAppUID(std::string_view uid) {
  appUid_ = uid.empty() ? NewGuidText() : std::string(uid);
}

std::string TFoundation::SettingsKey() const { return "Software\\" + firm_ + "\\" + suiteName_; }

std::string TFoundation::KeyOf(std::string_view section) const {
  std::string key = SettingsKey();
  if (!section.empty()) {
    key += '\\';
    key += section;
  }
  return key;
}

std::optional<std::string> TFoundation::ReadRaw(std::string_view section,
                                                std::string_view key) const {
  return registry_->ReadText(KeyOf(section), key);
}

// ------------------------------------------------------------------ text

bool TFoundation::WriteString(std::string_view section, std::string_view key,
                              std::string_view text) {
  return registry_->WriteText(KeyOf(section), key, text);
}

std::string TFoundation::ReadString(std::string_view section, std::string_view key,
                                    std::string_view defaultText) const {
  auto text = ReadRaw(section, key);
  if (!text || text->empty()) return std::string(defaultText);
  return std::move(*text);
}

// ------------------------------------------------------------------ boolean, integer

bool TFoundation::WriteBool(std::string_view section, std::string_view key, bool value) {
  return WriteString(section, key, value ? "1" : "0");
}

bool TFoundation::ReadBool(std::string_view section, std::string_view key,
                           bool defaultValue) const {
  const auto text = ReadRaw(section, key);
  const auto number = text ? ParseDecimal(*text) : std::nullopt;
  return number ? *number != 0 : defaultValue;
}

bool TFoundation::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
  return WriteString(section, key, std::to_string(value));
}

int32_t TFoundation::ReadInteger(std::string_view section, std::string_view key,
                                 int32_t defaultValue) const {
  const auto text = ReadRaw(section, key);
  const auto number = text ? ParseDecimal(*text) : std::nullopt;
  return number.value_or(defaultValue);
}

// ------------------------------------------------------------------ date-time, time of day

bool TFoundation::WriteDate(std::string_view section, std::string_view key, TDateTime value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", DateTimeToDos(value).value_or(0));
  return WriteString(section, key, text);
}

TDateTime TFoundation::ReadDate(std::string_view section, std::string_view key,
                                TDateTime defaultValue) const {
  const auto text = ReadRaw(section, key);
  if (!text || text->size() != 8 || *text == "00000000") return defaultValue;
  const auto dos = ParseHexDigits(*text, 8);
  if (!dos) return defaultValue;
  return DosToDateTime(static_cast<uint32_t>(*dos)).value_or(defaultValue);
}

bool TFoundation::WriteTime(std::string_view section, std::string_view key, TDateTime value) {
  const DateParts parts = DecodeDateTime(value);
  char text[7];
  std::snprintf(text, sizeof text, "%02X%02X%02X", static_cast<unsigned>(parts.hour),
                static_cast<unsigned>(parts.minute), static_cast<unsigned>(parts.second));
  return WriteString(section, key, text);
}

TDateTime TFoundation::ReadTime(std::string_view section, std::string_view key,
                                TDateTime defaultValue) const {
  const auto text = ReadRaw(section, key);
  if (!text || text->size() != 6) return defaultValue;
  const std::string_view digits = *text;
  const auto hour = ParseHexDigits(digits.substr(0, 2), 2);
  const auto minute = ParseHexDigits(digits.substr(2, 2), 2);
  const auto second = ParseHexDigits(digits.substr(4, 2), 2);
  if (!hour || !minute || !second) return defaultValue;
  return TryEncodeTime(static_cast<int>(*hour), static_cast<int>(*minute),
                       static_cast<int>(*second))
      .value_or(defaultValue);
}

// ------------------------------------------------------------------ secrets

bool TFoundation::SecretFits(std::string_view text) {
  if (Utf8ToUtf16(text).size() >= 256) return false;
  // Padding makes whole 8-byte blocks; the text form has 4 characters per 3
  // bytes; the stored form ends in a zero byte.
  const std::size_t padded = (Utf8ToCp1252(text).size() / 8 + 1) * 8;
  const std::size_t encoded = (padded * 4 + 2) / 3;
  return encoded + 1 <= kSecretBytes;
}

bool TFoundation::WriteSecret(std::string_view section, std::string_view key,
                              std::string_view text) {
  if (!SecretFits(text)) return false;
  const std::string cipher = EncryptText(text, Utf8ToCp1252(appUid_), SecretKeyBytes(), false);
  // The stored form is the ciphertext reversed, followed by a zero byte.
  std::vector<uint8_t> buffer(kSecretBytes, 0);
  std::copy(cipher.rbegin(), cipher.rend(), buffer.begin());
  return registry_->WriteBinary(KeyOf(section), key, buffer);
}

std::string TFoundation::ReadSecret(std::string_view section, std::string_view key) const {
  const auto data = registry_->ReadBinary(KeyOf(section), key);
  if (!data) return {};
  const std::size_t size = std::min(data->size(), kSecretBytes);
  const auto end = std::find(data->begin(), data->begin() + static_cast<std::ptrdiff_t>(size), 0);
  std::string stored(data->begin(), end);
  if (stored.empty()) return {};
  std::reverse(stored.begin(), stored.end());
  return DecryptText(Cp1252ToUtf8(stored), Utf8ToCp1252(appUid_), SecretKeyBytes(), false);
}

}  // namespace qvn
