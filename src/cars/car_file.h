#pragma once
// One car of the car file, decoded.

#include <array>
#include <string>

namespace racetime {

constexpr int kCurveValues = 10;
constexpr int kNameBytes = 25;

struct CarRecord {
  std::string name = std::string(kNameBytes, ' ');  // all 25 bytes, blanks kept
  // curve[k - 1] is curve value k: for k = 1 to 8 the seconds from standstill
  // to 20 + 10k mph (0 for 90 and 100 mph = no data); 9 and 10 are kept only.
  std::array<float, kCurveValues> curve{};
  float transCode = 0;
  float won = 0;
  float lost = 0;
};

}  // namespace racetime
