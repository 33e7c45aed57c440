#pragma once
// The 640 x 200 screen of colour numbers, and its fixed 16-colour palette.

#include <array>
#include <cstdint>

namespace racetime {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 200;
constexpr int kTextRows = 25;
constexpr int kTextColumns = 80;
constexpr int kCellSize = 8;

struct Rgb {
  std::uint8_t r, g, b;
};

// The standard 16-colour PC palette (the EGA default), never changed.
// clang-format off
constexpr std::array<Rgb, 16> kPalette{{
    {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
    {170, 0, 0},     {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
    {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
    {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255},
}};
// clang-format on

struct Screen {
  // Row-major: pixel (x, y) is pixels[y * kScreenWidth + x]; values 0 to 15.
  std::array<std::uint8_t, kScreenWidth * kScreenHeight> pixels{};

  std::uint8_t at(int x, int y) const { return pixels[y * kScreenWidth + x]; }
  void set(int x, int y, int colour) { pixels[y * kScreenWidth + x] = static_cast<std::uint8_t>(colour & 15); }
  std::uint8_t* row(int y) { return pixels.data() + y * kScreenWidth; }
  const std::uint8_t* row(int y) const { return pixels.data() + y * kScreenWidth; }
};

// Display modes: the program runs in the 640 x 200, 16-colour graphics mode;
// it starts in text mode and returns to it at its end.
constexpr int kTextMode = 0;
constexpr int kGraphicsMode = 8;

}  // namespace racetime
