#include "console/text/text_output.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "console/text/font.h"
#include "system/runtime_error.h"

namespace racetime {

namespace {

constexpr int kScrollRows = 24;  // rows 1 to 24 scroll; row 25 never does

// Moves text rows 2 to 24 up one row and blanks row 24; row 25 stays. A
// text row at a time, top first: each is copied whole onto the row above,
// which it does not overlap, so the copy need not allow for an overlap (a
// move that does is many times slower under the sanitizers).
void scrollUp(Screen& screen) {
  constexpr int rowBytes = kCellSize * kScreenWidth;
  for (int row = 1; row < kScrollRows; ++row)
    std::memcpy(screen.row((row - 1) * kCellSize), screen.row(row * kCellSize), rowBytes);
  std::memset(screen.row((kScrollRows - 1) * kCellSize), 0, rowBytes);
}

static_assert(std::endian::native == std::endian::little, "cells are written as 8-byte words");

// For each glyph row, its eight pixels as eight bytes of 0xFF (lit) or 0.
constexpr std::array<std::uint64_t, 256> kRowMasks = [] {
  std::array<std::uint64_t, 256> masks{};
  for (int bits = 0; bits < 256; ++bits) {
    std::uint8_t bytes[8];
    for (int x = 0; x < 8; ++x) bytes[x] = (bits & (0x80 >> x)) ? 0xFF : 0;
    std::uint64_t mask = 0;
    for (int x = 7; x >= 0; --x) mask = (mask << 8) | bytes[x];  // byte x = pixel x in memory
    masks[bits] = mask;
  }
  return masks;
}();

// Replaces the whole cell: glyph pixels in the text colour, the rest colour 0.
void drawCell(Console& console, int row, int column, unsigned char code) {
  const Glyph& glyph = fontGlyph(code);
  const std::uint64_t ink = 0x0101010101010101ULL * static_cast<std::uint8_t>(console.textColour);
  for (int y = 0; y < kCellSize; ++y) {
    std::uint8_t* out = console.screen.row((row - 1) * kCellSize + y) + (column - 1) * kCellSize;
    const std::uint64_t pixels = kRowMasks[glyph[y]] & ink;
    std::memcpy(out, &pixels, sizeof pixels);
  }
}

// Writes one character at the cursor and moves on; `lastOfText` defers the
// scroll when this character fills column 80 of the bottom row.
void writeCharacter(Console& console, unsigned char code, bool lastOfText) {
  if (console.cursorColumn == 0) {  // a wrap is pending on row 24
    scrollUp(console.screen);
    console.cursorRow = kScrollRows;
    console.cursorColumn = 1;
  }
  drawCell(console, console.cursorRow, console.cursorColumn, code);
  ++console.cursorColumn;
  if (console.cursorColumn <= kTextColumns) return;
  if (console.cursorRow + 1 < kTextRows) {
    ++console.cursorRow;
    console.cursorColumn = 1;
  } else if (lastOfText) {
    console.cursorRow = kScrollRows;
    console.cursorColumn = 0;
  } else {
    scrollUp(console.screen);
    console.cursorRow = kScrollRows;
    console.cursorColumn = 1;
  }
}

void applyFitRule(Console& console, std::size_t length) {
  if (length <= static_cast<std::size_t>(kTextColumns) &&
      console.cursorColumn + static_cast<int>(length) - 1 > kTextColumns)
    endLine(console);
}

void writeText(Console& console, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    writeCharacter(console, static_cast<unsigned char>(text[i]), i + 1 == text.size());
}

// Digits of a finite non-zero magnitude rounded to 16 significant figures:
// returns the digit string without trailing zeros and sets `pointAfter`, the
// position of the decimal point counted from the first digit.
std::string sixteenDigits(double magnitude, int& pointAfter) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.15e", magnitude);  // d.ddddddddddddddde+XX
  std::string digits;
  digits += buffer[0];
  digits.append(buffer + 2, 15);
  pointAfter = std::atoi(std::strchr(buffer, 'e') + 1) + 1;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return digits;
}

}  // namespace

void setScreenMode(Console& console, int mode) {
  if (mode != kGraphicsMode) throw RuntimeError{error::illegalFunctionCall, place::setScreenMode};
  if (console.displayMode != kGraphicsMode) {
    console.displayMode = kGraphicsMode;
    console.screen.pixels.fill(0);
    console.cursorRow = 1;
    console.cursorColumn = 1;
  }
  console.textColour = 15;
  console.fillColour = 15;
  console.lastPoint = {320, 100};
}

void clearScreen(Console& console) {
  console.screen.pixels.fill(0);
  console.cursorRow = 1;
  console.cursorColumn = 1;
  console.lastPoint = {320, 100};
}

void setTextColour(Console& console, int colour) { console.textColour = colour & 15; }

void moveCursor(Console& console, int row, int column) {
  if (row < 1 || row > kTextRows || column < 1 || column > kTextColumns)
    throw RuntimeError{error::illegalFunctionCall, place::moveCursor};
  console.cursorRow = row;
  console.cursorColumn = column;
}

void printText(Console& console, std::string_view text) {
  if (text.empty()) return;
  applyFitRule(console, text.size());
  writeText(console, text);
}

void printNumber(Console& console, double number) { printText(console, plainNumberForm(number)); }

void printAt(Console& console, int row, int column, std::string_view text) {
  moveCursor(console, row, column);
  printText(console, text);
}

void endLine(Console& console) {
  console.cursorColumn = 1;
  if (console.cursorRow >= kScrollRows) {
    scrollUp(console.screen);
    console.cursorRow = kScrollRows;
  } else {
    ++console.cursorRow;
  }
}

std::string plainNumberForm(double number) {
  if (std::isnan(number)) return " NaN ";
  std::string out = std::signbit(number) && number != 0 ? "-" : " ";
  const double magnitude = std::fabs(number);
  if (std::isinf(magnitude)) return out + "Inf ";
  if (magnitude == 0) return " 0 ";
  if (magnitude < 1e15 && magnitude == std::floor(magnitude)) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%.0f", magnitude);
    return out + buffer + " ";
  }
  int pointAfter = 0;
  const std::string digits = sixteenDigits(magnitude, pointAfter);
  const int count = static_cast<int>(digits.size());
  if (pointAfter > 16 || pointAfter < -15) {
    // Too many places for the plain form: d.dddE+XX.
    out += digits.substr(0, 1);
    if (count > 1) out += "." + digits.substr(1);
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "E%+03d", pointAfter - 1);
    return out + exponent + " ";
  }
  if (pointAfter <= 0) {
    out += "." + std::string(-pointAfter, '0') + digits;
  } else if (pointAfter >= count) {
    out += digits + std::string(pointAfter - count, '0');
  } else {
    out += digits.substr(0, pointAfter) + "." + digits.substr(pointAfter);
  }
  return out + " ";
}

}  // namespace racetime
