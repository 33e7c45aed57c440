#include "console/text/plain_template.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace racetime {

namespace {

constexpr std::array<double, 10> kPowersOfTen = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

}  // namespace

bool writePlainField(const PlainField& field, float number, char* out) {
  // A single times 10 or 100 is exact in double precision (its 24 bits and
  // the 5 bits of 25), and so is that plus a half wherever the half can
  // matter; so `rounded` is the single's exact value rounded to the field's
  // decimals, halves away from zero. The template rounds its 16-digit form
  // instead, which a single never lies close enough to a half of the last
  // decimal to change.
  const double scaled = static_cast<double>(number) * kPowersOfTen[static_cast<std::size_t>(field.decimals)];
  const int digits = field.integerPositions + field.decimals;
  // Below 0, not a number, or more integer digits than the field has.
  if (!(scaled >= 0 && scaled < kPowersOfTen[static_cast<std::size_t>(digits)] - 0.5)) return false;
  auto rounded = static_cast<std::uint32_t>(std::floor(scaled + 0.5));

  const int width = digits + (field.hasPoint ? 1 : 0);
  char* at = out + width;
  for (int d = 0; d < field.decimals; ++d) {
    *--at = static_cast<char>('0' + rounded % 10);
    rounded /= 10;
  }
  if (field.hasPoint) *--at = '.';
  // The integer digits; a single 0 for none, where the field has a place
  // for it.
  if (rounded == 0 && field.integerPositions > 0) *--at = '0';
  for (; rounded > 0; rounded /= 10) *--at = static_cast<char>('0' + rounded % 10);
  while (at > out) *--at = ' ';
  return true;
}

void formatThroughTemplate(std::string_view text, std::size_t position, double number, FormattedPiece& piece) {
  Template format{std::string(text), position};
  piece.size = formatNumber(format, number).copy(piece.chars.data(), piece.chars.size());
}

}  // namespace racetime
