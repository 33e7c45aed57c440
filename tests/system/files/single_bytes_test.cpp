/*
 * Checks the conversion between numbers and the four bytes of a single, least significant byte
 * first, in both directions. Expected values are written as 32-bit patterns, which the helper
 * below turns into byte strings. Each direction is first tested alone, with its error number for
 * input it can't convert, and then the two are chained.
 */
#include "system/files/single_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "support/test_folder.h"
#include "system/runtime_error.h"

namespace racetime {
namespace {

// Shifts out the lowest byte first, whatever the host's byte order: 0x3DCCCCCD gives CD CC CC 3D.
std::string bytes(std::uint32_t bits) {
  std::string out;
  for (int i = 0; i < 4; ++i) out += static_cast<char>((bits >> (8 * i)) & 0xFF);
  return out;
}

TEST(SingleToBytes, RoundsToTheNearestSingleLeastSignificantByteFirst) {
  struct Case {
    double number;
    std::uint32_t bits;
  };
  const Case cases[] = {
      {3.0, 0x40400000},
      {5.0, 0x40A00000},
      {-2.0, 0xC0000000},
      {0.0, 0x00000000},
      {-0.0, 0x80000000},
      {0.1, 0x3DCCCCCD},
      {1234.56, 0x449A51EC},          // 1234.56005859375
      {1 + 0x1p-24, 0x3F800000},      // halfway: to the even neighbour, down
      {1 + 3 * 0x1p-24, 0x3F800002},  // halfway: to the even neighbour, up
      {3.4028234663852886e38, 0x7F7FFFFF},
      {0x1.fffffefffffffp+127, 0x7F7FFFFF},  // just below halfway to 2^128
      {1.4e-45, 0x00000001},
      {1e-46, 0x00000000},
      {std::numeric_limits<double>::infinity(), 0x7F800000},
      {-std::numeric_limits<double>::infinity(), 0xFF800000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    // Comparing bytes tells -0.0 from 0.0, which are equal as numbers.
    EXPECT_EQ(singleToBytes(c.number), bytes(c.bits));
  }
}

TEST(SingleToBytes, NumberPastTheSingleRangeIsError6) {
  // The first number lies exactly halfway between the largest single and 2^128, so rounding to
  // even would leave the range. Infinities are no error: the test above converts them.
  for (const double number : {0x1.ffffffp+127, 3.5e38, -3.5e38, 1e39, -1e300}) {
    SCOPED_TRACE(number);
    EXPECT_EQ(errorNumberOf([&] { singleToBytes(number); }), error::overflow);
  }
}

TEST(BytesToSingle, ReadsTheFirstFourBytes) {
  struct Case {
    std::string text;
    float value;
  };
  const Case cases[] = {
      {bytes(0x40A00000) + "xyz", 5.0f},
      {bytes(0x40400000), 3.0f},
      {bytes(0x7F7FFFFF), std::numeric_limits<float>::max()},
      {bytes(0xFF800000) + "   ", -std::numeric_limits<float>::infinity()},
      {bytes(0x00000001), std::numeric_limits<float>::denorm_min()},
  };
  for (const Case& c : cases) EXPECT_EQ(bytesToSingle(c.text), c.value);
}

TEST(BytesToSingle, TextShorterThanFourBytesIsError5) {
  // The length 3 is needed because the literal starts with zero bytes, where a plain C string
  // would end.
  for (const std::string& text : {std::string(), std::string("\x00\x00\xA0", 3)})
    EXPECT_EQ(errorNumberOf([&] { bytesToSingle(text); }), error::illegalFunctionCall);
}

TEST(SingleBytes, EverySinglePatternSurvivesARoundTrip) {
  // Signalling and quiet NaNs with payloads, both zeros, the smallest denormal.
  for (const std::uint32_t bits :
       {0x7F800001u, 0x7FC12345u, 0xFFFFFFFFu, 0xFF800001u, 0x80000000u, 0x00000001u, 0x7F800000u}) {
    SCOPED_TRACE(bits);
    // NaNs never compare equal as numbers, so the bytes are compared. A conversion that quiets
    // NaNs would turn 0x7F800001 into 0x7FC00001 and fail here.
    EXPECT_EQ(singleToBytes(bytesToSingle(bytes(bits))), bytes(bits));
  }
}

}  // namespace
}  // namespace racetime
