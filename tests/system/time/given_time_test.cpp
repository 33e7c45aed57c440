// Seconds, rates and times of day as a user types them: decimal, checked
// against the longest time the clock is given.

#include "system/time/given_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace racetime {
namespace {

// The whole text has to be a number: a valid start such as the 1.5 in "1.5.2" is not taken. A sign
// is accepted in the exponent only, so "1e+2" is 100 but "+1" is refused.
TEST(Seconds, DecimalNumbersAreTakenAsWrittenAndNothingElse) {
  struct Case {
    const char* text;
    // Empty when the text is refused, which keeps a refusal apart from the valid number 0.
    std::optional<double> value;
  };
  // clang-format off
  const Case cases[] = {
      {"4", 4},          {"4.5", 4.5},      {".5", 0.5},       {"5.", 5},          {"2.5e3", 2500},
      {"1E-2", 0.01},    {"1e+2", 100},     {"007", 7},        {"0", 0},           {"", {}},
      {".", {}},         {"e5", {}},        {"5e", {}},        {"5e+", {}},        {"0x10", {}},
      {"0x1p-2", {}},    {" 1", {}},        {"1 ", {}},        {"\t1", {}},        {"+1", {}},
      {"-1", {}},        {"1,5", {}},       {"inf", {}},       {"nan", {}},        {"infinity", {}},
      {"1.5.2", {}},     {"1e5.5", {}},     {"1_000", {}},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(decimalNumber(c.text), c.value) << "\"" << c.text << "\"";
  // Too large a number is still well formed and comes back as infinity; nanosFromText is what
  // refuses it, as tested below.
  EXPECT_EQ(decimalNumber("1e400"), HUGE_VAL) << "past a double's range";
  const std::optional<double> tiny = decimalNumber("1e-400");
  // Stops the test here if there is no value, since the next line dereferences it.
  ASSERT_TRUE(tiny);
  EXPECT_EQ(*tiny, 0.0);
}

TEST(Seconds, TextsBecomeNanosecondsUpToTenYears) {
  EXPECT_EQ(nanosFromText("1.5"), 1'500'000'000);
  // The limit itself is accepted: 3652.5 days of 86400 seconds are 315576000 seconds. Half a
  // second more is refused below.
  EXPECT_EQ(nanosFromText("315576000"), 315'576'000LL * kNanosPerSecond);
  EXPECT_EQ(nanosFromText("1e-400"), 0);
  EXPECT_EQ(nanosFromText("315576000.5"), std::nullopt);
  EXPECT_EQ(nanosFromText("1e400"), std::nullopt);
  EXPECT_EQ(nanosFromText("0x10"), std::nullopt);
  EXPECT_EQ(nanosFromText(" 16"), std::nullopt);
}

// Three fields are required, with hours up to 23 and minutes and seconds up to 59. Leading zeros
// are optional: "9:5:7" is 32400 + 300 + 7 = 32707 seconds.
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

}  // namespace
}  // namespace racetime
