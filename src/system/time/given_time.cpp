#include "system/time/given_time.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace racetime {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<double> decimalNumber(std::string_view text) {
  std::size_t i = 0;
  std::size_t digits = 0;
  for (; i < text.size() && isDigit(text[i]); ++i) ++digits;
  if (i < text.size() && text[i] == '.')
    for (++i; i < text.size() && isDigit(text[i]); ++i) ++digits;
  if (digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponentDigits = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) ++exponentDigits;
    if (exponentDigits == 0) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  // The text is plain decimal now, which strtod reads the same in the C
  // locale the program runs in (it never sets another), past a double's
  // range as an infinity and below it as 0 or next to it.
  const std::string terminated(text);
  return std::strtod(terminated.c_str(), nullptr);
}

std::optional<Nanos> checkedNanos(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0 || seconds > kMaxSeconds) return std::nullopt;
  return static_cast<Nanos>(std::llround(seconds * static_cast<double>(kNanosPerSecond)));
}

std::optional<Nanos> nanosFromText(std::string_view seconds) {
  const std::optional<double> value = decimalNumber(seconds);
  if (!value) return std::nullopt;
  return checkedNanos(*value);
}

std::string longestTimeText() { return std::to_string(static_cast<long long>(kMaxSeconds)) + " seconds (ten years)"; }

namespace {

// Digits only, no sign and no blank, at most `most`.
bool wholeNumberUpTo(std::string_view text, int most, int& value) {
  const char* end = text.data() + text.size();
  const auto [stop, failure] = std::from_chars(text.data(), end, value);
  return failure == std::errc() && stop == end && !text.empty() && text[0] != '-' && value <= most;
}

}  // namespace

std::optional<Nanos> timeOfDayFromText(std::string_view text) {
  const std::size_t first = text.find(':');
  if (first == std::string_view::npos) return std::nullopt;
  const std::size_t second = text.find(':', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  int h = 0, m = 0, s = 0;
  if (!wholeNumberUpTo(text.substr(0, first), 23, h) ||
      !wholeNumberUpTo(text.substr(first + 1, second - first - 1), 59, m) ||
      !wholeNumberUpTo(text.substr(second + 1), 59, s))
    return std::nullopt;
  return ((h * 60LL + m) * 60 + s) * kNanosPerSecond;
}

}  // namespace racetime
