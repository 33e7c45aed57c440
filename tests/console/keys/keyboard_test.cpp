// Keys, line input and the number at the start of a typed line.

#include <gtest/gtest.h>

#include "console/keys/keyboard.h"
#include "console/text/text_output.h"
#include "console/time/waits.h"
#include "support/case_name.h"
#include "support/test_console.h"

namespace racetime {
namespace {

// All three keys are due at time zero, so they can be polled without the clock moving.
TEST(PollKey, ReturnsNothingAtOnceThenKeysInOrder) {
  TestConsole test(TestConsole::withKeys("{at 0}s{at 0}{Up}{at 0}7"));
  Console& console = test.console;
  const Nanos before = test.platform.now();
  EXPECT_EQ(pollKey(console), "s");
  // An arrow key arrives as one key value, so a single poll takes it whole.
  EXPECT_EQ(pollKey(console), extendedKey(72));
  EXPECT_EQ(pollKey(console), "7");
  // An empty key means that nothing is waiting; the read loop in the next test ends on it.
  EXPECT_EQ(pollKey(console), "");
  EXPECT_EQ(test.platform.now(), before) << "polling never waits";
}

TEST(PollKey, TypeAheadHoldsFifteenKeysAndDropsTheRest) {
  // 20 is just past the limit of fifteen and 200000 is far past it; both must leave the same
  // fifteen keys.
  for (const int count : {20, 200000}) {
    SCOPED_TRACE(count);
    std::string script;
    for (int i = 0; i < count; ++i) script += "{at 1}" + std::string(1, static_cast<char>('a' + i % 26));
    // This key has to come due after the pause ends, when there is room again; typed during the
    // pause it would be dropped like the rest.
    script += "{at 3}z";
    TestConsole test(TestConsole::withKeys(script));
    pause(test.console, 2000);  // busy while all of them are typed
    std::string read;
    for (Key key = pollKey(test.console); !key.empty(); key = pollKey(test.console)) read += key;
    // The oldest keys are kept and the later ones lost: i = 0 to 14 gives a to o.
    EXPECT_EQ(read, "abcdefghijklmno");
    EXPECT_EQ(waitKey(test.console), "z") << "the key after them is typed at its time";
  }
}

TEST(WaitKey, AKeyArrivesAtTheIdlePointAndTakesVirtualTime) {
  TestConsole test(TestConsole::withKeys("x"));
  EXPECT_EQ(waitKey(test.console), "x");
  // A key without a time in the script is typed this long after the wait begins, here at clock
  // zero.
  EXPECT_EQ(test.platform.now(), kScriptKeyDelay);
  EXPECT_EQ(test.platform.idlePoints(), 1);
}

struct LineCase {
  const char* what;
  const char* keys;
  double number;
  const char* echo;  // what stays on the screen after "? "
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of LineCase
// for failures to show text instead of raw bytes.
void PrintTo(const LineCase& c, std::ostream* out) { *out << c.what << ": " << c.keys; }

class InputNumber : public ::testing::TestWithParam<LineCase> {};

TEST_P(InputNumber, EditsTheLineAndReadsItsLeadingNumber) {
  const LineCase& c = GetParam();
  TestConsole test(TestConsole::withKeys(c.keys));
  setScreenMode(test.console, kGraphicsMode);
  moveCursor(test.console, 22, 37);
  EXPECT_EQ(inputNumber(test.console), c.number);
  EXPECT_EQ(test.row(22).substr(36, 2), "? ");
  const std::string echo = c.echo;
  // Columns count from 1 but string indexes from 0, so the prompt at column 37 is index 36 and
  // typing starts at 38, leaving 80 - 38 = 42 places. Comparing all of them catches an erased
  // character that stays visible: "12{Bksp}5" must show 15 and then 40 blanks.
  EXPECT_EQ(test.row(22).substr(38), echo + std::string(42 - echo.size(), ' '));
  EXPECT_EQ(test.console.cursorRow, 23);
  EXPECT_EQ(test.console.cursorColumn, 1);
}

// A blank before the number is skipped, but one inside it ends it: "2{F1}3" gives 2, not 23.
INSTANTIATE_TEST_SUITE_P(
    Cases, InputNumber,
    ::testing::Values(LineCase{"backspace", "12{Bksp}5{Enter}", 15, "15"},
                      LineCase{"left acts as backspace", "12{Left}5{Enter}", 15, "15"},
                      LineCase{"escape clears the line", "7{Esc}3{Enter}", 3, "3"},
                      LineCase{"enter at once", "{Enter}", 0, ""},
                      LineCase{"backspace on an empty line", "{Bksp}{Esc}9{Enter}", 9, "9"},
                      LineCase{"letters", "x{Enter}", 0, "x"}, LineCase{"leading blank", " 4{Enter}", 4, " 4"},
                      LineCase{"decimal", "4.5{Enter}", 4.5, "4.5"},
                      LineCase{"a key without a character shows as a blank", "2{F1}3{Enter}", 2, "2 3"},
                      LineCase{"a tab ends the number and shows as a blank", "1{Tab}2{Enter}", 1, "1 2"},
                      LineCase{"a tab before the number is a blank", "{Tab}7{Enter}", 7, " 7"}),
    CaseNamedByWhat());

TEST(ReadLine, CursorCellIsShownInvertedWhileWaiting) {
  RecordingPlatform platform(TestConsole::withKeys("a{Enter}"));
  Console console(platform);
  setScreenMode(console, kGraphicsMode);
  // Cells are 8 pixels wide and high, so cell (5, 5) starts at pixel (4 * 8, 4 * 8) = (32, 32).
  console.screen.set(33, 33, 4);  // a red pixel in the cell at (5, 5)
  moveCursor(console, 5, 5);
  EXPECT_EQ(readLine(console), "a");
  // One picture is recorded for each key waited for: before "a" and before Enter.
  ASSERT_EQ(platform.seen.size(), 2u);
  EXPECT_EQ(platform.seen[0].at(32, 32), 15) << "black shows as bright white";
  // Inverting is an exclusive or with 15: 4 becomes 11, and 0 becomes 15.
  EXPECT_EQ(platform.seen[0].at(33, 33), 11) << "red shows as its inverse";
  EXPECT_EQ(platform.seen[1].at(40, 32), 15) << "the mark moved to the next cell";
  EXPECT_EQ(readScreenRow(platform.seen[1], 5).substr(4, 1), "a");
  EXPECT_EQ(console.screen.at(40, 32), 0) << "no mark is left behind";
}

// "a" fills column 80 of row 5 and "b" wraps to row 6. The first backspace erases "b", the second
// steps back over the row's edge to erase "a", and "c" takes its place.
TEST(ReadLine, BackspaceAtColumnOneGoesBackToTheRowAbove) {
  TestConsole test(TestConsole::withKeys("ab{Bksp}{Bksp}c{Enter}"));
  setScreenMode(test.console, kGraphicsMode);
  moveCursor(test.console, 5, 80);
  EXPECT_EQ(readLine(test.console), "c");
  EXPECT_EQ(test.row(5)[79], 'c');
  EXPECT_EQ(test.row(6)[0], ' ');
}

TEST(ReadLine, KeepsAtMost255Characters) {
  // The 45 keys past the limit are ignored, yet Enter must still end the line.
  TestConsole test(TestConsole::withKeys(std::string(300, '1') + "{Enter}"));
  setScreenMode(test.console, kGraphicsMode);
  EXPECT_EQ(readLine(test.console), std::string(255, '1'));
}

TEST(ReadLine, TakesControlKeysIntoTheLineAndEchoesThemAsBlanks) {
  HeadlessOptions options;
  for (const char* key : {"4", "\x01", "\x1a", "5", "\r"}) addScriptKey(options.keys, Key(key));
  TestConsole test(options);
  setScreenMode(test.console, kGraphicsMode);
  moveCursor(test.console, 5, 1);
  // The literal is split because a hex escape takes every hex digit after it, so "\x1a5" would be
  // read as one escape.
  EXPECT_EQ(readLine(test.console),
            "4\x01\x1a"
            "5");
  EXPECT_EQ(test.row(5).substr(0, 5), "4  5 ");
  // The control character ends the number, so the result is 4 and not 45.
  EXPECT_EQ(leadingNumber("4\x01\x1a"
                          "5"),
            4);
}

// Reading stops at the first character that cannot continue the number: "&18" is octal and 8 is no
// octal digit, so it gives 1. An exponent without digits is left out, so "3E+" gives 3.
TEST(LeadingNumber, ReadsTheNumberAtTheStartOfTheLine) {
  struct Case {
    const char* text;
    double number;
    // clang-format off
  } cases[] = {
      {"", 0},       {"   ", 0},       {"abc", 0},       {"12abc", 12},     {"3.7", 3.7},
      {"2,5", 2},    {" \t\n8", 8},    {"-4", -4},       {"+6", 6},         {".5", 0.5},
      {"1.5E2", 150}, {"1.5d2", 150},  {"2e-1", 0.2},    {"3E", 3},         {"3E+", 3},
      {"&H1F", 31},  {"&hff", 255},    {"&O17", 15},     {"&Q17", 15},      {"&17", 15},
      {"&B101", 5},  {"&18", 1},       {"&", 0},         {"&Hz", 0},        {"- 5", 0},
      {"1.2.3", 1.2},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(leadingNumber(c.text), c.number) << '"' << c.text << '"';
}

}  // namespace
}  // namespace racetime
