/*
 * Converts between a car's stored bytes, the text a person types and the text shown on a terminal,
 * in messages or in JSON. A name goes out through shownByte, which escapes control bytes and
 * backslashes, and comes back through parseName, which undoes the escapes and pads to the full
 * width. Numbers go out through numberText and back through parseNumber, on which
 * parseExactWholeNumber builds. The parsers return nothing on refusal, and parseName words the
 * reason as well. The functions share no state.
 */
#include "car_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "console/text/pc_characters.h"
#include "model/car_record.h"

namespace racetime {

namespace {

bool isControl(unsigned char byte) { return byte < 32 || byte == 127; }

std::string hexEscape(unsigned char byte) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  return {'\\', 'x', kDigits[byte >> 4], kDigits[byte & 15]};
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string codePoint(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

std::string_view withoutTrailingBlanks(std::string_view nameBytes) {
  const std::size_t end = nameBytes.find_last_not_of(' ');
  return nameBytes.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

// One byte of a name in its shown form.
std::string shownByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (isControl(byte)) return hexEscape(byte);
  // Doubled so that a stored backslash followed by x41 does not read back as the letter A.
  if (c == '\\') return "\\\\";
  return cp437ToUtf8(byte);
}

}  // namespace

std::string nameText(std::string_view nameBytes) {
  std::string text;
  for (const char c : withoutTrailingBlanks(nameBytes)) text += shownByte(c);
  return text;
}

std::string nameTextWithin(std::string_view nameBytes, std::size_t columns) {
  const std::string whole = nameText(nameBytes);
  // A width of 0 means no limit; testing it here also keeps columns - 1 below from wrapping round.
  if (displayColumns(whole) <= columns || columns == 0) return whole;
  std::string text;
  std::size_t used = 0;
  for (const char c : withoutTrailingBlanks(nameBytes)) {
    const std::string shown = shownByte(c);
    // One column is kept for the ellipsis, and a shown byte goes in whole or not at all: within 5
    // columns, AB, the byte 01 and CD show as AB and the ellipsis, since \x01 would take the width
    // from 2 to 6, past 4.
    if (used + displayColumns(shown) > columns - 1) break;
    text += shown;
    used += displayColumns(shown);
  }
  return text + "\xE2\x80\xA6";  // …
}

std::size_t displayColumns(std::string_view text) {
  std::size_t columns = 0;
  // Counts the bytes that start a UTF-8 character and skips the continuation bytes (10xxxxxx), at
  // one column a character: é is two bytes and one column.
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++columns;
  return columns;
}

std::string padRight(const std::string& text, std::size_t columns) {
  const std::size_t used = displayColumns(text);
  // Text already too wide is returned whole; the test keeps the unsigned subtraction from wrapping
  // round.
  return text + std::string(used < columns ? columns - used : 0, ' ');
}

std::string padLeft(const std::string& text, std::size_t columns) {
  const std::size_t used = displayColumns(text);
  return std::string(used < columns ? columns - used : 0, ' ') + text;
}

std::string nameUtf8(std::string_view nameBytes) {
  nameBytes = withoutTrailingBlanks(nameBytes);
  std::string text;
  for (const char c : nameBytes) {
    const auto byte = static_cast<unsigned char>(c);
    // Unlike in nameText, control bytes go through raw and backslashes stay single, which suits a
    // writer with escapes of its own, such as jsonString.
    if (isControl(byte))
      text += c;
    else
      text += cp437ToUtf8(byte);
  }
  return text;
}

std::optional<std::string> parseName(std::string_view typed, std::string& error) {
  std::string bytes;
  for (std::size_t pos = 0; pos < typed.size();) {
    if (typed[pos] == '\\') {
      if (pos + 1 < typed.size() && typed[pos + 1] == '\\') {
        bytes += '\\';
        pos += 2;
        continue;
      }
      // \x41 is four typed characters and one stored byte, 4 * 16 + 1 = 65. The length test comes
      // first, so that an escape cut off by the end of the text is refused and not read past.
      if (pos + 3 < typed.size() && typed[pos + 1] == 'x' && hexDigit(typed[pos + 2]) >= 0 &&
          hexDigit(typed[pos + 3]) >= 0) {
        bytes += static_cast<char>(hexDigit(typed[pos + 2]) * 16 + hexDigit(typed[pos + 3]));
        pos += 4;
        continue;
      }
      error = "a backslash must start \\\\ (a backslash) or \\xNN (the byte NN in hexadecimal)";
      return std::nullopt;
    }
    const std::size_t start = pos;
    const std::optional<char32_t> character = nextCharacter(typed, pos);
    if (!character) {
      error = "is not valid UTF-8 (byte " + hexEscape(static_cast<unsigned char>(typed[start])).substr(1) +
              " at position " + std::to_string(start + 1) + ")";
      return std::nullopt;
    }
    const std::optional<unsigned char> code = pcCodeOf(*character);
    if (!code) {
      if (*character < 32 || *character == 127) {
        error = "holds the control character " + codePoint(*character) + "; write it as " +
                hexEscape(static_cast<unsigned char>(*character));
      } else {
        std::string shown;
        appendUtf8(shown, *character);
        error = "holds " + terminalSafe(shown) + " (" + codePoint(*character) +
                "), which is not in the PC character set (code page 437)";
      }
      return std::nullopt;
    }
    bytes += static_cast<char>(*code);
  }
  // The limit counts stored bytes, not typed ones: 25 escapes of four characters each still fit.
  if (bytes.size() > static_cast<std::size_t>(kNameBytes)) {
    error = "is " + std::to_string(bytes.size()) + " bytes long; a name holds at most 25";
    return std::nullopt;
  }
  bytes.resize(kNameBytes, ' ');
  return bytes;
}

std::string terminalSafe(std::string_view text) {
  std::string safe;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    const std::optional<char32_t> character = nextCharacter(text, pos);
    // C1 controls (U+0080 to U+009F) drive some terminals as well.
    if (!character || *character < 32 || *character == 127 || (*character >= 0x80 && *character < 0xA0)) {
      // nextCharacter has moved pos on, so the bytes from start to pos are escaped one by one:
      // U+009B comes out as \xC2\x9B. Backslashes are not doubled, so the result is for showing
      // and not for reading back.
      for (std::size_t i = start; i < pos; ++i) safe += hexEscape(static_cast<unsigned char>(text[i]));
    } else {
      safe.append(text.substr(start, pos - start));
    }
  }
  return safe;
}

std::string quotedStart(std::string_view text) {
  std::size_t cut = std::min(text.size(), kShownTextBytes);
  // text[cut] is the first byte left out; while it continues a character, the cut moves back to
  // where that character starts. Half a character would otherwise show as hex escapes. Text that
  // fits whole has no such byte to look at.
  if (cut < text.size())
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
  return "\"" + terminalSafe(text.substr(0, cut)) + "\"";
}

std::string quotedText(std::string_view text) {
  if (text.size() <= kShownTextBytes) return quotedStart(text);
  return quotedStart(text) + "... (" + std::to_string(text.size()) + " bytes)";
}

std::string numberText(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Inf" : "-Inf";
  char text[32];
  const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
  // to_chars gives the shortest text that reads back as the same single and writes no closing zero
  // byte, so the end comes from result.ptr.
  return std::string(text, result.ptr);
}

std::optional<float> parseNumber(std::string_view text) {
  float value = 0;
  // from_chars skips no blanks and takes no plus sign, and the test below wants the whole text
  // used, so +5 and 5s are both refused.
  const std::from_chars_result result = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars refuses what lies past the single's range (too large, or so
  // small that it would read as 0) and accepts "nan" and "inf": refused here.
  if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::string singleRangeRefusal(std::string_view text) {
  float single = 0;
  const std::from_chars_result asSingle = std::from_chars(text.data(), text.data() + text.size(), single);
  if (text.empty() || asSingle.ec != std::errc::result_out_of_range || asSingle.ptr != text.data() + text.size())
    return {};
  // Read wider (the text is a plain decimal number, as from_chars found): a
  // magnitude above 1 lies past the top of the range, one below it past 0.
  const std::string wide(text);
  // strtold needs a zero-terminated string, hence the copy. 1e39 reads as above 1 and overflows,
  // 1e-50 as below 1 and underflows; beyond the wider type's own range the result is infinite or
  // next to 0, which falls on the same sides.
  const long double value = std::strtold(wide.c_str(), nullptr);
  const bool large = std::fabs(value) > 1;
  return large ? "overflows: it is past the largest number a single holds (3.4e38)"
               : "underflows: it is nearer 0 than the smallest number a single holds (1.4e-45) and would be 0";
}

// Works on the digits as typed because a single rounds: 16777217 would read as 16777216 and pass
// as the largest count. For 1.50e2 the digits are 150 and the scale -2; the exponent brings the
// scale to 0, dropping the last zero leaves 15 at scale 1, and whole becomes 150.
std::optional<float> parseExactWholeNumber(std::string_view text, long long least, long long most) {
  const std::optional<float> value = parseNumber(text);
  if (!value) return std::nullopt;
  // The value as written: its significant digits times a power of ten.
  const bool negative = text.starts_with('-');
  if (negative) text.remove_prefix(1);
  const std::size_t exponentAt = text.find_first_of("eE");
  const std::string_view mantissa = text.substr(0, exponentAt);
  std::string digits;
  long long scale = 0;  // digits * 10^scale
  bool afterPoint = false;
  for (const char c : mantissa) {
    if (c == '.') {
      afterPoint = true;
      continue;
    }
    // Leading zeros are left out of the digits, yet those after the point still lower the scale:
    // 0.05 is the digit 5 at scale -2.
    if (!digits.empty() || c != '0') digits += c;
    if (afterPoint) --scale;
  }
  if (exponentAt != std::string_view::npos) {
    std::string_view exponent = text.substr(exponentAt + 1);
    const bool down = exponent.starts_with('-');
    if (down || exponent.starts_with('+')) exponent.remove_prefix(1);
    long long power = 0;  // held where it cannot overflow; the single's range check has been passed
    for (const char c : exponent) power = std::min(power * 10 + (c - '0'), 1'000'000LL);
    scale += down ? -power : power;
  }
  while (!digits.empty() && digits.back() == '0') {
    digits.pop_back();
    ++scale;
  }
  long long whole = 0;
  if (!digits.empty()) {
    // With trailing zeros gone, a negative scale means a fraction remains, as in 0.5. At most 18
    // digits in all keep whole inside a long long.
    if (scale < 0 || static_cast<long long>(digits.size()) + scale > 18) return std::nullopt;
    for (const char c : digits) whole = whole * 10 + (c - '0');
    for (long long i = 0; i < scale; ++i) whole *= 10;
  }
  if (negative) whole = -whole;
  if (whole < least || whole > most) return std::nullopt;
  return whole == 0 ? *value : static_cast<float>(whole);  // 0 keeps its sign as typed
}

std::optional<long long> parseWholeNumber(std::string_view text, long long least, long long most) {
  long long value = 0;
  // from_chars would take a minus sign, so the first character must be a digit, which refuses -0
  // as well as -5. Leading zeros pass: 007 is 7.
  if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
  const std::from_chars_result result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size() || value < least || value > most)
    return std::nullopt;
  return value;
}

std::string jsonString(std::string_view utf8) {
  std::string out = "\"";
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (isControl(byte)) {
      char text[8];
      std::snprintf(text, sizeof text, "\\u%04x", byte);
      out += text;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace racetime
