// For the end-to-end tests: reads an animated GIF with giflib and prints
// "WIDTHxHEIGHT FRAMES HUNDREDTHS" (the sum of the delays); exit status 1 with
// the reason when the file is no complete GIF.

#include <iostream>

#include "support/gif_decode.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: gif_frames FILE.gif\n";
    return 2;
  }
  racetime::DecodedGif gif;
  std::string error;
  if (!racetime::decodeGif(argv[1], gif, error, false)) {
    std::cerr << "gif_frames: " << error << "\n";
    return 1;
  }
  std::cout << gif.width << "x" << gif.height << " " << gif.frames.size() << " " << gif.delayBefore(gif.frames.size())
            << "\n";
  return 0;
}
