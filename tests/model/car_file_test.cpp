#include "model/car_file.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

#include "model/sample_cars.h"
#include "support/test_records.h"
#include "support/test_console.h"
#include "support/test_folder.h"

namespace racetime {
namespace {

namespace fs = std::filesystem;

TEST(CarRecordCodec, DecodesEveryFieldAndIgnoresTheFillers) {
  const std::string bytes = testRecord("Test Car", {1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f, 7.5f, 8.5f, 9.5f, 10.5f},
                                       3, 2, 7, "\x01\xFFz");
  const CarRecord car = decodeCarRecord(bytes);
  EXPECT_EQ(car.name, "Test Car                 ");
  EXPECT_EQ(car.curve, (std::array<float, 10>{1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f, 7.5f, 8.5f, 9.5f, 10.5f}));
  EXPECT_EQ(car.transCode, 3.0f);
  EXPECT_EQ(car.won, 2.0f);
  EXPECT_EQ(car.lost, 7.0f);
}

TEST(CarRecordCodec, EncodingWritesBlanksInTheFillersAndKeepsEveryOtherByte) {
  const std::string junk = testRecord("Junk Fillers", {5, 6, 7, 8, 9, 10, 0, 0, 0, 0}, 3, 2, 7, std::string("\x00\x7F\xFF", 3));
  const std::string written = encodeCarRecord(decodeCarRecord(junk));
  EXPECT_EQ(written, testRecord("Junk Fillers", {5, 6, 7, 8, 9, 10, 0, 0, 0, 0}, 3, 2, 7, "   "));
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
    EXPECT_EQ(decodeCarRecord(record).name, c.encoded);
  }
}

TEST(CarRecordCodec, UnusualNumbersAreWrittenBackAsRead) {
  // Signalling and quiet NaNs with payloads, infinities, a denormal, -0.
  const std::uint32_t patterns[] = {0x7F800001, 0x7FC12345, 0xFFFFFFFF, 0x7F800000, 0xFF800000, 0x00000001, 0x80000000};
  std::string record = testRecord("Odd", {}, 0, 0, 0, "   ");
  for (int field = 0; field < 13; ++field) {
    const std::uint32_t bits = patterns[field % std::size(patterns)];
    for (int i = 0; i < 4; ++i) record[25 + 7 * field + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  }
  EXPECT_EQ(encodeCarRecord(decodeCarRecord(record)), record);
}

class CarFileTest : public ::testing::Test {
 protected:
  void SetUp() override { console.files.folder = folder.path; }
  fs::path carFile() const { return folder.path / "CARS.REF"; }

  TestFolder folder;
  TestConsole test;
  Console& console = test.console;
};

TEST_F(CarFileTest, ReadsRecordsUntilTheEndOfTheFile) {
  const std::string one = testRecord("One", {1, 2, 3, 4, 5, 6, 0, 0, 0, 0}, 1, 4, 2, "   ");
  const std::string two = testRecord("Two", {2, 3, 4, 5, 6, 7, 8, 0, 0, 0}, 5, 0, 1, "   ");
  const std::string three = testRecord("Three", {3, 4, 5, 6, 7, 8, 9, 10, 0, 0}, 7, 9, 9, "   ");
  writeFileBytes(carFile(), one + two + three + three.substr(0, 50));
  openCarFile(console.files);
  EXPECT_EQ(carRecordCount(console.files), 3);
  const std::string* records[] = {&one, &two, &three};
  for (int n = 1; n <= 3; ++n) {
    const CarRead read = readCar(console.files, n);
    EXPECT_FALSE(read.endOfFile);
    EXPECT_EQ(encodeCarRecord(read.car), *records[n - 1]);
  }
  const CarRead partial = readCar(console.files, 4);
  EXPECT_TRUE(partial.endOfFile);
  EXPECT_EQ(partial.car.name, "Three" + std::string(20, ' '));
  EXPECT_EQ(partial.car.curve[3], 6.0f) << "bytes 46 to 49 are there";
  EXPECT_EQ(partial.car.curve[4], 0.0f) << "the missing bytes read as zero";
  EXPECT_EQ(partial.car.lost, 0.0f);
  closeAllFiles(console.files);
  EXPECT_TRUE(console.files.open.empty());
}

TEST_F(CarFileTest, RecordCountIsTheWholePartOfTheLengthOver116) {
  struct Case {
    std::size_t length;
    std::int64_t count;
  };
  for (const Case c : {Case{0, 0}, Case{115, 0}, Case{116, 1}, Case{231, 1}, Case{116 * 3 + 50, 3}}) {
    writeFileBytes(carFile(), std::string(c.length, ' '));
    openCarFile(console.files);
    EXPECT_EQ(carRecordCount(console.files), c.count) << c.length;
    closeAllFiles(console.files);
  }
}

TEST_F(CarFileTest, EmptyFileReadsAsZeroBytesAtTheEnd) {
  writeFileBytes(carFile(), "");
  openCarFile(console.files);
  const CarRead read = readCar(console.files, 1);
  EXPECT_TRUE(read.endOfFile);
  EXPECT_EQ(read.car.name, std::string(25, '\0'));
  EXPECT_EQ(read.car.curve, (std::array<float, 10>{}));
  closeAllFiles(console.files);
  EXPECT_EQ(fs::file_size(carFile()), 0u) << "an existing empty file is not given the sample cars";
}

TEST_F(CarFileTest, MissingFileAtTheFirstOpenHoldsTheSampleCars) {
  openCarFile(console.files);
  EXPECT_EQ(carRecordCount(console.files), static_cast<std::int64_t>(sampleCars().size()));
  const CarRead first = readCar(console.files, 1);
  EXPECT_FALSE(first.endOfFile);
  EXPECT_EQ(first.car.name.substr(0, std::string(sampleCars()[0].name).size()), sampleCars()[0].name);
  closeAllFiles(console.files);
  EXPECT_EQ(readFileBytes(carFile()), sampleCarFileBytes());
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"CARS.REF"});
}

TEST_F(CarFileTest, MissingFileAtALaterOpenIsCreatedEmpty) {
  openCarFile(console.files);
  closeAllFiles(console.files);
  fs::remove(carFile());
  openCarFile(console.files);
  closeAllFiles(console.files);
  EXPECT_EQ(fs::file_size(carFile()), 0u);
}

TEST_F(CarFileTest, EachRunHasItsOwnFirstOpen) {
  openCarFile(console.files);
  closeAllFiles(console.files);
  fs::remove(carFile());
  TestConsole nextRun;
  nextRun.console.files.folder = folder.path;
  openCarFile(nextRun.console.files);
  closeAllFiles(nextRun.console.files);
  EXPECT_EQ(readFileBytes(carFile()), sampleCarFileBytes());
}

}  // namespace
}  // namespace racetime
