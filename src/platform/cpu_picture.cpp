/*
 * Draws the 16-colour screen into 32-bit output pixels in two steps, across and then down. The
 * constructor works out which screen pixels each picture column and row samples, and a palette for
 * each brightness. With these, draw first brings the stretched copies of changed screen rows up to
 * date, then builds picture rows by copying or blending two of those copies. The copies persist
 * between calls, which is what lets a later draw touch only a few rows.
 */
#include "platform/cpu_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace racetime {

namespace {

// No texture limit here; the renderer's limit is this size on the drivers
// that matter, and the same factors give the same picture.
constexpr PixelSize kLargestUpscale{16384, 16384};

// The bilinear filter's step of 8-bit colour `from` towards `to` by
// `weight` / 256, rounded.
int blend(int from, int to, int weight) { return from + (((to - from) * weight + 128) >> 8); }

// 8-bit colour `colour` times `level` / 255, rounded, as a GL driver blends
// a colour into a texture by multiplying.
std::uint8_t darken(int colour, int level) {
  // Division by 255 with rounding, done by shifts. Level 255 leaves a colour as it is: 170 x 255 +
  // 128 = 43478, plus 43478 >> 8 = 169 makes 43647, and 43647 >> 8 is 170.
  const int product = colour * level + 128;
  return static_cast<std::uint8_t>((product + (product >> 8)) >> 8);
}

}  // namespace

// Whatever depends only on the output size and mode is settled here, so drawing merely looks it
// up; the layout is applied later, as pixels are packed.
CpuPicture::CpuPicture(PixelSize output, PixelLayout layout, PictureMode mode)
    : output_(output),
      layout_(layout),
      mode_(mode),
      picture_(mode == PictureMode::sharp ? sharpRect(output) : pictureRect(output)) {
  // The brightness of each upscaled row within its screen row, as an index
  // of the distinct levels.
  std::vector<std::uint8_t> distinct;
  // Stays empty in sharp mode, where every tap keeps level 0, the single full brightness.
  std::vector<int> levelOf;
  if (mode == PictureMode::sharp) {
    const PixelSize factors = sharpFactors(output);
    columns_ = nearestTaps(picture_.width, factors.width);
    rows_ = nearestTaps(picture_.height, factors.height);
    distinct = {255};
  } else {
    const PixelSize factors = upscaleFactors({picture_.width, picture_.height}, kLargestUpscale);
    const std::vector<std::uint8_t> rowLevels =
        mode == PictureMode::scanlines ? scanlineLevels(factors.height)
                                       : std::vector<std::uint8_t>(static_cast<std::size_t>(factors.height), 255);
    // Equal levels share one index, so a screen row is stretched once per distinct brightness, not
    // once per upscaled row. Levels 255, 255, 128 would give distinct {255, 128} and levelOf {0,
    // 0, 1}.
    for (const std::uint8_t level : rowLevels) {
      auto found = std::find(distinct.begin(), distinct.end(), level);
      if (found == distinct.end()) found = distinct.insert(distinct.end(), level);
      levelOf.push_back(static_cast<int>(found - distinct.begin()));
    }
    // Brightness varies only down the picture, so the columns all get level 0; stretchRow goes
    // through the levels itself.
    columns_ = smoothTaps(picture_.width, kScreenWidth, factors.width, std::vector<int>(factors.width, 0));
    rows_ = smoothTaps(picture_.height, kScreenHeight, factors.height, levelOf);
  }
  for (const std::uint8_t level : distinct) {
    std::array<Rgb, 16>& palette = levels_.emplace_back();
    for (std::size_t i = 0; i < palette.size(); ++i)
      palette[i] = {darken(kPalette[i].r, level), darken(kPalette[i].g, level), darken(kPalette[i].b, level)};
  }
  stretched_.resize(static_cast<std::size_t>(picture_.width) * kScreenHeight * levels_.size());
}

