/*
 * Packs each screen cell and each font glyph into a 64-bit number in the same bit order, so
 * recognising a character is a single hash lookup. Rows come back as character codes, which the
 * whole-screen reader then turns into UTF-8 one by one.
 */
#include "console/text/screen_text.h"

#include <cstdint>
#include <unordered_map>

#include "console/text/font.h"
#include "console/text/pc_characters.h"

namespace racetime {

namespace {

// The top row lands in the highest byte, its leftmost pixel in the top bit; cellPattern has to
// pack pixels in this same order for lookups to match.
std::uint64_t patternOf(const Glyph& glyph) {
  std::uint64_t bits = 0;
  for (std::uint8_t row : glyph) bits = (bits << 8) | row;
  return bits;
}

// Several codes share a shape (0, 32 and 255 are all blank): printable ASCII
// wins, then the rest in code order.
std::unordered_map<std::uint64_t, unsigned char> buildLookup() {
  std::unordered_map<std::uint64_t, unsigned char> lookup;
  // emplace keeps the entry already there, so this pass must run before the full one for ASCII to
  // win a shared shape.
  for (int code = 32; code < 127; ++code) lookup.emplace(patternOf(fontGlyph(code)), code);
  for (int code = 0; code < 256; ++code) lookup.emplace(patternOf(fontGlyph(code)), code);
  return lookup;
}

std::uint64_t cellPattern(const Screen& screen, int row, int column) {
  std::uint64_t bits = 0;
  for (int y = 0; y < kCellSize; ++y) {
    const std::uint8_t* pixel = screen.row((row - 1) * kCellSize + y) + (column - 1) * kCellSize;
    for (int x = 0; x < kCellSize; ++x) bits = (bits << 1) | (pixel[x] != 0 ? 1u : 0u);
  }
  return bits;
}

}  // namespace

std::string readScreenRow(const Screen& screen, int row, char unmatched) {
  static const std::unordered_map<std::uint64_t, unsigned char> lookup = buildLookup();
  std::string text;
  text.reserve(kTextColumns);
  for (int column = 1; column <= kTextColumns; ++column) {
    const std::uint64_t pattern = cellPattern(screen, row, column);
    if (pattern == 0) {
      text += ' ';
      continue;
    }
    auto found = lookup.find(pattern);
    text += found == lookup.end() ? unmatched : static_cast<char>(found->second);
  }
  return text;
}

std::string readScreenText(const Screen& screen, char unmatched) {
  std::string text;
  for (int row = 1; row <= kTextRows; ++row) {
    // `unmatched` is converted as well, so it is taken as a character code.
    for (char c : readScreenRow(screen, row, unmatched)) text += cp437ToUtf8(static_cast<unsigned char>(c));
    text += '\n';
  }
  return text;
}

}  // namespace racetime
