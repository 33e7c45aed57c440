// The race's two readout lines through their templates read when compiling,
// against the same templates through setTemplate and formatNumber: the same
// pieces for every single around each half of the last decimal and each
// whole number of the field, for a dense sweep of the whole of each field,
// and for the values that overflow or are no number at all. (The race's
// readouts test the clocks a race shows.)

#include "console/text/plain_template.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "console/text/template.h"

namespace racetime {
namespace {

constexpr auto kClock = plainTemplate<1>("Clock ####.##");
constexpr auto kSpeeds = plainTemplate<2>("Approaching ### Mph ### Mph");

// Every value through field `index` both ways: the template's piece is the
// one formatNumber gives once the values before it went through the same
// template. Names the first few that differ.
template <std::size_t Fields>
void expectSamePieces(const PlainTemplate<Fields>& plain, std::size_t index, const std::vector<float>& values) {
  Template format;
  std::size_t differing = 0;
  std::ostringstream first;
  for (const float value : values) {
    setTemplate(format, plain.text);
    for (std::size_t before = 0; before < index; ++before) formatNumber(format, 0.0);
    const std::string expected = formatNumber(format, value);
    const std::string got(formatPlain(plain, index, value).view());
    if (got == expected) continue;
    if (++differing <= 5)
      first << "\n  " << std::hexfloat << value << std::defaultfloat << " (" << value << "): [" << got
            << "] instead of [" << expected << "]";
  }
  EXPECT_EQ(differing, 0u) << "[" << plain.text << "] field " << index + 1 << " of " << values.size()
                           << " values:" << first.str();
}

// The singles next to `value`, `around` each side, and itself.
void addAround(std::vector<float>& values, float value, int around) {
  float below = value;
  float above = value;
  values.push_back(value);
  for (int step = 0; step < around; ++step) {
    below = std::nextafter(below, -std::numeric_limits<float>::infinity());
    above = std::nextafter(above, std::numeric_limits<float>::infinity());
    values.push_back(below);
    values.push_back(above);
  }
}

// Every `stride`-th single from `from` up to `to`, by their bit patterns:
// as dense near 0 as far from it.
void addSweep(std::vector<float>& values, float from, float to, std::uint32_t stride) {
  for (std::uint32_t bits = std::bit_cast<std::uint32_t>(from); bits <= std::bit_cast<std::uint32_t>(to);
       bits += stride)
    values.push_back(std::bit_cast<float>(bits));
}

// Around the edges of any field: no number, infinities, zeros of both
// signs, negatives, the smallest and largest singles.
std::vector<float> edgeValues() {
  constexpr float inf = std::numeric_limits<float>::infinity();
  std::vector<float> values = {std::numeric_limits<float>::quiet_NaN(),
                               -std::numeric_limits<float>::quiet_NaN(),
                               inf,
                               -inf,
                               0.0f,
                               -0.0f,
                               std::numeric_limits<float>::denorm_min(),
                               -std::numeric_limits<float>::denorm_min(),
                               std::numeric_limits<float>::min(),
                               std::numeric_limits<float>::max(),
                               std::numeric_limits<float>::lowest(),
                               -0.004f,
                               -0.005f,
                               -0.5f,
                               -1.0f,
                               -12.5f,
                               -999.0f};
  for (float power = 1; power < 1e12f; power *= 10) addAround(values, power, 3);
  return values;
}

TEST(PlainTemplate, ReadsItsFieldsWhenCompiling) {
  static_assert(kClock.fields[0].start == 6 && kClock.fields[0].end == 13);
  static_assert(kClock.fields[0].integerPositions == 4 && kClock.fields[0].decimals == 2 && kClock.fields[0].hasPoint);
  static_assert(kSpeeds.fields[0].start == 12 && kSpeeds.fields[0].end == 15);
  static_assert(kSpeeds.fields[1].start == 20 && kSpeeds.fields[1].end == 23);
  static_assert(kSpeeds.fields[1].integerPositions == 3 && kSpeeds.fields[1].decimals == 0 &&
                !kSpeeds.fields[1].hasPoint);
  constexpr auto pointFirst = plainTemplate<2>("a .## b ##. c");
  static_assert(pointFirst.fields[0].integerPositions == 0 && pointFirst.fields[0].decimals == 2);
  static_assert(pointFirst.fields[1].integerPositions == 2 && pointFirst.fields[1].hasPoint &&
                pointFirst.fields[1].decimals == 0);
}

TEST(PlainTemplate, GivesThePiecesOfTheTemplate) {
  EXPECT_EQ(formatPlain(kClock, 0, 12.5f).view(), "Clock   12.50");
  EXPECT_EQ(formatPlain(kClock, 0, 0.0f).view(), "Clock    0.00");
  EXPECT_EQ(formatPlain(kClock, 0, 0.125f).view(), "Clock    0.13") << "a half rounds up";
  EXPECT_EQ(formatPlain(kClock, 0, 9999.99f).view(), "Clock 9999.99");
  EXPECT_EQ(formatPlain(kClock, 0, 10000.0f).view(), "Clock %10000 ") << "the overflow marker";
  EXPECT_EQ(formatPlain(kClock, 0, -1.5f).view(), "Clock   -1.50") << "through formatNumber";
  EXPECT_EQ(formatPlain(kSpeeds, 0, 30.0f).view(), "Approaching  30 Mph ");
  EXPECT_EQ(formatPlain(kSpeeds, 1, 100.0f).view(), "100 Mph");
  EXPECT_EQ(formatPlain(kSpeeds, 1, 1000.0f).view(), "%1000  Mph");
  constexpr auto pointFirst = plainTemplate<2>("a .## b ##. c");
  EXPECT_EQ(formatPlain(pointFirst, 0, 0.5f).view(), "a .50 b ");
  EXPECT_EQ(formatPlain(pointFirst, 1, 7.5f).view(), " 8. c");
}

// The halves of the last decimal from 0.005 to 9999.995 with the singles
// around them (every one up to 100, every 29th above), whole hundredths
// likewise, and every 8,009th single up to twice the field's end.
TEST(PlainTemplate, ClockLineIsTheTemplatesOverTheWholeField) {
  std::vector<float> values = edgeValues();
  for (int k = 0; k < 1'000'000; k += k < 10'000 ? 1 : 29) {
    addAround(values, static_cast<float>((2.0 * k + 1) / 200), k < 10'000 ? 2 : 1);
    addAround(values, static_cast<float>(k / 100.0), k < 10'000 ? 2 : 1);
  }
  addSweep(values, 0, 20000, 8009);
  expectSamePieces(kClock, 0, values);
}

// Each whole number to 1,000 and each half between, with the singles around
// them, and every 20,011th single up to twice the field's end, through both
// fields.
TEST(PlainTemplate, SpeedsLineIsTheTemplatesOverTheWholeField) {
  std::vector<float> values = edgeValues();
  for (int k = 0; k <= 1000; ++k) {
    addAround(values, static_cast<float>(k), 2);
    addAround(values, k + 0.5f, 2);
  }
  addSweep(values, 0, 2000, 20011);
  expectSamePieces(kSpeeds, 0, values);
  expectSamePieces(kSpeeds, 1, values);
}

}  // namespace
}  // namespace racetime