// Finds the two upscaled pixels around each output pixel's centre, then divides by the factor to
// get screen pixels. For 6 output pixels from 4 screen pixels at factor 2, pixel 1 has u = 0.25 x
// 8 - 0.5 = 1.5: upscaled pixels 1 and 2, so screen pixels 0 and 1 at weight 128.
std::vector<CpuPicture::Tap> CpuPicture::smoothTaps(int outputLength, int screenLength, int factor,
                                                    const std::vector<int>& levelOf) {
  // As the GL driver samples: the output pixel's centre in the upscaled
  // texture, in single precision, its weight rounded to 1/256.
  const int upscaled = screenLength * factor;
  std::vector<Tap> taps(static_cast<std::size_t>(outputLength));
  for (int d = 0; d < outputLength; ++d) {
    const float s = (static_cast<float>(d) + 0.5f) / static_cast<float>(outputLength);
    const float u = s * static_cast<float>(upscaled) - 0.5f;
    const float whole = std::floor(u);
    int weight = static_cast<int>(std::lround((u - whole) * 256.0f));
    // At the edges u can fall outside the upscaled pixels, for instance below 0 when the output is
    // longer than the upscaled screen; clamping repeats the edge pixel.
    int first = std::clamp(static_cast<int>(whole), 0, upscaled - 1);
    const int second = std::clamp(static_cast<int>(whole) + 1, 0, upscaled - 1);
    // A fraction that rounds up to a full 256 is the second pixel alone. Moving it to first keeps
    // weights within 0 to 255, with 0 meaning that first alone counts.
    if (weight == 256) {
      first = second;
      weight = 0;
    }
    Tap& tap = taps[static_cast<std::size_t>(d)];
    tap.first = first / factor;
    tap.second = second / factor;
    tap.firstLevel = levelOf[static_cast<std::size_t>(first % factor)];
    tap.secondLevel = levelOf[static_cast<std::size_t>(second % factor)];
    // Both samples have one colour when they share screen pixel and level, so weight 0 allows a
    // plain copy. Within one screen row the levels can still differ, and then the blend stays.
    const bool same = tap.first == tap.second && tap.firstLevel == tap.secondLevel;
    tap.weight = same ? 0 : weight;
  }
  return taps;
}

// Weight and levels keep their default 0. Setting second to first matters all the same, because
// draw tests both for changes. At factor 3, output pixels 0 to 2 take screen pixel 0 and pixel 3
// takes 1.
std::vector<CpuPicture::Tap> CpuPicture::nearestTaps(int outputLength, int factor) {
  std::vector<Tap> taps(static_cast<std::size_t>(outputLength));
  for (int d = 0; d < outputLength; ++d) {
    taps[static_cast<std::size_t>(d)].first = d / factor;
    taps[static_cast<std::size_t>(d)].second = d / factor;
  }
  return taps;
}

// Each channel must lie in 0 to 255, or its bits would spill into a neighbour's; blend keeps to
// this by staying between its two inputs.
std::uint32_t CpuPicture::pack(int r, int g, int b) const {
  return static_cast<std::uint32_t>(r) << layout_.redShift | static_cast<std::uint32_t>(g) << layout_.greenShift |
         static_cast<std::uint32_t>(b) << layout_.blueShift | layout_.opaque;
}

// The levels of one screen row lie next to each other: with two levels, screen row 5 at level 1 is
// stretched row 11.
std::size_t CpuPicture::stretchedAt(int screenRow, int level) const {
  const std::size_t row = static_cast<std::size_t>(screenRow) * levels_.size() + static_cast<std::size_t>(level);
  return row * static_cast<std::size_t>(picture_.width);
}

void CpuPicture::stretchRow(const Screen& screen, int y) {
  const std::uint8_t* in = screen.row(y);
  for (std::size_t level = 0; level < levels_.size(); ++level) {
    const std::array<Rgb, 16>& palette = levels_[level];
    std::uint32_t* out = &stretched_[stretchedAt(y, static_cast<int>(level))];
    for (int x = 0; x < picture_.width; ++x) {
      const Tap& tap = columns_[static_cast<std::size_t>(x)];
      // The mask keeps the index inside the 16-entry palette whatever the screen byte holds. The
      // palette is already darkened, so darkening comes before the blend.
      const Rgb& a = palette[in[tap.first] & 15];
      if (tap.weight == 0) {
        out[x] = pack(a.r, a.g, a.b);
        continue;
      }
      const Rgb& b = palette[in[tap.second] & 15];
      out[x] = pack(blend(a.r, b.r, tap.weight), blend(a.g, b.g, tap.weight), blend(a.b, b.b, tap.weight));
    }
  }
}

