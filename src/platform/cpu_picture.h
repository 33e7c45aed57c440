#pragma once
// The window's picture built on the CPU, in the geometry the renderer's path
// draws: the screen upscaled by whole numbers with nearest-neighbour sampling,
// then scaled smoothly (bilinear, with weights of 1/256) into the 4:3 picture
// rectangle, black around (see platform/picture_geometry). Only the picture
// rows that depend on changed screen rows are drawn again: a race pass
// changes a dozen of the 200.
//
// Each screen row is converted and stretched across once when it changes;
// each picture row blends the two stretched rows it lies between. The
// weights and their rounding are those of a GL driver's bilinear filter on
// 8-bit colours, so the picture matches the renderer's within one level of a
// channel.

#include <cstdint>
#include <vector>

#include "console/screen.h"
#include "platform/picture_geometry.h"
#include "platform/presenter.h"

namespace racetime {

// A 32-bit pixel format: where each channel's 8 bits lie, and the bits every
// pixel carries besides (an opaque alpha).
struct PixelLayout {
  int redShift = 16;
  int greenShift = 8;
  int blueShift = 0;
  std::uint32_t opaque = 0;
  bool operator==(const PixelLayout&) const = default;
};

// Output rows y to y + height - 1, drawn.
struct RowRun {
  int y = 0;
  int height = 0;
  bool operator==(const RowRun&) const = default;
};

class CpuPicture {
 public:
  // The picture for an output of `output` pixels in `layout`.
  CpuPicture(PixelSize output, PixelLayout layout);

  PixelSize output() const { return output_; }
  PixelLayout layout() const { return layout_; }
  // Where the picture lies in the output.
  const PixelRect& picture() const { return picture_; }

  // Draws into `pixels` (the output's rows, `pitch` bytes apart) the picture
  // rows that depend on the `changed` rows of `screen`; at the first draw, or
  // with every row changed, the whole output, black bars too. Returns the runs
  // of output rows drawn, top to bottom (the whole output when it drew all):
  // within a run only the picture's columns were drawn unless the run is the
  // whole output.
  const std::vector<RowRun>& draw(const Screen& screen, const ChangedRows& changed, std::uint8_t* pixels, int pitch);

 private:
  // One output pixel's two screen pixels along an axis, and the weight of
  // the second in 1/256 (0: the first alone).
  struct Tap {
    int first = 0;
    int second = 0;
    int weight = 0;
  };

  static std::vector<Tap> taps(int outputLength, int screenLength, int factor);
  std::uint32_t pack(int r, int g, int b) const;
  // Converts and stretches screen row `y` across the picture's width.
  void stretchRow(const Screen& screen, int y);
  void drawRow(int pictureRow, std::uint32_t* out) const;

  PixelSize output_;
  PixelLayout layout_;
  PixelRect picture_;
  std::vector<Tap> columns_;  // one per picture column
  std::vector<Tap> rows_;     // one per picture row
  // Each screen row converted and stretched: picture width pixels, packed.
  std::vector<std::uint32_t> stretched_;
  bool drawnOnce_ = false;
  std::vector<RowRun> runs_;
};

}  // namespace racetime
