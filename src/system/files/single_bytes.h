#pragma once
// Numbers as 4-byte texts: an IEEE 754 single, least significant byte first.

#include <string>
#include <string_view>

namespace racetime {

// The single in the first 4 bytes of `bytes`; error 5 for fewer than 4 bytes.
float bytesToSingle(std::string_view bytes);

// The number rounded to the nearest single, as 4 bytes; error 6 for a finite
// number that rounds past the largest single (about 3.4e38). Infinities and
// NaN are single values already and keep their pattern.
std::string singleToBytes(double number);

// A single's own 4 bytes: every bit pattern is kept, NaN payloads included,
// so a value read from a file is written back as it was.
std::string singleToBytes(float number);

// The same 4 bytes written at `bytes`, for a record built in place.
void writeSingleBytes(float number, char* bytes);

}  // namespace racetime
