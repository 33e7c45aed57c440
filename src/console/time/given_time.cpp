#include "console/time/given_time.h"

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

std::string longestTimeText() {
  return std::to_string(static_cast<long long>(kMaxSeconds)) + " seconds (ten years)";
}

}  // namespace racetime
