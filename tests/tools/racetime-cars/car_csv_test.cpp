/*
 * Drives importCsv and exportCsv in memory, with no file and no built program. An import gives
 * back an error text and the records as encoded bytes: an accepted CSV leaves the error empty, a
 * refused one leaves the records empty. Expected bytes come from car() and encodeCarRecord, so a
 * comparison covers whole records. The last test joins the two directions by importing what was
 * exported.
 */
#include "car_csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/car_record.h"

namespace racetime {
namespace {

const std::string kHeader = "name,trans,won,lost,t30,t40,t50,t60,t70,t80,t90,t100,c9,c10";

CarRecord car(const std::string& name, float trans, float won, float lost, std::array<float, 10> curve) {
  CarRecord record;
  record.name = name;
  // A name fills 25 bytes, blanks at its end; without the padding here the expected name would be
  // shorter than the field.
  record.name.resize(25, ' ');
  record.transCode = trans;
  record.won = won;
  record.lost = lost;
  record.curve = curve;
  return record;
}

TEST(CarCsv, ReadsWhatSpreadsheetsWrite) {
  struct Case {
    const char* what;
    std::string csv;
    std::vector<CarRecord> cars;
  };
  const CarRecord a = car("A", 1, 0, 0, {1, 2, 3, 4, 5, 6, 0, 0, 0, 0});
  const CarRecord quoted = car("Say \"hi\", twice", 2, 1, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  // Cells are matched to fields by the header, not by position: in the reordered case the row
  // 0,0,6,5,4,3,2,1 runs from t100 down to t30 and must still give the curve 1 to 6 of car A.
  const Case cases[] = {
      {"plain", kHeader + "\nA,1,0,0,1,2,3,4,5,6,0,0,0,0\n", {a}},
      {"no last line end", kHeader + "\nA,1,0,0,1,2,3,4,5,6,0,0,0,0", {a}},
      {"CR LF and a byte order mark", "\xEF\xBB\xBF" + kHeader + "\r\nA,1,0,0,1,2,3,4,5,6,0,0,0,0\r\n", {a}},
      {"blank lines", kHeader + "\n\nA,1,0,0,1,2,3,4,5,6,0,0,0,0\n\n", {a}},
      {"numbers between blanks", kHeader + "\nA, 1 ,0,0,1,2,3,4,5,6,0,0,0,\t0\n", {a}},
      {"quotes and commas", kHeader + "\n\"Say \"\"hi\"\", twice\",2,1,2,1,2,3,4,5,6,7,8,9,10\n", {quoted}},
      {"columns in another order",
       "t100,t90,t80,t70,t60,t50,t40,t30,c10,c9,lost,won,trans,name\n0,0,6,5,4,3,2,1,0,0,0,0,1,A\n",
       {a}},
      {"header only", kHeader + "\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CsvImport imported = importCsv(c.csv);
    EXPECT_EQ(imported.error, "");
    std::string expected;
    for (const CarRecord& record : c.cars) expected += encodeCarRecord(record);
    EXPECT_EQ(imported.records, expected);
  }
}

TEST(CarCsv, RefusesWhatItCannotReadAndTakesNothing) {
  struct Case {
    std::string csv;
    const char* error;
  };
  const std::string row = "A,1,0,0,1,2,3,4,5,6,0,0,0,0\n";
  const Case cases[] = {
      {"", "line 1: no header row"},
      {"\n\n", "line 1: no header row"},
      {kHeader + ",name\n", "line 1: the column name twice"},
      {kHeader + ",notes\n", "line 1: no field is called \"notes\""},
      {"name,trans\n", "line 1: no column won"},
      {kHeader + "\n" + row + "B,1,0,0\n", "line 3: 4 cells, the header has 14"},
      {kHeader + "\n" + row + "B\"C,1,0,0,1,2,3,4,5,6,0,0,0,0\n", "line 3: a quote inside a cell"},
      {kHeader + "\n\"B\"C,1\n", "line 2: text after the closing quote"},
      {kHeader + "\n\"B\n\nC,1\n", "line 2: a quoted cell is never closed"},
      {kHeader + "\n\"Two\nlines\",1,0,0,1,2,3,4,5,6,0,0,0,0\n", "line 2: name: \"Two\\x0Alines\" holds the control"},
      {kHeader + "\n" + row + row + "C,1,0,0,1,2,3,4,5,6,0,0,0,NaN\n", "line 4: c10: \"NaN\" must be a number"},
      {kHeader + "\nA,1,0,0,1,2,3,4,5,6,0,0,0,\n", "line 2: c10: \"\" must be a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.csv);
    const CsvImport imported = importCsv(c.csv);
    EXPECT_NE(imported.error.find(c.error), std::string::npos) << imported.error;
    EXPECT_EQ(imported.records, "");
  }
}

TEST(CarCsv, ExportedCarsImportAsTheSameRecords) {
  const std::vector<CarRecord> cars = {
      car(" lead blank", 7, 16777216, 0, {0.1f, 1e-7f, 3.4e38f, -0.0f, 6, 7, 8, 9, -1e-20f, 123456.79f}),
      car("a,b\"c\\\x01", 1, 3, 4, {1, 2, 3, 4, 5, 6, 0, 0, 0, 0}), car("", 4, 0, 0, {})};
  const std::string csv = exportCsv(cars);
  EXPECT_EQ(csv.substr(0, kHeader.size() + 1), kHeader + "\n");
  const CsvImport imported = importCsv(csv);
  EXPECT_EQ(imported.error, "");
  std::string expected;
  for (const CarRecord& record : cars) expected += encodeCarRecord(record);
  // Compared as encoded bytes because -0 and 0 are equal as floats, so comparing the numbers would
  // not notice a lost sign.
  EXPECT_EQ(imported.records, expected);
}

}  // namespace
}  // namespace racetime
