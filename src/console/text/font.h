#pragma once
// The 8 x 8 font of the PC character set (code page 437), this program's own
// design, kept as text art in font.txt and compiled in.

#include <array>
#include <cstdint>

namespace racetime {

// Eight rows, top first; in each row bit 7 is the leftmost pixel.
using Glyph = std::array<std::uint8_t, 8>;

const Glyph& fontGlyph(std::uint8_t code);

}  // namespace racetime
