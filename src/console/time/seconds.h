#pragma once
// Seconds the user gives (a key script's {at S}, --max-seconds, the pace of
// --pass-rate) as nanoseconds of the program's clock. Every such value goes
// through this one check, so none can overflow the clock's 64 bits.

#include <optional>
#include <string>
#include <string_view>

#include "console/time/nanos.h"

namespace racetime {

// The longest time a value may name: ten years of (virtual) time. The clock
// itself would hold about 292 years.
constexpr double kMaxSeconds = 10 * 365.25 * kSecondsPerDay;  // 315,576,000 s

// `seconds` rounded to the nearest nanosecond; nothing for NaN, an infinity,
// a negative value or one beyond kMaxSeconds.
std::optional<Nanos> checkedNanos(double seconds);

// The same for a text that must be one number and nothing else ("4.5",
// "1e3"); nothing for an empty text or one with anything after the number.
std::optional<Nanos> nanosFromText(const std::string& seconds);

// The longest time, for messages: "315576000 seconds (ten years)".
std::string longestTimeText();

// A time of day given as HH:MM:SS ("09:30:00", "9:30:0"; hours 0 to 23) as
// nanoseconds since midnight; nothing for any other text.
std::optional<Nanos> timeOfDayFromText(std::string_view text);

}  // namespace racetime
