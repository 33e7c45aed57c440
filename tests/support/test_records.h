#pragma once
// Car records as bytes, laid out by hand for the tests.

#include <array>
#include <bit>
#include <cstdint>
#include <string>

namespace racetime {

// The name padded with blanks to 25 bytes, then curve values 1 to 10,
// transCode, won and lost, each as its 4 bytes (least significant first)
// followed by the 3 bytes of `filler`.
inline std::string testRecord(const std::string& name, const std::array<float, 10>& curve, float transCode, float won,
                              float lost, const std::string& filler) {
  std::string record = name;
  record.resize(25, ' ');
  const auto number = [&](float value) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) record += static_cast<char>((bits >> (8 * i)) & 0xFF);
    record += filler.substr(0, 3);
  };
  for (const float value : curve) number(value);
  number(transCode);
  number(won);
  number(lost);
  return record;
}

}  // namespace racetime
