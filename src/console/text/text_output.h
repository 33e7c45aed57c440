#pragma once
// Text on the screen: the screen mode, the cursor and colour, and printing at
// the cursor with the fit rule, wrapping and scrolling.

#include <string>
#include <string_view>

namespace racetime {

struct Console;

void setScreenMode(Console& console, int mode);
void clearScreen(Console& console);
// The colour's low four bits: 16 gives 0, 33 gives 1.
void setTextColour(Console& console, int colour);
// Error 5 outside rows 1 to 25 and columns 1 to 80 (the function-key line is
// never shown, so row 25 is always free for text). Drops a pending wrap.
void moveCursor(Console& console, int row, int column);
// Fit rule, then the characters at the cursor, wrapping and scrolling.
void printText(Console& console, std::string_view text);
// The number's plain form, with the fit rule.
void printNumber(Console& console, double number);
void endLine(Console& console);
// moveCursor, then printText: a text at row and column, the line not ended.
void printAt(Console& console, int row, int column, std::string_view text);

// The plain number form: " 80 ", "-5 ", " .5 ", " 1234.56005859375 ".
std::string plainNumberForm(double number);

}  // namespace racetime
