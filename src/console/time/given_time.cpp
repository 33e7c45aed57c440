#include "console/time/given_time.h"

#include <cmath>
#include <cstdlib>

namespace racetime {

std::optional<Nanos> checkedNanos(double seconds) {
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

}  // namespace racetime
