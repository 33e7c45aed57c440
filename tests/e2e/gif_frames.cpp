// For the end-to-end tests: reads an animated GIF with giflib and prints
// "WIDTHxHEIGHT FRAMES HUNDREDTHS" (the sum of the delays); exit status 1 with
// the reason when the file is no complete GIF.
// With --first PNG and --last PNG it also checks that the GIF's colours are
// the palette's and that its first and last pictures are screen pixels at one
// scale (each a block of GIF pixels of one colour), and writes them as screen
// shots are written (640 x 200, indexed), to be compared with the program's
// shots.

#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>

#include "platform/screen_shot.h"
#include "support/gif_decode.h"

namespace {

// The screen a picture of `gif` shows; false where a block of GIF pixels
// that a screen pixel makes holds two colours.
bool screenOf(const racetime::DecodedGif& gif, const std::vector<std::uint8_t>& canvas, racetime::Screen& screen) {
  const int columns = gif.width / racetime::kScreenWidth;
  const int rows = gif.height / racetime::kScreenHeight;
  for (int y = 0; y < gif.height; ++y) {
    for (int x = 0; x < gif.width; ++x) {
      const std::uint8_t colour = canvas[static_cast<std::size_t>(y) * gif.width + x];
      if (x % columns == 0 && y % rows == 0) screen.set(x / columns, y / rows, colour);
      if (colour != screen.pixels[static_cast<std::size_t>(y / rows) * racetime::kScreenWidth + x / columns])
        return false;
    }
  }
  return true;
}

bool checkPictures(const racetime::DecodedGif& gif, std::string& error) {
  if (gif.colours.size() != 16) {
    error = "the GIF has " + std::to_string(gif.colours.size()) + " colours, not the palette's 16";
    return false;
  }
  for (int i = 0; i < 16; ++i) {
    const racetime::Rgb& c = gif.colours[i];
    if (c.r != racetime::kPalette[i].r || c.g != racetime::kPalette[i].g || c.b != racetime::kPalette[i].b) {
      error = "the GIF's colour " + std::to_string(i) + " is not the palette's";
      return false;
    }
  }
  if (gif.width % racetime::kScreenWidth != 0 || gif.height % racetime::kScreenHeight != 0) {
    error =
        "the GIF's " + std::to_string(gif.width) + " x " + std::to_string(gif.height) + " is no scale of the screen";
    return false;
  }
  racetime::Screen screen;
  for (const racetime::DecodedFrame* frame : {&gif.frames.front(), &gif.frames.back()}) {
    if (!screenOf(gif, frame->canvas, screen)) {
      error = "a picture is not made of whole screen pixels";
      return false;
    }
  }
  return true;
}

bool writeScreen(const racetime::DecodedGif& gif, const std::vector<std::uint8_t>& canvas, const std::string& path,
                 std::string& error) {
  racetime::Screen screen;
  screenOf(gif, canvas, screen);
  return racetime::writeScreenPng(screen, path, error);
}

}  // namespace

int main(int argc, char** argv) {
  std::string gifPath, firstPath, lastPath;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if ((arg == "--first" || arg == "--last") && i + 1 < argc) {
      (arg == "--first" ? firstPath : lastPath) = argv[++i];
    } else if (gifPath.empty() && !arg.starts_with("--")) {
      gifPath = arg;
    } else {
      gifPath.clear();
      break;
    }
  }
  if (gifPath.empty()) {
    std::cerr << "usage: gif_frames FILE.gif [--first FIRST.png] [--last LAST.png]\n";
    return 2;
  }
  const bool pictures = !firstPath.empty() || !lastPath.empty();
  racetime::DecodedGif gif;
  std::string error;
  if (!racetime::decodeGif(gifPath, gif, error, pictures, true) ||
      (pictures && (!checkPictures(gif, error) ||
                    (!firstPath.empty() && !writeScreen(gif, gif.frames.front().canvas, firstPath, error)) ||
                    (!lastPath.empty() && !writeScreen(gif, gif.frames.back().canvas, lastPath, error))))) {
    std::cerr << "gif_frames: " << (error.empty() ? "the GIF holds no picture" : error) << "\n";
    return 1;
  }
  std::cout << gif.width << "x" << gif.height << " " << gif.frames.size() << " " << gif.delayBefore(gif.frames.size())
            << "\n";
  return 0;
}
