#include "console/time/seconds.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace racetime {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The power of ten of the first significant digit, plus one: 1 for "3.5",
// 0 for "0.35", -1 for "0.035", exponent included. Only its sign is used: it
// tells a number too small for a double from one too large. `text` is one
// that decimalNumber takes.
long long magnitudeOf(std::string_view text) {
  const std::size_t exponentAt = text.find_first_of("eE");
  const std::string_view mantissa = text.substr(0, exponentAt);
  const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
  const std::size_t first = mantissa.find_first_of("123456789");
  if (first == std::string_view::npos) return 0;
  long long magnitude = first < point ? static_cast<long long>(point - first) : -static_cast<long long>(first - point - 1);
  if (exponentAt != std::string_view::npos) {
    std::string_view exponent = text.substr(exponentAt + 1);
    const bool negative = exponent.front() == '-';
    if (exponent.front() == '-' || exponent.front() == '+') exponent.remove_prefix(1);
    long long value = 0;  // held where it cannot overflow
    for (const char c : exponent) value = std::min(value * 10 + (c - '0'), 1'000'000'000LL);
    magnitude += negative ? -value : value;
  }
  return magnitude;
}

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
  double value = 0;
  const std::from_chars_result result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec == std::errc::result_out_of_range)
    return magnitudeOf(text) < 0 ? 0.0 : HUGE_VAL;
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
  return value;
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
