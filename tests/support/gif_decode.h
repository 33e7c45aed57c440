#pragma once
// Animated GIFs read back with giflib, for tests: each frame's rectangle and
// delay, and the whole picture after each frame.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "console/screen.h"

namespace racetime {

struct DecodedFrame {
  int left = 0, top = 0, width = 0, height = 0;
  int delay = 0;     // hundredths of a second
  int disposal = 0;  // 1: left in place
  bool transparent = false;
  std::vector<std::uint8_t> canvas;  // colour numbers of the whole picture after this frame
};

struct DecodedGif {
  int width = 0, height = 0;
  std::vector<Rgb> colours;  // the global colour table
  int loops = -1;            // the NETSCAPE2.0 loop count; -1 without one
  std::vector<DecodedFrame> frames;

  // The sum of the delays of frames [0, end).
  std::int64_t delayBefore(std::size_t end) const;
  // The frame in view `hundredths` after the start; frames.size() past the end.
  std::size_t frameAt(std::int64_t hundredths) const;
  // A canvas of 640 x 200 as a screen.
  static Screen screenOf(const std::vector<std::uint8_t>& canvas);
};

// Returns false and sets `error` when `path` is no complete GIF. Without
// `keepCanvases` the frames' canvases stay empty; with `endsOnly` only the
// first and the last frame keep theirs (a long recording's in little memory).
bool decodeGif(const std::filesystem::path& path, DecodedGif& out, std::string& error, bool keepCanvases = true,
               bool endsOnly = false);

}  // namespace racetime
