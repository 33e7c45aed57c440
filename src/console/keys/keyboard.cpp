#include "console/keys/keyboard.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "console/keys/key_codes.h"
#include "console/keys/key_queue.h"
#include "console/platform.h"
#include "console/text/text_output.h"

namespace racetime {

namespace {

constexpr std::size_t kLineLimit = 255;

// Each pixel's colour c becomes 15 - c, which for the colours 0 to 15 is c
// with its four bits flipped: a row of the cell's eight pixels at a time.
void invertCell(Screen& screen, int row, int column) {
  constexpr std::uint64_t kFlip = 0x0F0F0F0F0F0F0F0FULL;
  static_assert(kCellSize == sizeof kFlip);
  for (int y = (row - 1) * kCellSize; y < row * kCellSize; ++y) {
    std::uint8_t* pixels = screen.row(y) + (column - 1) * kCellSize;
    std::uint64_t eight;
    std::memcpy(&eight, pixels, sizeof eight);
    eight ^= kFlip;
    std::memcpy(pixels, &eight, sizeof eight);
  }
}

// The cell the next character goes to; a pending wrap shows at (24, 1) after
// the scroll, so the mark goes to the last cell of row 24 meanwhile.
void cursorCell(const Console& console, int& row, int& column) {
  row = console.cursorRow;
  column = console.cursorColumn == 0 ? kTextColumns : console.cursorColumn;
}

// Removes the last echoed character: back one cell, a blank there, and the
// cursor back onto it.
void eraseBack(Console& console) {
  int row = console.cursorRow;
  int column = console.cursorColumn - 1;
  if (console.cursorColumn == 0) column = kTextColumns;
  if (column < 1) {
    column = kTextColumns;
    row = row > 1 ? row - 1 : 1;
  }
  moveCursor(console, row, column);
  printText(console, " ");
  moveCursor(console, row, column);
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

double basedNumber(std::string_view text, std::size_t pos, int base) {
  double value = 0;
  for (; pos < text.size(); ++pos) {
    const char c = text[pos];
    int digit;
    if (isDigit(c))
      digit = c - '0';
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else
      break;
    if (digit >= base) break;
    value = value * base + digit;
  }
  return value;
}

}  // namespace

Key pollKey(Console& console) {
  console.platform.pumpInput();
  KeyQueue& keys = console.platform.typeAhead();
  if (keys.empty()) return {};
  return keys.pop();
}

Key waitKey(Console& console) {
  for (;;) {
    Key key = pollKey(console);
    if (!key.empty()) return key;
    console.platform.waitForInput(console.screen);
  }
}

std::string readLine(Console& console) {
  std::string line;
  for (;;) {
    int row, column;
    cursorCell(console, row, column);
    invertCell(console.screen, row, column);
    Key key = waitKey(console);
    invertCell(console.screen, row, column);
    if (key.size() == 1 && key[0] == keyCode::enter) return line;
    const bool back = (key.size() == 1 && key[0] == keyCode::backspace) ||
                      (key.size() == 2 && key[1] == static_cast<char>(scanCode::left));
    if (back) {
      if (!line.empty()) {
        line.pop_back();
        eraseBack(console);
      }
      continue;
    }
    if (key.size() == 1 && key[0] == keyCode::escape) {
      while (!line.empty()) {
        line.pop_back();
        eraseBack(console);
      }
      continue;
    }
    if (line.size() >= kLineLimit) continue;
    // Every other key is taken into the line, so a Tab or a control key ends
    // the number there. A key without a character is stored as code 0; it and
    // the control characters echo as a blank cell, not as their glyphs.
    const char stored = key.size() == 2 ? '\0' : key[0];
    line += stored;
    const char text[1] = {static_cast<unsigned char>(stored) < 32 ? '\0' : stored};
    // Echoed character by character: the fit rule never moves an echo.
    printText(console, std::string_view(text, 1));
  }
}

double inputNumber(Console& console, std::string_view prompt) {
  // The prompt is written where the cursor stands, without the fit rule.
  for (char c : prompt) {
    const char text[1] = {c};
    printText(console, std::string_view(text, 1));
  }
  printText(console, "?");
  printText(console, " ");
  const std::string line = readLine(console);
  endLine(console);
  return leadingNumber(line);
}

double leadingNumber(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && isBlank(text[pos])) ++pos;
  if (pos < text.size() && text[pos] == '&') {
    ++pos;
    if (pos < text.size()) {
      switch (text[pos]) {
        case 'H':
        case 'h': return basedNumber(text, pos + 1, 16);
        case 'O':
        case 'o':
        case 'Q':
        case 'q': return basedNumber(text, pos + 1, 8);
        case 'B':
        case 'b': return basedNumber(text, pos + 1, 2);
        default: return basedNumber(text, pos, 8);
      }
    }
    return 0;
  }
  // Copy the longest prefix of the decimal form, then let strtod read it.
  std::string number;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) number += text[pos++];
  bool anyDigit = false;
  while (pos < text.size() && isDigit(text[pos])) {
    number += text[pos++];
    anyDigit = true;
  }
  if (pos < text.size() && text[pos] == '.') {
    number += text[pos++];
    while (pos < text.size() && isDigit(text[pos])) {
      number += text[pos++];
      anyDigit = true;
    }
  }
  if (!anyDigit) return 0;
  if (pos < text.size() && (text[pos] == 'E' || text[pos] == 'e' || text[pos] == 'D' || text[pos] == 'd')) {
    std::string exponent = "e";
    std::size_t p = pos + 1;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) exponent += text[p++];
    bool expDigit = false;
    while (p < text.size() && isDigit(text[p])) {
      exponent += text[p++];
      expDigit = true;
    }
    if (expDigit) number += exponent;
  }
  return std::strtod(number.c_str(), nullptr);
}

}  // namespace racetime
