#pragma once
// The GIF of a recording, written as the pictures come: each picture with the
// moment it was presented. The palette is the GIF's global colour table, so
// colours are exact; each frame holds only the rectangle that changed and is
// written as soon as its delay is known, so memory stays bounded however long
// the recording runs. It goes into a file, or into memory up to a limit (the
// page's recordings of its races).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "console/screen.h"
#include "system/files/output_file.h"
#include "system/time/nanos.h"

struct GifFileType;

namespace racetime {

// The GIF pixels that one screen pixel becomes: for `scale` 0 one, for N
// N columns by the nearest whole number to 2.4 N rows (close to the 4:3
// picture without blending colours).
struct GifPixelSize {
  int columns = 1;
  int rows = 1;
};
GifPixelSize gifPixelSize(int scale);

// The shortest delay, in hundredths, that browsers show as written: they
// stretch 0 and 1 to a tenth of a second. A picture replaced sooner than
// this takes the place of the one before it.
constexpr int kShortestGifDelay = 2;

class GifWriter {
 public:
  // Starts the GIF `path`. Returns null and sets `error` (one line) when the
  // file cannot be written.
  static std::unique_ptr<GifWriter> start(const std::filesystem::path& path, int scale, std::string& error);
  // Starts a GIF kept in memory, of at most `limitBytes`: the picture that
  // would take it past the limit ends the recording (present() or finish()
  // fails, and `error` says so). `name` is the GIF's in messages. Returns null
  // and sets `error` when giflib fails.
  static std::unique_ptr<GifWriter> startInMemory(const std::filesystem::path& name, int scale, std::size_t limitBytes,
                                                  std::string& error);
  // Finishes the file at the last moment presented, unless finish() did.
  ~GifWriter();
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The bytes of a GIF in memory: the whole file once finish() has returned
  // true. Empty for a GIF written into a file.
  const std::string& bytes() const { return memory_; }
  // The same, handed over: the writer keeps none.
  std::string takeBytes() { return std::move(memory_); }

  // A picture presented at `moment` on the program's clock (moments never go
  // back). An unchanged picture adds nothing. Returns false and sets `error`
  // when writing failed: the recording is then over.
  bool present(const Screen& screen, Nanos moment, std::string& error);
  // Ends the file, the last picture standing until `moment`. Returns false
  // and sets `error` when writing failed.
  bool finish(Nanos moment, std::string& error);

 private:
  GifWriter() = default;
  // Writes the GIF's header: its size, the palette, the loop.
  bool begin(int scale, std::string& error);
  // Whether `screen` differs from the picture presented last.
  bool differs(const Screen& screen) const;
  // Hundredths of a second from the first picture to `moment`, rounded: each
  // frame's delay is the difference of two of these, so the rounding never
  // adds up over a long recording.
  std::int64_t hundredthsAt(Nanos moment) const;
  // Writes the pending picture as a frame of `delay` hundredths.
  bool writePending(std::int64_t delay, std::string& error);
  bool writeFrame(int left, int top, int width, int height, int delay, std::string& error);
  // giflib's output: into output_, or into memory_.
  static int output(GifFileType* gif, const unsigned char* bytes, int length);
  bool write(std::string_view bytes, std::string& error);
  // Ends giflib's work after it reported a failure; returns the reason
  // ("PATH: what went wrong").
  std::string closeAfterFailure();
  bool failed(std::string& error);

  std::filesystem::path path_;
  OutputFile output_;
  bool inMemory_ = false;
  std::size_t memoryLimit_ = 0;
  std::string memory_;
  std::string outputError_;  // the first failure of output_
  GifFileType* gif_ = nullptr;
  GifPixelSize pixel_;
  bool anyPicture_ = false;
  bool anyFrame_ = false;
  Nanos firstMoment_ = 0;
  Nanos lastMoment_ = 0;
  // The picture presented last, not yet written, and when it began.
  Screen pending_;
  std::int64_t pendingStart_ = 0;
  // The picture the frames written so far add up to.
  Screen written_;
  std::unique_ptr<std::uint8_t[]> line_;
};

}  // namespace racetime
