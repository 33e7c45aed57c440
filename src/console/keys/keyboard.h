#pragma once
// Keyboard and line input: single keys without echo, and typed numbers.

#include <string>
#include <string_view>

#include "console/keys/key_codes.h"

namespace racetime {

struct Console;

// The next waiting key, or "" at once when none is waiting. No echo.
Key pollKey(Console& console);

// The key wait: the next key, waiting for one when none is queued. The wait
// blocks on the platform; it never spins.
Key waitKey(Console& console);

// Reads one line with editing (Backspace, Left, Escape; at most 255
// characters), the cell at the cursor shown inverted while it waits. Every
// other key but Enter goes into the line: a key without a character as code 0,
// a control key (Tab, Ctrl+letter) as its code; both echo as a blank cell.
std::string readLine(Console& console);

// Prints the prompt and "? ", reads a line, ends the line and returns the
// number at the line's start.
double inputNumber(Console& console, std::string_view prompt = {});

// The number at the start of a text: signs, decimals, exponents with E or D,
// &H, &O, &Q, &B and & octal. Leading blanks, tabs and line feeds are
// skipped; no number at all reads as 0.
double leadingNumber(std::string_view text);

}  // namespace racetime
