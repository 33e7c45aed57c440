// Text output on the console: cells, wrap, deferred scroll, fit rule, colours.

#include <gtest/gtest.h>

#include "console/text/font.h"
#include "console/text/text_output.h"
#include "support/test_console.h"
#include "system/runtime_error.h"

namespace racetime {
namespace {

struct Cursor {
  int row, column;
  bool operator==(const Cursor&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Cursor& c) { return os << "(" << c.row << ", " << c.column << ")"; }

class TextOutput : public ::testing::Test {
 protected:
  // googletest builds a new fixture for each test, so every test starts on its own console with
  // the graphics mode already set once.
  TextOutput() { setScreenMode(console, kGraphicsMode); }
  // Hands out the stored values as they are, so a pending wrap shows as column 0.
  Cursor cursor() const { return {console.cursorRow, console.cursorColumn}; }
  // Marks row r with its own letter in column 1, to follow rows as they scroll.
  void labelRows() {
    for (int r = 1; r <= 25; ++r) {
      moveCursor(console, r, 1);
      // Row 1 gets A, row 24 X and row 25 Y. One character in column 1 cannot fill a row, so the
      // labelling itself scrolls nothing.
      printText(console, std::string(1, static_cast<char>('A' + r - 1)));
    }
  }
  TestConsole test;
  // Refers into test, which must stay declared above it, as members are initialised in declaration
  // order.
  Console& console = test.console;
};

TEST_F(TextOutput, CharacterReplacesItsWholeCellInTheTextColour) {
  // 9 is neither the text colour nor the black behind it, so a pixel of the cell left unwritten
  // shows up.
  console.screen.pixels.fill(9);  // graphics under the text
  setTextColour(console, 14);
  // Cells are 8 x 8 pixels: column 5 begins at x = (5 - 1) * 8 = 32, row 3 at y = (3 - 1) * 8 =
  // 16.
  moveCursor(console, 3, 5);
  printText(console, "A");
  const Glyph& glyph = fontGlyph('A');
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool lit = glyph[y] & (0x80 >> x);
      EXPECT_EQ(console.screen.at(32 + x, 16 + y), lit ? 14 : 0) << x << "," << y;
    }
  EXPECT_EQ(console.screen.at(31, 16), 9);  // the cell to the left is untouched
  EXPECT_EQ(console.screen.at(40, 16), 9);
  EXPECT_EQ(test.row(3).substr(4, 1), "A");
}

TEST_F(TextOutput, WrapAndEndLineMoveTheCursor) {
  struct Case {
    const char* what;
    Cursor from;
    int length;
    bool thenEndLine;
    Cursor expected;
  } cases[] = {
      {"80 characters from (5, 1) go on to row 6", {5, 1}, 80, false, {6, 1}},
      {"and an endLine leaves row 6 empty", {5, 1}, 80, true, {7, 1}},
      {"30 characters at column 51 stay on the row", {10, 51}, 30, false, {11, 1}},
      {"30 characters at column 60 start a new row", {10, 60}, 30, false, {11, 31}},
      {"endLine on row 23 does not scroll", {23, 7}, 0, true, {24, 1}},
      {"a text ending at (24, 80) leaves a wrap pending", {24, 71}, 10, false, {24, 0}},
      {"text longer than 80 wraps from the cursor", {3, 41}, 100, false, {4, 61}},
      {"an empty text moves nothing", {7, 9}, 0, false, {7, 9}},
  };
  // The cases share one console. Each begins with moveCursor, which also drops the wrap that the
  // (24, 71) case leaves pending.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    moveCursor(console, c.from.row, c.from.column);
    // 30 characters from column 51 end at column 80 and stay; from column 60 they would end at 89,
    // so they move down whole. 100 characters fit no row and are split: from (3, 41), 40 go on row
    // 3 and 60 on row 4, which leaves column 61.
    printText(console, std::string(c.length, 'x'));
    if (c.thenEndLine) endLine(console);
    EXPECT_EQ(cursor(), c.expected);
  }
}

TEST_F(TextOutput, FitRulePutsAShortTextOnTheNextRowWhole) {
  moveCursor(console, 10, 60);
  printText(console, std::string(30, 'y'));
  EXPECT_EQ(test.row(10), std::string(80, ' '));
  EXPECT_EQ(test.row(11), std::string(30, 'y') + std::string(50, ' '));
}

TEST_F(TextOutput, ScrollAtTheBottomIsDeferredUntilTheNextCharacter) {
  labelRows();
  // Ten characters from column 71 end exactly at column 80, so the fit rule leaves them on row 24.
  moveCursor(console, 24, 71);
  printText(console, "0123456789");
  EXPECT_EQ(test.row(1)[0], 'A') << "nothing scrolled yet";
  EXPECT_EQ(test.row(24).substr(70), "0123456789");

  printText(console, "Z");  // scrolls first, then goes to (24, 1)
  EXPECT_EQ(test.row(1)[0], 'B');
  EXPECT_EQ(test.row(23).substr(70), "0123456789");
  EXPECT_EQ(test.row(24), "Z" + std::string(79, ' '));
  EXPECT_EQ(test.row(25)[0], 'Y') << "row 25 never scrolls";
  EXPECT_EQ(cursor(), (Cursor{24, 2}));
}

TEST_F(TextOutput, PendingWrapThenEndLineScrollsOnce) {
  labelRows();
  moveCursor(console, 24, 80);
  printText(console, "!");
  // endLine uses up the pending wrap. If each scrolled for itself, row 1 would show C and the !
  // would be on row 22.
  endLine(console);
  EXPECT_EQ(cursor(), (Cursor{24, 1}));
  EXPECT_EQ(test.row(1)[0], 'B');
  EXPECT_EQ(test.row(23)[79], '!');
  EXPECT_EQ(test.row(24), std::string(80, ' '));
}

TEST_F(TextOutput, PendingWrapIsDroppedByMoveCursor) {
  labelRows();
  moveCursor(console, 24, 80);
  printText(console, "!");
  moveCursor(console, 5, 5);
  // Had the wrap survived the move, this character would have scrolled the rows first.
  printText(console, "q");
  EXPECT_EQ(test.row(1)[0], 'A');
  EXPECT_EQ(test.row(24)[79], '!');
}

TEST_F(TextOutput, EndLineFromRows24And25ScrollsRowsOneTo24Only) {
  for (int from : {24, 25}) {
    SCOPED_TRACE(from);
    labelRows();
    moveCursor(console, from, 3);
    endLine(console);
    EXPECT_EQ(cursor(), (Cursor{24, 1}));
    EXPECT_EQ(test.row(1)[0], 'B');
    EXPECT_EQ(test.row(23)[0], 'X');
    EXPECT_EQ(test.row(24), std::string(80, ' '));
    EXPECT_EQ(test.row(25)[0], 'Y');
  }
}

TEST_F(TextOutput, FillingRow25ScrollsTheAreaAboveAndContinuesOnRow24) {
  labelRows();
  moveCursor(console, 25, 80);
  // Row 25 lies outside the rows that scroll, so the ! stays where it is while the text goes on
  // above it.
  printText(console, "!");
  printText(console, "?");
  EXPECT_EQ(test.row(25)[79], '!');
  EXPECT_EQ(test.row(1)[0], 'B');
  EXPECT_EQ(test.row(24)[0], '?');
}

TEST_F(TextOutput, TextColourTakesTheLowFourBits) {
  struct Case {
    // 33 is 32 + 1, which leaves 1; -1 has all its bits set, which leaves 15.
    int given, colour;
  } cases[] = {{16, 0}, {32, 0}, {33, 1}, {10, 10}, {-1, 15}};
  for (const Case& c : cases) {
    setTextColour(console, c.given);
    EXPECT_EQ(console.textColour, c.colour) << c.given;
  }
}

TEST_F(TextOutput, MoveCursorOutsideTheGridIsError5) {
  moveCursor(console, 25, 1);
  EXPECT_EQ(cursor(), (Cursor{25, 1}));
  // Each pair is one step past a single bound with its other coordinate valid, so every bound is
  // tested by itself.
  const Cursor bad[] = {{0, 1}, {26, 1}, {1, 0}, {1, 81}};
  for (const Cursor& c : bad) {
    try {
      moveCursor(console, c.row, c.column);
      ADD_FAILURE() << c << " was accepted";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.errorNumber, 5) << c;
    }
  }
}

