/*
 * Parses the font's text art into a table of 256 glyphs during compilation, so lookups at run time
 * only index an array. Reaching a throw in parseFont stops the constant evaluation, which turns a
 * bad drawing into a build error.
 */
#include "console/text/font.h"

#include <string_view>

namespace racetime {
namespace {

constexpr std::string_view kFontText =
#include "font_text.inc"
    ;

constexpr int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads the text art at compile time; a malformed file fails the build.
constexpr std::array<Glyph, 256> parseFont(std::string_view text) {
  std::array<Glyph, 256> glyphs{};
  std::array<bool, 256> seen{};
  std::size_t pos = 0;
  auto nextLine = [&]() {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // Steps over the newline, or stays at the end of the text so the outer loop stops.
    pos = end < text.size() ? end + 1 : end;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  };
  while (pos < text.size()) {
    std::string_view line = nextLine();
    if (line.empty() || line[0] == '#') continue;
    if (line.size() < 4 || line[0] != '@' || line[1] != ' ') throw "font.txt: expected '@ HH'";
    int hi = hexDigit(line[2]), lo = hexDigit(line[3]);
    if (hi < 0 || lo < 0) throw "font.txt: bad glyph code";
    int code = hi * 16 + lo;
    if (seen[code]) throw "font.txt: glyph drawn twice";
    seen[code] = true;
    // The eight rows must follow the header directly: blank lines and comments aren't skipped
    // here, and a leading '#' is ink.
    for (int row = 0; row < 8; ++row) {
      std::string_view art = nextLine();
      if (art.size() < 8) throw "font.txt: glyph row shorter than 8";
      std::uint8_t bits = 0;
      for (int x = 0; x < 8; ++x) {
        // The leftmost cell sets the highest bit, so "#......#" becomes 0x81. Characters after the
        // eighth are ignored.
        if (art[x] == '#')
          bits |= static_cast<std::uint8_t>(0x80 >> x);
        else if (art[x] != '.')
          throw "font.txt: cells are '#' or '.'";
      }
      glyphs[code][row] = bits;
    }
  }
  for (bool s : seen)
    if (!s) throw "font.txt: a glyph is missing";
  return glyphs;
}

constexpr std::array<Glyph, 256> kGlyphs = parseFont(kFontText);

}  // namespace

// An 8-bit code can't run past the 256 entries, and the reference stays valid for the whole run.
const Glyph& fontGlyph(std::uint8_t code) { return kGlyphs[code]; }

}  // namespace racetime
