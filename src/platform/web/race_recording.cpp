#include "platform/web/race_recording.h"

#include <utility>

#include "platform/gif_writer.h"

namespace racetime {

// The presenter's recording: the GIF writer in memory. What it ends with
// goes to the recorder (the GIF, or why it was lost), since the presenter
// lets go of a recording as it ends or fails.
class RaceRecorder::InMemory final : public PictureRecording {
 public:
  InMemory(std::unique_ptr<GifWriter> writer, std::string& gif, std::string& lostReason)
      : writer_(std::move(writer)), gif_(gif), lostReason_(lostReason) {}

  const std::filesystem::path& path() const override { return writer_->path(); }
  bool add(const Screen& screen, Nanos moment) override { return writer_->present(screen, moment, lostReason_); }
  bool end(Nanos moment) override {
    if (!writer_->finish(moment, lostReason_)) return false;
    gif_ = writer_->takeBytes();
    return true;
  }

 private:
  std::unique_ptr<GifWriter> writer_;
  std::string& gif_;
  std::string& lostReason_;
};

bool RaceRecorder::holds(const Presenter& presenter) const { return recording_ && presenter.recording() == recording_; }

void RaceRecorder::drop() {
  gif_.clear();
  gif_.shrink_to_fit();
}

RaceRecorder::Outcome RaceRecorder::keyWaitStarts(std::string_view prompt, const Screen& screen, Nanos now,
                                                  Presenter& presenter) {
  if (prompt != kContinuePrompt || !recording_) return Outcome::none;
  const bool held = holds(presenter);
  InMemory* recording = recording_;
  recording_ = nullptr;
  if (!held) return Outcome::lost;  // the presenter let go of it as it failed
  // The finish as it stands, though the presenter may not have shown it yet
  // (keys typed ahead answer this wait at once).
  if (!recording->add(screen, now)) {
    presenter.endRecording(now);
    return Outcome::lost;
  }
  return presenter.endRecording(now + kFinishHeld) ? Outcome::recorded : Outcome::lost;
}

RaceRecorder::Outcome RaceRecorder::keyWaitEnded(std::string_view prompt, const Screen& screen, Nanos now,
                                                 Presenter& presenter) {
  if (prompt != kStartRacePrompt) return Outcome::none;
  drop();
  lostReason_.clear();
  auto writer = GifWriter::startInMemory("race.gif", kRaceRecordingScale, limitBytes_, lostReason_);
  if (!writer) return Outcome::lost;
  auto recording = std::make_unique<InMemory>(std::move(writer), gif_, lostReason_);
  recording_ = recording.get();
  presenter.startRecording(std::move(recording), now);
  // The set-up screen as it stands, though the presenter may not have shown
  // it yet.
  if (!holds(presenter) || !recording_->add(screen, now)) {
    recording_ = nullptr;
    presenter.endRecording(now);
    return Outcome::lost;
  }
  return Outcome::started;
}

}  // namespace racetime
