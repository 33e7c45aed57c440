#pragma once
// Recording what the screen shows as an animated GIF: every picture the
// platform presents goes in with the moment it was presented. The window
// writes from a thread of its own, so that neither the compression nor a slow
// or full disk ever holds the program up; the headless platform writes at
// once, so that its recordings are the same on every run.

#include <array>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "console/screen.h"
#include "platform/gif_writer.h"
#include "platform/presenter.h"
#include "system/time/nanos.h"

namespace racetime {

struct GifRecordingOptions {
  // Set by --record: record from the start into this file.
  std::optional<std::filesystem::path> path;
  // --record-scale: see gifPixelSize.
  int scale = 0;
};

enum class GifWriting { atOnce, inBackground };

class GifRecording final : public PictureRecording {
 public:
  // Starts a recording into `path`: the one way a recording file is made.
  // Returns null and sets `error` (one line) when the file cannot be written.
  static std::unique_ptr<GifRecording> start(const std::filesystem::path& path, int scale, GifWriting writing,
                                             std::string& error);
  // Finishes the file at the last moment presented, unless finish() did.
  ~GifRecording() override;
  GifRecording(const GifRecording&) = delete;
  GifRecording& operator=(const GifRecording&) = delete;

  const std::filesystem::path& path() const override { return path_; }

  // A picture presented at `moment` on the program's clock (moments never go
  // back); an unchanged picture adds nothing. In the background this only
  // queues the picture: when the writer has fallen behind by a full queue, the
  // newest picture queued gives way to this one. Returns false once writing
  // has failed, and sets `error`, or leaves it empty when the writer thread
  // has already said it on standard error: the recording is then over.
  bool present(const Screen& screen, Nanos moment, std::string& error);
  // Ends the file (after what is queued), the last picture standing until
  // `moment`. Returns false when writing failed, `error` as for present().
  bool finish(Nanos moment, std::string& error);

  // For the presenter: present() and finish() with a failure said on
  // standard error (once: the recording is over then).
  bool add(const Screen& screen, Nanos moment) override;
  bool end(Nanos moment) override;

 private:
  struct Queued {
    Screen screen;
    Nanos moment = 0;
  };
  // Pictures queued for the writer: a few display frames' worth.
  static constexpr std::size_t kQueueLength = 8;

  GifRecording() = default;
  // Whether `screen` differs from the picture presented last.
  bool differs(const Screen& screen) const;
  void writeInBackground();
  // In the writer thread, with the lock held.
  void failed(const std::string& error);

  std::filesystem::path path_;
  std::unique_ptr<GifWriter> writer_;
  bool anyPicture_ = false;
  Screen last_;
  Nanos lastMoment_ = 0;
  bool finished_ = false;

  // In the background: the writer thread and what it shares with presents.
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::array<Queued, kQueueLength> queue_;
  std::size_t queueFirst_ = 0, queueCount_ = 0;
  bool ending_ = false;
  Nanos endMoment_ = 0;
  bool failed_ = false;
};

}  // namespace racetime
