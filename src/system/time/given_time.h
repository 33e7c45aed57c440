#pragma once
// Times the user gives, checked: seconds (a key script's {at S},
// --max-seconds, the pace of --pass-rate) as nanoseconds of the program's
// clock. Every such value goes through this one check, so none can overflow
// the clock's 64 bits.

#include <optional>
#include <string>
#include <string_view>

#include "system/time/nanos.h"

namespace racetime {

// The longest time a value may name: ten years of (virtual) time. The clock
// itself would hold about 292 years.
constexpr double kMaxSeconds = 10 * 365.25 * kSecondsPerDay;  // 315,576,000 s

// `seconds` rounded to the nearest nanosecond; nothing for NaN, an infinity,
// a negative value or one beyond kMaxSeconds.
std::optional<Nanos> checkedNanos(double seconds);

// A number as a user writes one in decimal: digits with an optional point
// ("4", "4.5", ".5", "5."), then an optional exponent ("1e3", "2.5E-2"), and
// nothing else: no sign, no blank, no hexadecimal, no "inf" or "nan". A value
// beyond a double's range reads as an infinity, one too small for it as 0
// or next to it.
std::optional<double> decimalNumber(std::string_view text);

// The same as checkedNanos for a text that decimalNumber takes; nothing for
// any other text.
std::optional<Nanos> nanosFromText(std::string_view seconds);

// The longest time, for messages: "315576000 seconds (ten years)".
std::string longestTimeText();

// A time of day given as HH:MM:SS ("09:30:00", "9:30:0"; hours 0 to 23) as
// nanoseconds since midnight; nothing for any other text.
std::optional<Nanos> timeOfDayFromText(std::string_view text);

}  // namespace racetime
