#include "platform/Locale.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace qvn::platform {
namespace {

const char* const kGermanDate = "dd.MM.yyyy";
const char* const kGermanTime = "HH:mm";

// The locale name the environment selects for one category.
std::string CategoryName(const char* categoryVariable) {
  for (const char* var : {"LC_ALL", categoryVariable, "LANG"}) {
    const char* value = std::getenv(var);
    if (value && *value) return value;
  }
  return {};
}

// The C locale says nothing about the user's wishes.
bool SaysNothing(const std::string& name) {
  return name.empty() || name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

struct LocaleDeleter {
  void operator()(locale_t loc) const { ::freelocale(loc); }
};
using LocaleHandle = std::unique_ptr<std::remove_pointer_t<locale_t>, LocaleDeleter>;

LocaleHandle OpenLocale(int mask, const std::string& name) {
  if (SaysNothing(name)) return LocaleHandle();
  return LocaleHandle(::newlocale(mask, name.c_str(), static_cast<locale_t>(nullptr)));
}

bool IsAscii(const std::string& text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// An item of the locale as UTF-8; nullopt when its code set is not UTF-8 and
// the item is not plain ASCII.
std::optional<std::string> Item(locale_t loc, nl_item item) {
  const char* raw = ::nl_langinfo_l(item, loc);
  std::string text = raw ? raw : "";
  if (IsAscii(text)) return text;
  const char* codeset = ::nl_langinfo_l(CODESET, loc);
  if (codeset && std::string(codeset) == "UTF-8") return text;
  return std::nullopt;
}

struct Token {
  bool field;
  std::string text;
};

void AddLiteral(std::vector<Token>& tokens, char c) {
  if (!tokens.empty() && !tokens.back().field) {
    tokens.back().text += c;
  } else {
    tokens.push_back({false, std::string(1, c)});
  }
}

bool AddConversion(std::vector<Token>& tokens, char conv, bool noPad);

bool AddFormat(std::vector<Token>& tokens, std::string_view format) {
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      AddLiteral(tokens, format[i]);
      continue;
    }
    bool noPad = false;
    while (++i < format.size() && std::string_view("-_0^#EO").find(format[i]) != std::string_view::npos) {
      if (format[i] == '-') noPad = true;
    }
    if (i >= format.size() || !AddConversion(tokens, format[i], noPad)) return false;
  }
  return true;
}

bool AddConversion(std::vector<Token>& tokens, char conv, bool noPad) {
  auto field = [&](const char* padded, const char* plain) {
    tokens.push_back({true, noPad ? plain : padded});
    return true;
  };
  switch (conv) {
    case 'd': return field("dd", "d");
    case 'e': return field("d", "d");
    case 'm': return field("MM", "M");
    case 'Y': return field("yyyy", "yyyy");
    case 'y': return field("yy", "yy");
    case 'H': return field("HH", "H");
    case 'k': return field("H", "H");
    case 'I': return field("hh", "h");
    case 'l': return field("h", "h");
    case 'M': return field("mm", "m");
    case 'S': return field("ss", "s");
    case 'p': return field("AP", "AP");
    case 'P': return field("ap", "ap");
    case 'D': return AddFormat(tokens, "%m/%d/%y");
    case 'F': return AddFormat(tokens, "%Y-%m-%d");
    case 'T': return AddFormat(tokens, "%H:%M:%S");
    case 'R': return AddFormat(tokens, "%H:%M");
    case 'r': return AddFormat(tokens, "%I:%M:%S %p");
    case '%': AddLiteral(tokens, '%'); return true;
    default: return false;
  }
}

bool IsPatternLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '\''; }

std::string TwoDigits(int v) {
  std::string s = std::to_string(v);
  return s.size() < 2 ? "0" + s : s;
}

std::string Padded(int v, std::size_t width) {
  std::string s = std::to_string(v);
  return s.size() < width ? std::string(width - s.size(), '0') + s : s;
}

}  // namespace

Locale::Locale(std::string shortDateFormat, std::string shortTimeFormat, std::string thousandSeparator,
               std::string decimalSeparator)
    : shortDate_(std::move(shortDateFormat)),
      shortTime_(std::move(shortTimeFormat)),
      thousands_(std::move(thousandSeparator)),
      decimal_(std::move(decimalSeparator)) {}