TEST_F(TextOutput, SetScreenModeAgainKeepsPictureAndCursorButResetsColour) {
  setTextColour(console, 4);
  moveCursor(console, 9, 9);
  printText(console, "keep");
  console.lastPoint = {1, 1};
  // The fixture's constructor made the first call, so this is the repeated one. The last point
  // goes back to (320, 100), the middle of the 640 x 200 screen.
  setScreenMode(console, kGraphicsMode);
  EXPECT_EQ(test.row(9).substr(8, 4), "keep");
  EXPECT_EQ(cursor(), (Cursor{9, 13}));
  EXPECT_EQ(console.textColour, 15);
  EXPECT_EQ(console.lastPoint.x, 320);
  EXPECT_EQ(console.lastPoint.y, 100);
}

TEST_F(TextOutput, FirstSetScreenModeClearsAndHomes) {
  // The fixture's console has its mode already, so a first call needs another console.
  TestConsole fresh;
  fresh.console.screen.pixels.fill(3);
  fresh.console.cursorRow = 7;
  setScreenMode(fresh.console, kGraphicsMode);
  EXPECT_EQ(fresh.console.screen.at(639, 199), 0);
  EXPECT_EQ(fresh.console.cursorRow, 1);
  EXPECT_THROW(setScreenMode(fresh.console, 2), RuntimeError);
}

