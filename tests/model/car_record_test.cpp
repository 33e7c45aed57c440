/*
 * Checks the conversion between a CarRecord and its stored bytes, mostly byte for byte: a record
 * from testRecord is decoded, perhaps changed, encoded again and compared with the bytes expected.
 * The offsets in the tests follow one layout: a 25-byte name, then 13 fields of a 4-byte float,
 * low byte first, with 3 filler bytes after it. Field n therefore starts at 25 + 7 * n, and a
 * record is 116 bytes long.
 */
#include "model/car_record.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <iterator>
#include <string>

#include "support/test_records.h"

namespace racetime {
namespace {

TEST(CarRecordCodec, DecodesEveryFieldAndIgnoresTheFillers) {
  const std::string bytes =
      testRecord("Test Car", {1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f, 7.5f, 8.5f, 9.5f, 10.5f}, 3, 2, 7, "\x01\xFFz");
  const CarRecord car = decodeCarRecord(bytes);
  EXPECT_EQ(car.name, "Test Car                 ");
  EXPECT_EQ(car.curve, (std::array<float, 10>{1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f, 7.5f, 8.5f, 9.5f, 10.5f}));
  EXPECT_EQ(car.transCode, 3.0f);
  EXPECT_EQ(car.won, 2.0f);
  EXPECT_EQ(car.lost, 7.0f);
}

TEST(CarRecordCodec, EncodingWritesBlanksInTheFillersAndKeepsEveryOtherByte) {
  const std::string junk =
      testRecord("Junk Fillers", {5, 6, 7, 8, 9, 10, 0, 0, 0, 0}, 3, 2, 7, std::string("\x00\x7F\xFF", 3));
  const std::string written = encodeCarRecord(decodeCarRecord(junk));
  EXPECT_EQ(written, testRecord("Junk Fillers", {5, 6, 7, 8, 9, 10, 0, 0, 0, 0}, 3, 2, 7, "   "));
  // transCode is field 10, at 25 + 7 * 10 = 95. 3.0 is 0x40400000, and the explicit length 7 keeps
  // the zero bytes from ending the string.
  EXPECT_EQ(written.substr(95, 7), std::string("\x00\x00\x40\x40   ", 7)) << "transCode 3";
  EXPECT_EQ(written.substr(25, 7), std::string("\x00\x00\xA0\x40   ", 7)) << "curve value 1 = 5.0";
}

TEST(CarRecordCodec, WinFromTwoToThreeChangesOnlyItsFourBytes) {
  const std::string before = testRecord("Counted", {2, 3, 4, 5, 6, 7, 8, 9, 0, 0}, 1, 2, 0, "   ");
  CarRecord car = decodeCarRecord(before);
  car.won += 1;
  const std::string after = encodeCarRecord(car);
  EXPECT_EQ(before.substr(102, 4), std::string("\x00\x00\x00\x40", 4));
  EXPECT_EQ(after.substr(102, 4), std::string("\x00\x00\x40\x40", 4));
  // Together these cover every byte outside 102 to 105, including the fillers after won and the
  // lost count at 109.
  EXPECT_EQ(after.substr(0, 102), before.substr(0, 102));
  EXPECT_EQ(after.substr(106), before.substr(106));
}

TEST(CarRecordCodec, NameBytesAreKeptWhole) {
  struct Case {
    std::string name;     // as held in memory
    std::string encoded;  // the 25 bytes written
  };
  const Case cases[] = {
      {"ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRSTUVWXY"},
      {"Ten Letter" + std::string(15, ' '), "Ten Letter" + std::string(15, ' ')},
      {std::string("\x00\xFF\xB0 graphics\x01", 13) + std::string(12, '\0'),
       std::string("\x00\xFF\xB0 graphics\x01", 13) + std::string(12, '\0')},
      {"Short", "Short" + std::string(20, ' ')},
      {"A name that is longer than the field", "A name that is longer tha"},
  };
  for (const Case& c : cases) {
    CarRecord car;
    car.name = c.name;
    const std::string record = encodeCarRecord(car);
    EXPECT_EQ(record.substr(0, 25), c.encoded);
    // Decoding does not trim: "Short" comes back as 25 characters, with its 20 blanks.
    EXPECT_EQ(decodeCarRecord(record).name, c.encoded);
  }
}

TEST(CarRecordCodec, UnusualNumbersAreWrittenBackAsRead) {
  // Signalling and quiet NaNs with payloads, infinities, a denormal, -0.
  const std::uint32_t patterns[] = {0x7F800001, 0x7FC12345, 0xFFFFFFFF, 0x7F800000, 0xFF800000, 0x00000001, 0x80000000};
  std::string record = testRecord("Odd", {}, 0, 0, 0, "   ");
  for (int field = 0; field < 13; ++field) {
    // Seven patterns over 13 fields: the pattern index starts again at field 7, so the last
    // pattern, -0, appears once, in field 6.
    const std::uint32_t bits = patterns[field % std::size(patterns)];
    for (int i = 0; i < 4; ++i) record[25 + 7 * field + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  }
  // Compared as bytes, since a NaN is unequal even to itself and a float compare would fail.
  EXPECT_EQ(encodeCarRecord(decodeCarRecord(record)), record);
}

}  // namespace
}  // namespace racetime
