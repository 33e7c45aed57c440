/*
 * Checks that the length of a clock tick is divided by the typed rate, and that rates outside 0.01
 * to 100000 and malformed texts give no interval.
 */
#include "system/time/pass_interval.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace racetime {
namespace {

TEST(PassInterval, ARateOfPassesATickGivesTheIntervalToTheNearestNanosecond) {
  const struct {
    std::string text;
    std::optional<Nanos> interval;
  } cases[] = {
      {"1", 54'925'493},       {"2", 27'462'747},    {"0.5", 109'850'986},     {"1e3", 54'925},
      {"0.01", 5'492'549'322}, {"100000", 549},      {"0.0099", std::nullopt}, {"100001", std::nullopt},
      {"", std::nullopt},      {"2x", std::nullopt}, {" 2", std::nullopt},     {"nan", std::nullopt},
      {"inf", std::nullopt},   {"-1", std::nullopt},
  };
  // The rate 0.01 shows that the tick's fraction is kept until after the division: 54925493 times
  // 100 would end in 300, not 322.
  for (const auto& c : cases) EXPECT_EQ(passIntervalFromText(c.text), c.interval) << '"' << c.text << '"';
}

}  // namespace
}  // namespace racetime
