#include "console/text/font.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <set>
#include <vector>

namespace racetime {
namespace {

bool lit(const Glyph& glyph, int x, int y) { return (glyph[y] & (0x80 >> x)) != 0; }

bool isBlank(const Glyph& glyph) {
  for (std::uint8_t row : glyph)
    if (row != 0) return false;
  return true;
}

// Screen read-back matches cells against the font, so a printable character
// must not share its shape with any other code.
TEST(Font, PrintableAsciiGlyphsAreUnique) {
  for (int c = 33; c <= 126; ++c)
    for (int other = 0; other < 256; ++other) {
      if (other == c) continue;
      EXPECT_NE(fontGlyph(c), fontGlyph(other)) << "code " << c << " looks like code " << other;
    }
}

TEST(Font, OnlyNulSpaceAndFfAreBlank) {
  for (int c = 0; c < 256; ++c) EXPECT_EQ(isBlank(fontGlyph(c)), c == 0 || c == 32 || c == 255) << "code " << c;
}

// Neighbouring letters never touch: the right column stays dark, and only
// descenders reach the bottom row.
TEST(Font, LettersAndDigitsKeepTheirRightColumnAndBottomRowDark) {
  for (int c = 33; c <= 126; ++c) {
    if (!std::isalnum(c)) continue;
    const Glyph& glyph = fontGlyph(c);
    for (int y = 0; y < 8; ++y) EXPECT_FALSE(lit(glyph, 7, y)) << static_cast<char>(c);
    const bool descender = c == 'g' || c == 'j' || c == 'p' || c == 'q' || c == 'y';
    EXPECT_EQ(glyph[7] != 0, descender) << static_cast<char>(c);
  }
}

// Arms of a box-drawing glyph: none, single or double line.
enum Arm { kNone, kSingle, kDouble };
struct BoxGlyph {
  int code;
  Arm up, down, left, right;
};

constexpr std::array<BoxGlyph, 40> kBoxGlyphs = {{
    {179, kSingle, kSingle, kNone, kNone},     {180, kSingle, kSingle, kSingle, kNone},
    {181, kSingle, kSingle, kDouble, kNone},   {182, kDouble, kDouble, kSingle, kNone},
    {183, kNone, kDouble, kSingle, kNone},     {184, kNone, kSingle, kDouble, kNone},
    {185, kDouble, kDouble, kDouble, kNone},   {186, kDouble, kDouble, kNone, kNone},
    {187, kNone, kDouble, kDouble, kNone},     {188, kDouble, kNone, kDouble, kNone},
    {189, kDouble, kNone, kSingle, kNone},     {190, kSingle, kNone, kDouble, kNone},
    {191, kNone, kSingle, kSingle, kNone},     {192, kSingle, kNone, kNone, kSingle},
    {193, kSingle, kNone, kSingle, kSingle},   {194, kNone, kSingle, kSingle, kSingle},
    {195, kSingle, kSingle, kNone, kSingle},   {196, kNone, kNone, kSingle, kSingle},
    {197, kSingle, kSingle, kSingle, kSingle}, {198, kSingle, kSingle, kNone, kDouble},
    {199, kDouble, kDouble, kNone, kSingle},   {200, kDouble, kNone, kNone, kDouble},
    {201, kNone, kDouble, kNone, kDouble},     {202, kDouble, kNone, kDouble, kDouble},
    {203, kNone, kDouble, kDouble, kDouble},   {204, kDouble, kDouble, kNone, kDouble},
    {205, kNone, kNone, kDouble, kDouble},     {206, kDouble, kDouble, kDouble, kDouble},
    {207, kSingle, kNone, kDouble, kDouble},   {208, kDouble, kNone, kSingle, kSingle},
    {209, kNone, kSingle, kDouble, kDouble},   {210, kNone, kDouble, kSingle, kSingle},
    {211, kDouble, kNone, kNone, kSingle},     {212, kSingle, kNone, kNone, kDouble},
    {213, kNone, kSingle, kNone, kDouble},     {214, kNone, kDouble, kNone, kSingle},
    {215, kDouble, kDouble, kSingle, kSingle}, {216, kSingle, kSingle, kDouble, kDouble},
    {217, kSingle, kNone, kSingle, kNone},     {218, kNone, kSingle, kNone, kSingle},
}};

// Lit positions along one cell edge: rows of a left/right edge, columns of a
// top/bottom edge.
std::set<int> rowsAtColumn(const Glyph& glyph, int x) {
  std::set<int> rows;
  for (int y = 0; y < 8; ++y)
    if (lit(glyph, x, y)) rows.insert(y);
  return rows;
}
std::set<int> columnsAtRow(const Glyph& glyph, int y) {
  std::set<int> columns;
  for (int x = 0; x < 8; ++x)
    if (lit(glyph, x, y)) columns.insert(x);
  return columns;
}

// Every box glyph meets each cell edge exactly where the plain lines do, so
// any two glyphs whose arms face each other join without a step.
TEST(Font, BoxDrawingArmsMeetTheEdgesWhereThePlainLinesDo) {
  const std::set<int> singleRows = rowsAtColumn(fontGlyph(196), 0);
  const std::set<int> doubleRows = rowsAtColumn(fontGlyph(205), 0);
  const std::set<int> singleColumns = columnsAtRow(fontGlyph(179), 0);
  const std::set<int> doubleColumns = columnsAtRow(fontGlyph(186), 0);
  ASSERT_EQ(singleRows.size(), 1u);
  ASSERT_EQ(doubleRows.size(), 2u);
  ASSERT_FALSE(singleColumns.empty());
  ASSERT_EQ(doubleColumns.size(), 2 * singleColumns.size());
  // The plain lines run straight through the middle of the cell.
  const int row = *singleRows.begin();
  EXPECT_TRUE(row == 3 || row == 4);
  EXPECT_EQ(columnsAtRow(fontGlyph(196), row).size(), 8u);
  for (int x : singleColumns) {
    EXPECT_TRUE(x == 3 || x == 4);
    EXPECT_EQ(rowsAtColumn(fontGlyph(179), x).size(), 8u);
  }
  EXPECT_EQ(columnsAtRow(fontGlyph(197), row).size(), 8u);
  for (int x : singleColumns) EXPECT_EQ(rowsAtColumn(fontGlyph(197), x).size(), 8u);

  auto across = [&](Arm arm) { return arm == kNone ? std::set<int>{} : arm == kSingle ? singleRows : doubleRows; };
  auto along = [&](Arm arm) { return arm == kNone ? std::set<int>{} : arm == kSingle ? singleColumns : doubleColumns; };
  for (const BoxGlyph& box : kBoxGlyphs) {
    const Glyph& glyph = fontGlyph(box.code);
    EXPECT_EQ(columnsAtRow(glyph, 0), along(box.up)) << "code " << box.code << " top edge";
    EXPECT_EQ(columnsAtRow(glyph, 7), along(box.down)) << "code " << box.code << " bottom edge";
    EXPECT_EQ(rowsAtColumn(glyph, 0), across(box.left)) << "code " << box.code << " left edge";
    EXPECT_EQ(rowsAtColumn(glyph, 7), across(box.right)) << "code " << box.code << " right edge";
  }
}

// Each stroke of a box glyph runs from one cell edge to another: no arm stops
// short of the line it meets, nothing floats in the middle.
TEST(Font, BoxDrawingStrokesRunFromEdgeToEdge) {
  for (const BoxGlyph& box : kBoxGlyphs) {
    const Glyph& glyph = fontGlyph(box.code);
    std::array<std::array<bool, 8>, 8> seen{};
    for (int sy = 0; sy < 8; ++sy) {
      for (int sx = 0; sx < 8; ++sx) {
        if (!lit(glyph, sx, sy) || seen[sy][sx]) continue;
        // Flood one stroke (pixels touching side by side) and note its edges.
        std::set<int> edges;
        std::vector<std::pair<int, int>> todo{{sx, sy}};
        seen[sy][sx] = true;
        while (!todo.empty()) {
          auto [x, y] = todo.back();
          todo.pop_back();
          if (x == 0) edges.insert(0);
          if (x == 7) edges.insert(1);
          if (y == 0) edges.insert(2);
          if (y == 7) edges.insert(3);
          const int dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
          for (int d = 0; d < 4; ++d) {
            const int nx = x + dx[d], ny = y + dy[d];
            if (nx < 0 || nx > 7 || ny < 0 || ny > 7 || seen[ny][nx] || !lit(glyph, nx, ny)) continue;
            seen[ny][nx] = true;
            todo.push_back({nx, ny});
          }
        }
        EXPECT_GE(edges.size(), 2u) << "code " << box.code << " has a stroke at (" << sx << ", " << sy << ")";
      }
    }
  }
}

}  // namespace
}  // namespace racetime
