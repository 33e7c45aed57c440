#pragma once
// Names and numbers of the car file as the editor shows and takes them.
//
// A name is 25 bytes of the PC character set (code page 437). Shown, each
// byte is its Unicode character in UTF-8, except the control bytes (0 to 31
// and 127), which are written \xNN so that a name never drives the terminal,
// and the backslash, written \\. Typed, a name is UTF-8 in the same form:
// every character must be in the PC character set, \xNN gives any byte, and
// the name is padded with blanks to 25 bytes.

#include <optional>
#include <string>
#include <string_view>

namespace racetime {

// The name's bytes in the shown form, trailing blanks left off.
std::string nameText(std::string_view nameBytes);

// The shown name cut to at most `columns` columns when it is wider (a name
// with control bytes or backslashes can be): whole characters and escapes
// only, the last column then "…".
std::string nameTextWithin(std::string_view nameBytes, std::size_t columns);

// The name's bytes in UTF-8 with the control bytes as the control characters
// of the same numbers, trailing blanks left off: for JSON, which escapes them.
std::string nameUtf8(std::string_view nameBytes);

// The 25 name bytes of a typed name, or nothing with `error` saying why (a
// character outside the PC character set, a bad escape, more than 25 bytes,
// malformed UTF-8).
std::optional<std::string> parseName(std::string_view typed, std::string& error);

// Any text safe to print on a terminal: valid UTF-8 characters other than
// controls as they are; control characters and malformed bytes as \xNN.
std::string terminalSafe(std::string_view text);

// A text from a file or the command line as a message shows it: in quotes,
// terminal-safe, and when longer than kShownTextBytes only its start, with
// its length: "AAAAAAAA"... (50000000 bytes).
constexpr std::size_t kShownTextBytes = 40;
std::string quotedText(std::string_view text);

// The start of the text, at most kShownTextBytes of it, in quotes and
// terminal-safe: "AAAAAAAA".
std::string quotedStart(std::string_view text);

// The shortest text that reads back as exactly this single ("5.8", "0.1",
// "1e+20", "-0"); NaN and the infinities as "NaN", "Inf" and "-Inf".
std::string numberText(float value);

// A number written in full with nothing after it, as a single: no NaN, no
// infinity, nothing past the single's range, no blanks, no trailing text.
std::optional<float> parseNumber(std::string_view text);

// Why parseNumber refuses a text that is a number, only not one a single
// holds: "overflows" past the single's range, "underflows" so close to 0
// that it would be 0; empty for any other text.
std::string singleRangeRefusal(std::string_view text);

// A number as parseNumber takes it ("12", "1e+07", "3.0", "-0") whose exact
// value, as written, is a whole number from `least` to `most` (at most
// 2^24, which a single holds exactly): "16777217", "0.9999999999" and
// "2.5" are refused, never rounded to a neighbour that would pass.
std::optional<float> parseExactWholeNumber(std::string_view text, long long least, long long most);

// A whole number from `least` to `most`, digits only (no sign, no point).
std::optional<long long> parseWholeNumber(std::string_view text, long long least, long long most);

// Display columns of UTF-8 text: one a character (the PC characters are each
// one column wide).
std::size_t displayColumns(std::string_view text);

// The text padded with blanks to `columns` columns, on the right or the left;
// a wider text stays as it is.
std::string padRight(const std::string& text, std::size_t columns);
std::string padLeft(const std::string& text, std::size_t columns);

// The text as a JSON string, quotes included; control characters escaped.
std::string jsonString(std::string_view utf8);

}  // namespace racetime
