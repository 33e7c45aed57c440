#pragma once
// The fields of a car as the editor names them (name, trans, won, lost, t30
// to t100, c9, c10) and the values each one takes.

#include <span>
#include <string>
#include <string_view>

#include "model/car_record.h"

namespace racetime {

enum class FieldKind {
  name,
  transCode,  // a whole number from 1 to 7
  count,      // won and lost: a whole number from 0 to 2^24
  time,       // t30 to t100: seconds, 0 or more (0 for 90 and 100 mph: no data)
  kept,       // c9 and c10: any number; the program only keeps them
};

struct CarField {
  std::string_view name;
  int recordField;  // the record field it shows, as recordFieldOffset counts
  FieldKind kind;
};

// Every field, in the order of the CSV columns.
std::span<const CarField> carFields();

// The field of that name, or null.
const CarField* findCarField(std::string_view name);

// The largest count a single still counts up from one by one: a race that
// adds 1 to 2^24 leaves it 2^24.
constexpr long long kMaxCount = 16777216;

// The 90 mph time's record field (curve value 7): it and the 100 mph time may
// be 0, which means no data.
constexpr int k90MphField = 7;

// The numeric value of record field 1 to 13.
float numberOf(const CarRecord& car, int recordField);
void setNumber(CarRecord& car, int recordField, float value);

// Sets the field from typed text, or says why the text is refused (what the
// field takes; the caller names the field).
bool setCarField(CarRecord& car, const CarField& field, std::string_view text, std::string& error);

// The same for a value typed on the command line (set, add): a zero is
// stored as 0 whatever its sign ("-0" is 0 to the one who types it), where
// setCarField, which an import uses, keeps the sign of an exported -0 so that
// the file comes back as it was.
bool setTypedCarField(CarRecord& car, const CarField& field, std::string_view text, std::string& error);

// The field's value as the editor shows it (names in their shown form).
std::string carFieldText(const CarRecord& car, const CarField& field);

// The bytes of `record` with the record fields named written as `car` holds
// them, in the program's written form; every other byte as it was.
std::string withFields(std::string_view record, const CarRecord& car, std::span<const int> recordFields);

}  // namespace racetime
