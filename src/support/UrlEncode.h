#pragma once
// Percent-encoding for the addresses this system builds by concatenation.
#include <string>
#include <string_view>

namespace qvn {

// Encodes a value for a query string ("ok.php?v=" + EncodeQueryValue(x)):
// space, "&", "#", "%", "+", "=", "?", quotes, brackets, control and non-ASCII
// bytes (UTF-8) become %XX; letters, digits and "-._~@:/!$'()*,;" stay, so
// ordinary identifiers and mail addresses go out unchanged.
std::string EncodeQueryValue(std::string_view value);

// Makes a URL safe for the request line: every byte that may not stand raw in
// an address (control characters, space, quotes, "<>\\^`{|}", non-ASCII) is
// percent-encoded; everything else, "%XX" escapes included, is kept.
std::string NormalizeUrl(std::string_view url);

// Decodes %XX escapes (and nothing else); a malformed escape stays as it is.
std::string DecodePercent(std::string_view text);

}  // namespace qvn