// Reads only stretched_, so both screen rows of the tap must have been stretched before this call.
void CpuPicture::drawRow(int pictureRow, std::uint32_t* out) const {
  const Tap& tap = rows_[static_cast<std::size_t>(pictureRow)];
  const std::uint32_t* top = &stretched_[stretchedAt(tap.first, tap.firstLevel)];
  if (tap.weight == 0) {
    std::memcpy(out, top, static_cast<std::size_t>(picture_.width) * sizeof(std::uint32_t));
    return;
  }
  const std::uint32_t* bottom = &stretched_[stretchedAt(tap.second, tap.secondLevel)];
  auto channel = [](std::uint32_t pixel, int shift) { return static_cast<int>(pixel >> shift & 0xFF); };
  for (int x = 0; x < picture_.width; ++x) {
    // Equal pixels blend to themselves, so the channel work is skipped.
    if (top[x] == bottom[x]) {
      out[x] = top[x];
      continue;
    }
    out[x] = pack(blend(channel(top[x], layout_.redShift), channel(bottom[x], layout_.redShift), tap.weight),
                  blend(channel(top[x], layout_.greenShift), channel(bottom[x], layout_.greenShift), tap.weight),
                  blend(channel(top[x], layout_.blueShift), channel(bottom[x], layout_.blueShift), tap.weight));
  }
}

const std::vector<RowRun>& CpuPicture::draw(const Screen& screen, const ChangedRows& changed, std::uint8_t* pixels,
                                            int pitch) {
  // The first draw counts as whole whatever `changed` says, since stretched_ holds no screen rows
  // yet and the bars are still unpainted.
  const bool whole = !drawnOnce_ || changed.all();
  // All stretching is finished before any drawing, because a picture row may blend a screen row
  // with the one below it.
  for (int y = 0; y < kScreenHeight; ++y)
    if (whole || changed[y]) stretchRow(screen, y);
  // The pitch counts bytes, so the offset is applied before the cast to 32-bit pixels.
  auto outputRow = [&](int y) {
    return reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * pitch);
  };
  // The returned reference is to this vector, so a caller's list of runs lasts only until the next
  // draw.
  runs_.clear();
  if (whole) {
    const std::uint32_t black = pack(0, 0, 0);
    for (int y = 0; y < output_.height; ++y) {
      std::uint32_t* row = outputRow(y);
      const int pictureRow = y - picture_.y;
      if (pictureRow < 0 || pictureRow >= picture_.height) {
        std::fill(row, row + output_.width, black);
        continue;
      }
      std::fill(row, row + picture_.x, black);
      std::fill(row + picture_.x + picture_.width, row + output_.width, black);
      drawRow(pictureRow, row + picture_.x);
    }
    drawnOnce_ = true;
    runs_.push_back({0, output_.height});
    return runs_;
  }
  for (int pictureRow = 0; pictureRow < picture_.height; ++pictureRow) {
    const Tap& tap = rows_[static_cast<std::size_t>(pictureRow)];
    // Either screen row can alter the blend, so a change in one is enough to redraw.
    if (!changed[tap.first] && !changed[tap.second]) continue;
    const int y = picture_.y + pictureRow;
    drawRow(pictureRow, outputRow(y) + picture_.x);
    // A row directly below the last run extends it: output rows 10, 11 and 14 become the runs {10,
    // 2} and {14, 1}.
    if (!runs_.empty() && runs_.back().y + runs_.back().height == y)
      ++runs_.back().height;
    else
      runs_.push_back({y, 1});
  }
  return runs_;
}

}  // namespace racetime
