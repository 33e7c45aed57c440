#include "platform/gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace racetime {

namespace {

constexpr Nanos kNanosPerHundredth = kNanosPerSecond / 100;
// A frame's delay is a 16-bit count of hundredths; a longer picture is
// carried on by frames that change nothing.
constexpr std::int64_t kLongestGifDelay = 65535;

// The rows [top, bottom] and columns [left, right] where `a` and `b` differ;
// false when they are the same.
bool changedRectangle(const Screen& a, const Screen& b, int& left, int& top, int& right, int& bottom) {
  top = 0;
  while (top < kScreenHeight && std::memcmp(a.row(top), b.row(top), kScreenWidth) == 0) ++top;
  if (top == kScreenHeight) return false;
  bottom = kScreenHeight - 1;
  while (std::memcmp(a.row(bottom), b.row(bottom), kScreenWidth) == 0) --bottom;
  left = kScreenWidth - 1;
  right = 0;
  for (int y = top; y <= bottom; ++y) {
    const std::uint8_t* rowA = a.row(y);
    const std::uint8_t* rowB = b.row(y);
    int x = 0;
    while (x < left && rowA[x] == rowB[x]) ++x;
    left = std::min(left, x);
    x = kScreenWidth - 1;
    while (x > right && rowA[x] == rowB[x]) --x;
    right = std::max(right, x);
  }
  return true;
}

// "16 MiB", or "1000 bytes" for a size of no whole MiB.
std::string sizeText(std::size_t bytes) {
  constexpr std::size_t kMebibyte = std::size_t{1} << 20;
  if (bytes % kMebibyte == 0 && bytes > 0) return std::to_string(bytes / kMebibyte) + " MiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

GifPixelSize gifPixelSize(int scale) {
  if (scale <= 0) return {};
  // A screen pixel is 2.4 times as tall as wide in the 4:3 picture; 2.4 N is
  // never halfway between two whole numbers.
  return {scale, static_cast<int>(std::lround(2.4 * scale))};
}

std::unique_ptr<GifWriter> GifWriter::start(const std::filesystem::path& path, int scale, std::string& error) {
  std::unique_ptr<GifWriter> self(new GifWriter());
  self->path_ = path;
  // Written under a name of its own and put in place when finished, as
  // every output of a run is: a recording cut short leaves no half file.
  if (!self->output_.open(path, error)) {
    error = "cannot record into " + error;
    return nullptr;
  }
  if (!self->begin(scale, error)) return nullptr;
  return self;
}

std::unique_ptr<GifWriter> GifWriter::startInMemory(const std::filesystem::path& name, int scale,
                                                    std::size_t limitBytes, std::string& error) {
  std::unique_ptr<GifWriter> self(new GifWriter());
  self->path_ = name;
  self->inMemory_ = true;
  self->memoryLimit_ = limitBytes;
  if (!self->begin(scale, error)) return nullptr;
  return self;
}

bool GifWriter::begin(int scale, std::string& error) {
  pixel_ = gifPixelSize(scale);
  line_ = std::make_unique<std::uint8_t[]>(kScreenWidth * pixel_.columns);
  int gifError = 0;
  gif_ = EGifOpen(this, &GifWriter::output, &gifError);
  if (!gif_) {
    error = "cannot record into " + path_.string() + ": " + GifErrorString(gifError);
    return false;
  }
  EGifSetGifVersion(gif_, true);
  GifColorType colours[16];
  for (int i = 0; i < 16; ++i) colours[i] = {kPalette[i].r, kPalette[i].g, kPalette[i].b};
  ColorMapObject* map = GifMakeMapObject(16, colours);
  int status =
      map ? EGifPutScreenDesc(gif_, kScreenWidth * pixel_.columns, kScreenHeight * pixel_.rows, 8, 0, map) : GIF_ERROR;
  GifFreeMapObject(map);
  // Played over and over, as pictures of this kind are shown on the web.
  static const GifByteType kLoopName[] = "NETSCAPE2.0";
  static const GifByteType kLoopForever[] = {1, 0, 0};
  if (status == GIF_OK) status = EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE);
  if (status == GIF_OK) status = EGifPutExtensionBlock(gif_, 11, kLoopName);
  if (status == GIF_OK) status = EGifPutExtensionBlock(gif_, 3, kLoopForever);
  if (status == GIF_OK) status = EGifPutExtensionTrailer(gif_);
  if (status != GIF_OK) {
    error = "cannot record into " + closeAfterFailure();
    return false;
  }
  return true;
}

GifWriter::~GifWriter() {
  if (!gif_) return;
  std::string ignored;
  finish(lastMoment_, ignored);
}

bool GifWriter::differs(const Screen& screen) const {
  return !anyPicture_ || std::memcmp(pending_.pixels.data(), screen.pixels.data(), screen.pixels.size()) != 0;
}

std::int64_t GifWriter::hundredthsAt(Nanos moment) const {
  return (std::max<Nanos>(moment - firstMoment_, 0) + kNanosPerHundredth / 2) / kNanosPerHundredth;
}

bool GifWriter::present(const Screen& screen, Nanos moment, std::string& error) {
  if (!gif_) return true;
  moment = std::max(moment, lastMoment_);
  lastMoment_ = moment;
  if (!anyPicture_) {
    anyPicture_ = true;
    firstMoment_ = moment;
    pending_ = screen;
    pendingStart_ = 0;
    return true;
  }
  if (!differs(screen)) return true;
  const std::int64_t start = hundredthsAt(moment);
  if (start - pendingStart_ >= kShortestGifDelay) {
    if (!writePending(start - pendingStart_, error)) return false;
    pendingStart_ = start;
  }
  pending_ = screen;
  return true;
}

bool GifWriter::finish(Nanos moment, std::string& error) {
  if (!gif_) return true;
  moment = std::max(moment, lastMoment_);
  // A recording that saw no picture still holds one: the blank screen.
  if (!anyPicture_) present(pending_, moment, error);
  if (!writePending(std::max<std::int64_t>(hundredthsAt(moment) - pendingStart_, 0), error)) return false;
  // The trailer goes through output(), which notes a failure.
  EGifCloseFile(gif_, nullptr);
  gif_ = nullptr;
  if (outputError_.empty() && !inMemory_) output_.complete(outputError_);
  if (outputError_.empty()) return true;
  error = "the recording stopped: " + outputError_;
  return false;
}

bool GifWriter::writePending(std::int64_t delay, std::string& error) {
  int left = 0, top = 0, right = kScreenWidth - 1, bottom = kScreenHeight - 1;
  // Nothing changed (the picture came back within a frame's time): one pixel
  // carries the delay.
  if (anyFrame_ && !changedRectangle(pending_, written_, left, top, right, bottom)) left = top = right = bottom = 0;
  const int first = static_cast<int>(std::min(delay, kLongestGifDelay));
  if (!writeFrame(left, top, right - left + 1, bottom - top + 1, first, error)) return false;
  anyFrame_ = true;
  for (int y = top; y <= bottom; ++y) std::memcpy(written_.row(y) + left, pending_.row(y) + left, right - left + 1);
  for (delay -= first; delay > 0; delay -= kLongestGifDelay)
    if (!writeFrame(0, 0, 1, 1, static_cast<int>(std::min(delay, kLongestGifDelay)), error)) return false;
  return true;
}

bool GifWriter::writeFrame(int left, int top, int width, int height, int delay, std::string& error) {
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = delay;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, extension) != GIF_OK) return failed(error);
  const int columns = pixel_.columns, rows = pixel_.rows;
  const int lineLength = width * columns;
  if (EGifPutImageDesc(gif_, left * columns, top * rows, lineLength, height * rows, false, nullptr) != GIF_OK)
    return failed(error);
  for (int y = top; y < top + height; ++y) {
    const std::uint8_t* in = pending_.row(y) + left;
    std::uint8_t* out = line_.get();
    if (columns == 1) {
      std::memcpy(out, in, width);
    } else {
      for (int x = 0; x < width; ++x) out = std::fill_n(out, columns, in[x]);
    }
    for (int r = 0; r < rows; ++r)
      if (EGifPutLine(gif_, line_.get(), lineLength) != GIF_OK) return failed(error);
  }
  return true;
}

