#pragma once
// The window's picture built on the CPU, in the geometry the renderer's path
// draws (see platform/picture_geometry): smooth, the screen upscaled by whole
// numbers with nearest-neighbour sampling, then scaled smoothly (bilinear,
// with weights of 1/256) into the 4:3 picture rectangle; scanlines, the same
// with the upscaled rows in the gaps between screen rows darkened before the
// smooth scale; sharp, the whole-number upscale alone; black around. Only the
// picture rows that depend on changed screen rows are drawn again: a race
// pass changes a dozen of the 200.
//
// Each screen row is converted and stretched across once when it changes (at
// each brightness its upscaled rows have); each picture row blends the two
// stretched rows it lies between. The weights and their rounding are those
// of a GL driver's bilinear filter and blending on 8-bit colours, so the
// picture matches the renderer's within one level of a channel.

#include <array>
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
  CpuPicture(PixelSize output, PixelLayout layout, PictureMode mode = PictureMode::smooth);

  PixelSize output() const { return output_; }
  PixelLayout layout() const { return layout_; }
  PictureMode mode() const { return mode_; }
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
  // the second in 1/256 (0: the first alone); down the picture, also the
  // brightness of the upscaled row each comes from (an index of levels_).
  struct Tap {
    int first = 0;
    int second = 0;
    int weight = 0;
    int firstLevel = 0;
    int secondLevel = 0;
  };

  // Smoothed: the output pixels' centres in the screen upscaled by `factor`,
  // whose upscaled rows have the brightness `levelOf` (an index of levels_),
  // repeating each screen pixel. Nearest: each output pixel a screen pixel's.
  static std::vector<Tap> smoothTaps(int outputLength, int screenLength, int factor, const std::vector<int>& levelOf);
  static std::vector<Tap> nearestTaps(int outputLength, int factor);
  std::uint32_t pack(int r, int g, int b) const;
  // Converts and stretches screen row `y` across the picture's width, at
  // each brightness.
  void stretchRow(const Screen& screen, int y);
  // Where screen row `screenRow` at brightness `level` lies in stretched_.
  std::size_t stretchedAt(int screenRow, int level) const;
  void drawRow(int pictureRow, std::uint32_t* out) const;

  PixelSize output_;
  PixelLayout layout_;
  PictureMode mode_;
  PixelRect picture_;
  std::vector<Tap> columns_;  // one per picture column
  std::vector<Tap> rows_;     // one per picture row
  // The palette at each brightness the upscaled rows have (one, full, but
  // for the scan lines).
  std::vector<std::array<Rgb, 16>> levels_;
  // Each screen row converted and stretched at each brightness: picture
  // width pixels, packed.
  std::vector<std::uint32_t> stretched_;
  bool drawnOnce_ = false;
  std::vector<RowRun> runs_;
};

}  // namespace racetime
