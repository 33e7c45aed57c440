#include "system/files/single_bytes.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "system/runtime_error.h"

namespace racetime {

float bytesToSingle(std::string_view bytes) {
  if (bytes.size() < 4) throw RuntimeError{error::illegalFunctionCall, place::recordFile};
  std::uint32_t bits = 0;
  for (int i = 3; i >= 0; --i) bits = (bits << 8) | static_cast<unsigned char>(bytes[i]);
  float number;
  std::memcpy(&number, &bits, sizeof number);  // the web toolchain's library has no std::bit_cast
  return number;
}

// Halfway between the largest single and 2^128: from here on a number rounds
// to infinity (the tie goes to the even neighbour, which is 2^128).
constexpr double kSingleOverflow = 0x1.ffffffp+127;

std::string singleToBytes(double number) {
  if (std::isfinite(number) && std::fabs(number) >= kSingleOverflow)
    throw RuntimeError{error::overflow, place::recordFile};
  return singleToBytes(static_cast<float>(number));  // to nearest, ties to even
}

std::string singleToBytes(float number) {
  std::string bytes(4, '\0');
  writeSingleBytes(number, bytes.data());
  return bytes;
}

void writeSingleBytes(float number, char* bytes) {
  std::uint32_t bits;
  std::memcpy(&bits, &number, sizeof bits);
  for (int i = 0; i < 4; ++i, bits >>= 8) bytes[i] = static_cast<char>(bits & 0xFF);
}

}  // namespace racetime