TEST_F(TextOutput, ClearScreenClearsRow25AndResetsLastPoint) {
  moveCursor(console, 25, 1);
  printText(console, "bottom");
  console.lastPoint = {5, 5};
  setTextColour(console, 3);
  clearScreen(console);
  EXPECT_EQ(test.row(25), std::string(80, ' '));
  EXPECT_EQ(cursor(), (Cursor{1, 1}));
  EXPECT_EQ(console.lastPoint.x, 320);
  // The colour outlives clearScreen, whereas setScreenMode puts it back to 15.
  EXPECT_EQ(console.textColour, 3);
}

TEST(PlainNumberForm, MatchesTheProgramsNumberOutput) {
  struct Case {
    double number;
    const char* text;
  } cases[] = {
      {80, " 80 "},
      {0, " 0 "},
      {-5, "-5 "},
      {0.5, " .5 "},
      {static_cast<float>(1234.56), " 1234.56005859375 "},
      {static_cast<float>(0.1), " .1000000014901161 "},
      {static_cast<float>(2.9999993), " 2.999999284744263 "},
      {-0.25, "-.25 "},
      {999999999999999, " 999999999999999 "},
      {static_cast<float>(1e15), " 999999986991104 "},
      {static_cast<float>(1e16), " 1.000000027256422E+16 "},
      {static_cast<float>(3e38), " 3.000000005497756E+38 "},
      {static_cast<float>(1e-20), " 9.999999682655225E-21 "},
  };
  for (const Case& c : cases) EXPECT_EQ(plainNumberForm(c.number), c.text) << c.number;
}

TEST(PlainNumberForm, NonNumbersFromACarFileStillPrint) {
  EXPECT_EQ(plainNumberForm(std::numeric_limits<float>::quiet_NaN()), " NaN ");
  EXPECT_EQ(plainNumberForm(std::numeric_limits<float>::infinity()), " Inf ");
  EXPECT_EQ(plainNumberForm(-std::numeric_limits<float>::infinity()), "-Inf ");
}

}  // namespace
}  // namespace racetime
