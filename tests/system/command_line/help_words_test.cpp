// The help's wrapping and the nearest names a message suggests.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "system/command_line/command_mistakes.h"
#include "system/command_line/help_formatter.h"

namespace racetime {
namespace {

// A final line break adds no empty line, and an empty text gives no lines.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(HelpWords, TextIsWrappedAtBlanksUnderItsColumn) {
  // The text starts at column 10, and the first line's blanks are left to the caller. "one two"
  // ends at 17 and " three" would reach 23, past 20; "three four" ends at exactly 20 and still
  // fits.
  const std::string text = wrapText("one two three four five six", 10, 10, 20);
  EXPECT_EQ(text, "one two\n          three four\n          five six");
  EXPECT_EQ(wrapText("a\nb c", 0, 2), "a\n  b c") << "a line break starts a new line";
  EXPECT_EQ(wrapText("  spaced   out  ", 0, 0), "spaced out");
  EXPECT_EQ(wrapText("short " + std::string(30, 'x'), 0, 4, 20), "short\n    " + std::string(30, 'x'))
      << "a word longer than the line stands alone";
}

TEST(HelpWords, EveryCharacterIsOneColumn) {
  // Twenty characters of two bytes each fit a line of twenty columns.
  std::string word;
  for (int i = 0; i < 9; ++i) word += "\u00E9";
  // Each word is 9 columns but 18 bytes in UTF-8. The pair with its blank takes 19 columns and "
  // x" would make 21, so x moves down; counted in bytes, the pair's 37 would not fit.
  const std::vector<std::string> lines = linesOf(wrapText(word + " " + word + " x", 0, 0, 20));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], word + " " + word);
  EXPECT_EQ(lines[1], "x");
}

TEST(HelpWords, TheNearestNamesAreThoseFewEditsAway) {
  const std::vector<std::string> commands = {"list", "show", "add", "set", "remove", "reset", "league", "help"};
  EXPECT_EQ(nearestNames("lst", commands), std::vector<std::string>{"list"});
  EXPECT_EQ(nearestNames("shwo", commands), std::vector<std::string>{"show"}) << "two swapped count as one";
  EXPECT_EQ(nearestNames("leage", commands), std::vector<std::string>{"league"});
  EXPECT_EQ(nearestNames("rest", commands), (std::vector<std::string>{"reset"}));
  EXPECT_EQ(nearestNames("paint", commands), std::vector<std::string>{}) << "nothing near";
  EXPECT_EQ(nearestNames("x", commands), std::vector<std::string>{}) << "one letter is near everything short";
  // Dropping r gives set and adding e gives reset, one edit each, so both come back; "rest" above
  // is one edit from reset but two from set.
  EXPECT_EQ(nearestNames("rset", commands), (std::vector<std::string>{"set", "reset"}))
      << "every name at the least distance, in their order";
}

}  // namespace
}  // namespace racetime
