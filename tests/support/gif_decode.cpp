/*
 * Reads a whole GIF into memory with giflib and replays it: each frame is painted onto one running
 * canvas of colour numbers, which may be copied into the frame afterwards. The delays gathered on
 * the way let a test turn a frame number into a time and a time back into a frame.
 */
#include "support/gif_decode.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace racetime {

std::int64_t DecodedGif::delayBefore(std::size_t end) const {
  std::int64_t sum = 0;
  for (std::size_t i = 0; i < end && i < frames.size(); ++i) sum += frames[i].delay;
  return sum;
}

// Each frame is in view up to, but not including, its end. With delays 5 and 10, time 4 gives
// frame 0, time 5 frame 1, and time 15 gives 2, the frame count. A frame with delay 0 is never
// chosen for a time of 0 or more.
std::size_t DecodedGif::frameAt(std::int64_t hundredths) const {
  std::int64_t start = 0;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    start += frames[i].delay;
    if (hundredths < start) return i;
  }
  return frames.size();
}

// Copies one flat run of pixels, so rows line up only when the canvas is as wide as the screen.
Screen DecodedGif::screenOf(const std::vector<std::uint8_t>& canvas) {
  Screen screen;
  std::copy_n(canvas.begin(), std::min(canvas.size(), screen.pixels.size()), screen.pixels.begin());
  return screen;
}

bool decodeGif(const std::filesystem::path& path, DecodedGif& out, std::string& error, bool keepCanvases,
               bool endsOnly) {
  int gifError = 0;
  std::unique_ptr<GifFileType, void (*)(GifFileType*)> gif(DGifOpenFileName(path.c_str(), &gifError),
                                                           [](GifFileType* g) { DGifCloseFile(g, nullptr); });
  if (!gif) {
    error = path.string() + ": " + GifErrorString(gifError);
    return false;
  }
  if (DGifSlurp(gif.get()) != GIF_OK) {
    error = path.string() + ": " + GifErrorString(gif->Error);
    return false;
  }
  // Reset only once the file has been read, so a failure before this leaves the caller's value
  // alone.
  out = {};
  out.width = gif->SWidth;
  out.height = gif->SHeight;
  if (gif->SColorMap)
    for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
      const GifColorType& c = gif->SColorMap->Colors[i];
      out.colours.push_back({c.Red, c.Green, c.Blue});
    }
  // Lives across the loop, so a frame covering part of the picture keeps what earlier frames
  // painted around it.
  std::vector<std::uint8_t> canvas(static_cast<std::size_t>(out.width) * out.height, gif->SBackGroundColor);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    for (int e = 0; e < image.ExtensionBlockCount; ++e) {
      const ExtensionBlock& block = image.ExtensionBlocks[e];
      if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
          std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && e + 1 < image.ExtensionBlockCount) {
        const ExtensionBlock& data = image.ExtensionBlocks[e + 1];
        // The count is stored low byte first: bytes 44 and 1 give 44 + 256 = 300.
        if (data.ByteCount == 3) out.loops = data.Bytes[1] | data.Bytes[2] << 8;
      }
    }
    GraphicsControlBlock control{};
    // Stays in force for a frame without a control block, which then has delay 0 and no
    // transparency.
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif.get(), i, &control);
    DecodedFrame frame;
    frame.left = image.ImageDesc.Left;
    frame.top = image.ImageDesc.Top;
    frame.width = image.ImageDesc.Width;
    frame.height = image.ImageDesc.Height;
    frame.delay = control.DelayTime;
    frame.disposal = control.DisposalMode;
    frame.transparent = control.TransparentColor != NO_TRANSPARENT_COLOR;
    // The painting below does not check its index, so a frame reaching past the canvas must be
    // refused here.
    if (frame.left < 0 || frame.top < 0 || frame.left + frame.width > out.width ||
        frame.top + frame.height > out.height) {
      error = path.string() + ": frame " + std::to_string(i) + " lies outside the picture";
      return false;
    }
    for (int y = 0; y < frame.height; ++y)
      for (int x = 0; x < frame.width; ++x) {
        const GifByteType index = image.RasterBits[y * frame.width + x];
        // A transparent pixel lets the earlier frames' colour show through.
        if (frame.transparent && index == control.TransparentColor) continue;
        canvas[static_cast<std::size_t>(frame.top + y) * out.width + frame.left + x] = index;
      }
    if (keepCanvases && (!endsOnly || i == 0 || i + 1 == gif->ImageCount)) frame.canvas = canvas;
    out.frames.push_back(std::move(frame));
  }
  if (out.frames.empty()) {
    error = path.string() + ": no frames";
    return false;
  }
  return true;
}

}  // namespace racetime
