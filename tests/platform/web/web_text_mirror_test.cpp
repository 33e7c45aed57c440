/*
 * Checks the plain text taken from a drawn screen: the line that asks for input, and the whole
 * screen's words tidied for a reader. Text is printed on a test console, readScreenText turns the
 * screen back into rows of characters, and promptLine or readerText works on those rows. Tables of
 * named cases drive both, and two tests also read cells that match no glyph as blanks.
 */
#include "platform/web/web_text_mirror.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/graphics/graphics.h"
#include "console/text/text_output.h"
#include "support/case_name.h"
#include "support/test_console.h"

namespace racetime {
namespace {

// Rows and columns count from 1, so {22, 1} is the left end of row 22. A hex escape takes in every
// hex digit after it, so a text must not go on with 0-9 or A-F right after "\xB3".
struct Line {
  int row;
  int column;
  std::string text;  // in the PC character set: "\xB3" a box's edge, "\xDB" the cursor's block
};

struct PromptCase {
  const char* name;
  std::vector<Line> lines;
  std::string expected;
};

class PromptLines : public testing::TestWithParam<PromptCase> {};

TEST_P(PromptLines, AreThePlainTextOfTheLineThatAsks) {
  TestConsole test;
  for (const Line& line : GetParam().lines) printAt(test.console, line.row, line.column, line.text);
  EXPECT_EQ(promptLine(readScreenText(test.console.screen)), GetParam().expected);
}

// A long run of blanks means different things in the two rows: in row 22 it shrinks to one blank
// and the text goes on, in row 15 it ends the prompt.
const PromptCase kCases[] = {
    {"a blank screen asks nothing", {}, ""},
    {"the menu on row 22",
     {{22, 1, "[S]elect car  [M]ore cars  [T]oggle sound"}},
     "[S]elect car [M]ore cars [T]oggle sound"},
    {"a car prompt without its cursor's block",
     {{22, 1, "SELECT CAR 1            (1-16)    : ? \xDB"}},
     "SELECT CAR 1 (1-16) : ?"},
    {"a car prompt with a number typed",
     {{22, 1, "SELECT CAR 2            (1-17)    : ? 12\xDB"}},
     "SELECT CAR 2 (1-17) : ? 12"},
    {"row 22 taken from its first character", {{22, 4, "CAR SCALE   [S]hort"}}, "CAR SCALE [S]hort"},
    {"text on other rows is no prompt", {{20, 1, "NOTE: The greater the downward concavity"}}, ""},
    {"a box's edge on row 22 is no prompt", {{22, 1, "\xB3  12"}}, ""},
    {"the status window's prompt up to the box's edge",
     {{15, 4, "\xB3PRESS ANY KEY TO CONTINUE              \xB3\xB3TAKEOVER"}},
     "PRESS ANY KEY TO CONTINUE"},
    {"the status window's prompt up to the blanks before a drawn edge",
     {{15, 5, "PRESS ANY KEY TO START RACE            ?   ?"}},
     "PRESS ANY KEY TO START RACE"},
    {"the status window's prompt before row 22's text",
     {{15, 5, "PRESS ANY KEY TO START RACE"}, {22, 1, "Clock"}},
     "PRESS ANY KEY TO START RACE"},
};

INSTANTIATE_TEST_SUITE_P(Screens, PromptLines, testing::ValuesIn(kCases), CaseNamedByName{});

// This runs as PromptLines, the table's tests as Screens/PromptLines, so a filter on
// "PromptLines.*" picks only this one.
TEST(PromptLines, AreTheSameWithUnmatchedCellsReadAsBlanks) {
  for (const PromptCase& c : kCases) {
    // A new console for each case, or row 15 of one case would still be there to answer for the
    // next.
    TestConsole test;
    for (const Line& line : c.lines) printAt(test.console, line.row, line.column, line.text);
    EXPECT_EQ(promptLine(readScreenText(test.console.screen, ' ')), c.expected) << c.name;
  }
}

struct ReaderCase {
  const char* name;
  std::string screenText;  // rows as readScreenText gives them, "\n" after each
  std::string expected;
};

class ReaderTexts : public testing::TestWithParam<ReaderCase> {};

TEST_P(ReaderTexts, HaveSingleBlanksAndNoEmptyRows) {
  EXPECT_EQ(readerText(GetParam().screenText), GetParam().expected);
}

const ReaderCase kReaderCases[] = {
    {"a blank screen says nothing", std::string(25, '\n'), ""},
    {"a row's runs of blanks are one blank, its ends none", "   1     Buick Grand National      4/sp Auto   \n",
     "1 Buick Grand National 4/sp Auto\n"},
    {"empty rows are left out", "\n  A  \n\n\nB\n\n", "A\nB\n"},
    {"other characters stay", "\xE2\x94\x82 CAR #  ?\xE2\x96\x88\n", "\xE2\x94\x82 CAR # ?\xE2\x96\x88\n"},
};

INSTANTIATE_TEST_SUITE_P(Texts, ReaderTexts, testing::ValuesIn(kReaderCases), CaseNamedByName{});

// The chart's curves and the frame's lines match no glyph: as blanks, they
// leave only the screen's words.
TEST(ReaderTexts, GiveThePromptAndNotTheCurvesDrawnBesideIt) {
  TestConsole test;
  printAt(test.console, 22, 1, "SELECT CAR 1            (1-16)    : ? \xDB");
  // The line ends at y = 150, in row 19, and so stays clear of the prompt in row 22, y 168 to 175.
  drawLine(test.console, 0, 0, 639, 150, 10);
  const std::string text = readerText(readScreenText(test.console.screen, ' '));
  // Unlike promptLine, readerText keeps the cursor's block, here as its three UTF-8 bytes.
  EXPECT_EQ(text, "SELECT CAR 1 (1-16) : ? \xE2\x96\x88\n");
}

}  // namespace
}  // namespace racetime