Locale Locale::German() { return Locale(kGermanDate, kGermanTime, ".", ","); }

Locale Locale::FromEnvironment() {
  Locale result = German();
  if (LocaleHandle numeric = OpenLocale(LC_NUMERIC_MASK, CategoryName("LC_NUMERIC"))) {
    const auto thousands = Item(numeric.get(), THOUSEP);
    const auto decimal = Item(numeric.get(), RADIXCHAR);
    if (thousands && decimal && !decimal->empty() && *thousands != *decimal) {
      result.thousands_ = *thousands;
      result.decimal_ = *decimal;
    }
  }
  if (LocaleHandle time = OpenLocale(LC_TIME_MASK, CategoryName("LC_TIME"))) {
    const auto dateFormat = Item(time.get(), D_FMT);
    const auto timeFormat = Item(time.get(), T_FMT);
    const auto date = dateFormat ? PatternFromStrftime(*dateFormat) : std::nullopt;
    const auto clock = timeFormat ? PatternFromStrftime(*timeFormat, true) : std::nullopt;
    if (date && !date->empty()) result.shortDate_ = *date;
    if (clock && !clock->empty()) result.shortTime_ = *clock;
  }
  return result;
}

const Locale& UserLocale() {
  static const Locale locale = Locale::FromEnvironment();
  return locale;
}

std::optional<std::string> PatternFromStrftime(std::string_view format, bool dropSeconds) {
  std::vector<Token> tokens;
  if (!AddFormat(tokens, format)) return std::nullopt;
  if (dropSeconds) {
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      if (!tokens[i].field || tokens[i].text[0] != 's') continue;
      const bool separatorBefore = i > 0 && !tokens[i - 1].field && tokens[i - 1].text.size() == 1;
      tokens.erase(tokens.begin() + static_cast<long>(i));
      if (separatorBefore) tokens.erase(tokens.begin() + static_cast<long>(i - 1));
      break;
    }
  }
  std::string pattern;
  for (const Token& t : tokens) {
    if (t.field) {
      pattern += t.text;
      continue;
    }
    for (const char c : t.text) {
      if (c == '\'') {
        pattern += "''";
      } else if (IsPatternLetter(c)) {
        pattern += '\'';
        pattern += c;
        pattern += '\'';
      } else {
        pattern += c;
      }
    }
  }
  return pattern;
}

std::string FormatDateTime(std::string_view pattern, TDateTime value) {
  const DateParts p = DecodeDateTime(value);
  std::string out;
  for (std::size_t i = 0; i < pattern.size();) {
    const char c = pattern[i];
    if (c == '\'') {
      const auto close = pattern.find('\'', i + 1);
      if (close == i + 1) {
        out += '\'';  // '' is one quote
      } else {
        out += pattern.substr(i + 1, close == std::string_view::npos ? close : close - i - 1);
      }
      i = close == std::string_view::npos ? pattern.size() : close + 1;
      continue;
    }
    if ((c == 'A' || c == 'a') && i + 1 < pattern.size() && pattern[i + 1] == (c == 'A' ? 'P' : 'p')) {
      const bool pm = p.hour >= 12;
      out += c == 'A' ? (pm ? "PM" : "AM") : (pm ? "pm" : "am");
      i += 2;
      continue;
    }
    std::size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == c) ++run;
    const int hour12 = p.hour % 12 == 0 ? 12 : p.hour % 12;
    switch (c) {
      case 'd': out += run >= 2 ? TwoDigits(p.day) : std::to_string(p.day); break;
      case 'M': out += run >= 2 ? TwoDigits(p.month) : std::to_string(p.month); break;
      case 'y': out += run <= 2 ? TwoDigits(p.year % 100) : Padded(p.year, 4); break;
      case 'H': out += run >= 2 ? TwoDigits(p.hour) : std::to_string(p.hour); break;
      case 'h': out += run >= 2 ? TwoDigits(hour12) : std::to_string(hour12); break;
      case 'm': out += run >= 2 ? TwoDigits(p.minute) : std::to_string(p.minute); break;
      case 's': out += run >= 2 ? TwoDigits(p.second) : std::to_string(p.second); break;
      default: out.append(run, c); break;
    }
    i += run;
  }
  return out;
}

}  // namespace qvn::platform
