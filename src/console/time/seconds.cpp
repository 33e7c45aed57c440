/*
 * Turns text for a duration or a time of day into whole nanoseconds, or nothing when the text is
 * refused. Durations pass through one range check, while times of day have each part checked
 * against its own limit.
 */
#include "console/time/seconds.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace racetime {

std::optional<Nanos> checkedNanos(double seconds) {
  // NaN compares false with everything, so the two range tests alone would let it through.
  if (!std::isfinite(seconds) || seconds < 0 || seconds > kMaxSeconds) return std::nullopt;
  return static_cast<Nanos>(std::llround(seconds * static_cast<double>(kNanosPerSecond)));
}

std::optional<Nanos> nanosFromText(const std::string& seconds) {
  if (seconds.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(seconds.c_str(), &end);
  if (end == seconds.c_str() || *end != '\0') return std::nullopt;
  return checkedNanos(value);
}

std::string longestTimeText() {
  return std::to_string(static_cast<long long>(kMaxSeconds)) + " seconds (ten years)";
}

namespace {

// Digits only, no sign and no blank, at most `most`.
bool wholeNumberUpTo(std::string_view text, int most, int& value) {
  const char* end = text.data() + text.size();
  const auto [stop, failure] = std::from_chars(text.data(), end, value);
  // from_chars accepts a minus sign, so "-0" would pass as 0 without the test of the first
  // character.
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
  // "9:30:0" gives (9 * 60 + 30) * 60 + 0 = 34200 seconds before scaling.
  return ((h * 60LL + m) * 60 + s) * kNanosPerSecond;
}

}  // namespace racetime
