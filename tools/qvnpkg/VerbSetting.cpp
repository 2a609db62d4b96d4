// qvnpkg setting get NAME | setting set NAME VALUE
//
// Reads or writes one of the client's settings in the current user's registry
// (the folder of QVN_REGISTRY or the default one). Each setting is shown and
// entered in its own form: booleans as 0/1, integers in decimal, CheckTime as
// HH:MM:SS, Migration as "YYYY-MM-DD HH:MM:SS", NotifyMail as the plain address
// and ProxyPassword as the plain password (both stored enciphered), Client,
// Proxy, ProxyBypass and ProxyUser as text. get prints the value in effect, the
// default when nothing is stored.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "Verbs.h"
#include "base/CaseFold.h"
#include "base/DateTime.h"
#include "platform/Registry.h"
#include "support/Foundation.h"

namespace qvnpkg {
namespace {

using qvn::TDateTime;
using qvn::TFoundation;

enum class Kind { Boolean, Integer, TimeOfDay, DateTime, Secret, Text };

struct SettingInfo {
  std::string_view name;
  Kind kind;
  int32_t defaultNumber;  // booleans and integers
};

constexpr SettingInfo kSettings[] = {
    {qvn::setting::kCheckUpdates, Kind::Boolean, 1},
    {qvn::setting::kCheckMessages, Kind::Boolean, 1},
    {qvn::setting::kPreDownload, Kind::Boolean, 1},
    {qvn::setting::kCheckInterval, Kind::Integer, 0},
    {qvn::setting::kCheckTime, Kind::TimeOfDay, 0},
    {qvn::setting::kMessageNotify, Kind::Boolean, 1},
    {qvn::setting::kNotifyLevel, Kind::Integer, 0},
    {qvn::setting::kNotifyType, Kind::Integer, 0},
    {qvn::setting::kNotifyMail, Kind::Secret, 0},
    {qvn::setting::kClient, Kind::Text, 0},
    {qvn::setting::kMigration, Kind::DateTime, 0},
    {qvn::setting::kProxy, Kind::Text, 0},
    {qvn::setting::kProxyBypass, Kind::Text, 0},
    {qvn::setting::kProxyUser, Kind::Text, 0},
    {qvn::setting::kProxyPassword, Kind::Secret, 0},
};

const SettingInfo* FindSetting(std::string_view name) {
  for (const SettingInfo& info : kSettings) {
    if (qvn::LowerAscii(info.name) == qvn::LowerAscii(name)) return &info;
  }
  return nullptr;
}

std::string KnownNames() {
  std::string names;
  for (const SettingInfo& info : kSettings) {
    if (!names.empty()) names += ", ";
    names += info.name;
  }
  return names;
}

// A fixed number of decimal digits at text[pos].
std::optional<int> Digits(std::string_view text, std::size_t pos, std::size_t count) {
  if (pos + count > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = pos; i < pos + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

std::optional<int32_t> ParseInteger(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || text.size() > 10) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

// "HH:MM:SS"
std::optional<TDateTime> ParseTime(std::string_view text) {
  if (text.size() != 8 || text[2] != ':' || text[5] != ':') return std::nullopt;
  const auto h = Digits(text, 0, 2), m = Digits(text, 3, 2), s = Digits(text, 6, 2);
  if (!h || !m || !s) return std::nullopt;
  return qvn::TryEncodeTime(*h, *m, *s);
}

// "YYYY-MM-DD HH:MM:SS"
std::optional<TDateTime> ParseDateTime(std::string_view text) {
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ') return std::nullopt;
  const auto y = Digits(text, 0, 4), mo = Digits(text, 5, 2), d = Digits(text, 8, 2);
  const auto time = ParseTime(text.substr(11));
  if (!y || !mo || !d || !time) return std::nullopt;
  const auto date = qvn::TryEncodeDate(*y, *mo, *d);
  if (!date) return std::nullopt;
  return TDateTime{date->value + time->value};
}

std::string FormatTime(TDateTime value) {
  const qvn::DateParts p = qvn::DecodeDateTime(value);
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", p.hour, p.minute, p.second);
  return text;
}

std::string FormatDateTime(TDateTime value) {
  const qvn::DateParts p = qvn::DecodeDateTime(value);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour,
                p.minute, p.second);
  return text;
}

std::string EffectiveValue(const TFoundation& core, const SettingInfo& info) {
  switch (info.kind) {
    case Kind::Boolean:
      return core.ReadBool("", info.name, info.defaultNumber != 0) ? "1" : "0";
    case Kind::Integer:
      return std::to_string(core.ReadInteger("", info.name, info.defaultNumber));
    case Kind::TimeOfDay:
      return FormatTime(core.ReadTime("", info.name, qvn::setting::kCheckTimeDefault));
    case Kind::DateTime:
      return FormatDateTime(core.ReadDate("", info.name, qvn::setting::kMigrationDefault));
    case Kind::Secret:
      return core.ReadSecret("", info.name);
    case Kind::Text:
      return core.ReadString("", info.name, "");
  }
  return {};
}

// Writes the value; 0 done, 1 not saved, 2 malformed value (message printed).
int Store(TFoundation& core, const SettingInfo& info, const std::string& value) {
  const std::string name(info.name);
  bool saved = false;
  switch (info.kind) {
    case Kind::Boolean:
      if (value != "0" && value != "1") return BadUse(name + " takes 0 or 1, not \"" + value + "\"");
      saved = core.WriteBool("", info.name, value == "1");
      break;
    case Kind::Integer: {
      const auto number = ParseInteger(value);
      if (!number) return BadUse(name + " takes a decimal integer, not \"" + value + "\"");
      saved = core.WriteInteger("", info.name, *number);
      break;
    }
    case Kind::TimeOfDay: {
      const auto time = ParseTime(value);
      if (!time) return BadUse(name + " takes a time HH:MM:SS, not \"" + value + "\"");
      saved = core.WriteTime("", info.name, *time);
      break;
    }
    case Kind::DateTime: {
      const auto moment = ParseDateTime(value);
      if (!moment) {
        return BadUse(name + " takes a date-time YYYY-MM-DD HH:MM:SS, not \"" + value + "\"");
      }
      if (!qvn::DateTimeToDos(*moment)) return BadUse(name + " takes dates from 1980 to 2107");
      saved = core.WriteDate("", info.name, *moment);
      break;
    }
    case Kind::Secret:
      if (!TFoundation::SecretFits(value)) {
        return BadUse(name + " is too long to be stored enciphered (at most 183 characters)");
      }
      saved = core.WriteSecret("", info.name, value);
      break;
    case Kind::Text:
      saved = core.WriteString("", info.name, value);
      break;
  }
  if (!saved) {
    std::fprintf(stderr, "qvnpkg: cannot save %s in the registry in %s\n", name.c_str(),
                 core.GetRegistry().Folder().c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int RunSetting(const Args& args) {
  const bool isGet = args.size() == 2 && args[0] == "get";
  const bool isSet = args.size() == 3 && args[0] == "set";
  if (!isGet && !isSet) return BadUse("usage: qvnpkg setting get NAME | setting set NAME VALUE");
  const SettingInfo* info = FindSetting(args[1]);
  if (info == nullptr) {
    return BadUse("unknown setting \"" + args[1] + "\" (known: " + KnownNames() + ")");
  }
  qvn::platform::Registry registry(qvn::platform::Registry::DefaultFolder());
  TFoundation core = TFoundation::ForUpdateService(registry);
  if (isGet) {
    std::printf("%s\n", EffectiveValue(core, *info).c_str());
    return 0;
  }
  return Store(core, *info, args[2]);
}

}  // namespace qvnpkg
