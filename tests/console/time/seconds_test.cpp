// Times the user gives: seconds and times of day.

#include "console/time/seconds.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace racetime {
namespace {

// Exactly three fields of digits are needed, and the result counts from midnight: 23:59:59 is
// 86399 s. A blank in front, an empty field or a fourth one makes the whole text invalid.
TEST(Seconds, ATimeOfDayIsHoursMinutesAndSeconds) {
  const struct {
    std::string text;
    std::optional<Nanos> timeOfDay;
  } cases[] = {
      {"12:00:00", 43'200 * kNanosPerSecond},
      {"00:00:00", 0},
      {"23:59:59", 86'399 * kNanosPerSecond},
      {"9:5:7", (9 * 3600 + 5 * 60 + 7) * kNanosPerSecond},
      {"24:00:00", std::nullopt},
      {"12:60:00", std::nullopt},
      {"12:00:60", std::nullopt},
      {"12:00", std::nullopt},
      {"12:00:00:00", std::nullopt},
      {"-1:00:00", std::nullopt},
      {"12:00:0x", std::nullopt},
      {"", std::nullopt},
      {" 12:00:00", std::nullopt},
      {"12::00", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(timeOfDayFromText(c.text), c.timeOfDay) << '"' << c.text << '"';
}

// Text left over after the number, as in 4.5s, refuses the whole of it; the leading part is not
// used.
TEST(Seconds, NanosFromTextTakesOneNumberOfSecondsWithinTheLongestTime) {
  EXPECT_EQ(nanosFromText("4.5"), 4'500'000'000);
  EXPECT_EQ(nanosFromText("1e3"), 1'000 * kNanosPerSecond);
  EXPECT_EQ(nanosFromText("4.5s"), std::nullopt);
  EXPECT_EQ(nanosFromText("-1"), std::nullopt);
  // Built from the constant, so the case stays beyond the limit if the limit is changed.
  EXPECT_EQ(nanosFromText(std::to_string(kMaxSeconds * 2)), std::nullopt);
}

}  // namespace
}  // namespace racetime
