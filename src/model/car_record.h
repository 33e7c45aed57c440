#pragma once
// A car record: one car of the car file, its 116 bytes and their fields. The
// record is the 25-byte name followed by 13 numeric fields of 7 bytes (ten
// curve values, transCode, won, lost), each the 4 bytes of a single, least
// significant first, then three filler bytes that are ignored when read and
// written as blanks.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace racetime {

constexpr int kCurveValues = 10;
constexpr int kNameBytes = 25;
constexpr int kNumericFieldBytes = 7;
constexpr int kRecordFields = 14;
constexpr int kCarRecordLength = kNameBytes + (kCurveValues + 3) * kNumericFieldBytes;  // 116

// Widths of the record's fields in order: name, curve 1 to 10, transCode,
// won, lost.
// clang-format off
constexpr std::array<int, kRecordFields> kRecordFieldWidths = {kNameBytes,          kNumericFieldBytes,
                                                               kNumericFieldBytes, kNumericFieldBytes,
                                                               kNumericFieldBytes, kNumericFieldBytes,
                                                               kNumericFieldBytes, kNumericFieldBytes,
                                                               kNumericFieldBytes, kNumericFieldBytes,
                                                               kNumericFieldBytes, kNumericFieldBytes,
                                                               kNumericFieldBytes, kNumericFieldBytes};
// clang-format on

// Byte offset in a record of each field, the widths before it summed once,
// when compiling.
constexpr std::array<int, kRecordFields> kRecordFieldOffsets = [] {
  std::array<int, kRecordFields> offsets{};
  for (std::size_t i = 1; i < offsets.size(); ++i) offsets[i] = offsets[i - 1] + kRecordFieldWidths[i - 1];
  return offsets;
}();
static_assert(kRecordFieldOffsets.back() + kRecordFieldWidths.back() == kCarRecordLength);

// Byte offset in a record of field `field`, counted as kRecordFieldWidths is:
// 0 the name, 1 to 10 the curve values, 11 transCode, 12 won, 13 lost.
constexpr int recordFieldOffset(int field) { return kRecordFieldOffsets[static_cast<std::size_t>(field)]; }
constexpr int kTransCodeField = 11;
constexpr int kWonField = 12;
constexpr int kLostField = 13;

struct CarRecord {
  std::string name = std::string(kNameBytes, ' ');  // all 25 bytes, blanks kept
  // curve[k - 1] is curve value k: for k = 1 to 8 the seconds from standstill
  // to 20 + 10k mph (0 for 90 and 100 mph = no data); 9 and 10 are kept only.
  std::array<float, kCurveValues> curve{};
  float transCode = 0;
  float won = 0;
  float lost = 0;
};

// The fields of one record; `record` holds at least 116 bytes.
CarRecord decodeCarRecord(std::string_view record);

// The 116 bytes of a record: the name left-aligned, padded with blanks and cut
// at 25 bytes; each numeric field the single's 4 bytes, every bit pattern
// kept, then three blanks.
std::string encodeCarRecord(const CarRecord& car);

// The transmission text of a code 1 to 7, or null for any other value.
const char* transmissionText(float transCode);

}  // namespace racetime