int GifWriter::output(GifFileType* gif, const GifByteType* bytes, int length) {
  auto* self = static_cast<GifWriter*>(gif->UserData);
  std::string error;
  if (self->write({reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length)}, error)) return length;
  // The first failure is the one to say; the output is abandoned after it.
  if (self->outputError_.empty()) self->outputError_ = error;
  return 0;
}

bool GifWriter::write(std::string_view bytes, std::string& error) {
  if (!inMemory_) return output_.write(bytes, error);
  if (bytes.size() > memoryLimit_ - std::min(memory_.size(), memoryLimit_)) {
    error = path_.string() + ": longer than the " + sizeText(memoryLimit_) + " a recording is kept in";
    return false;
  }
  memory_.append(bytes);
  return true;
}

std::string GifWriter::closeAfterFailure() {
  std::string reason = outputError_;
  if (reason.empty()) {
    const char* text = GifErrorString(gif_->Error);
    reason = path_.string() + ": " + (text ? text : "giflib error " + std::to_string(gif_->Error));
  }
  // The half file is not put in place: the output is abandoned.
  EGifCloseFile(gif_, nullptr);
  gif_ = nullptr;
  return reason;
}

bool GifWriter::failed(std::string& error) {
  error = "the recording stopped: " + closeAfterFailure();
  return false;
}

}  // namespace racetime
