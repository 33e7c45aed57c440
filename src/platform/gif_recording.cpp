/*
 * Passes each changed picture to a GifWriter, either straight from the caller or through a small
 * ring that a mutex guards and one thread empties. finish() raises the ending flag, wakes that
 * thread and joins it, after which the result can be read without the lock. Once finished_ is set,
 * by an end or by a failure seen in present(), later calls do nothing and return true.
 */
#include "platform/gif_recording.h"

#include <algorithm>
#include <cstring>
#include <iostream>

namespace racetime {

std::unique_ptr<GifRecording> GifRecording::start(const std::filesystem::path& path, int scale, GifWriting writing,
                                                  std::string& error) {
  std::unique_ptr<GifRecording> self(new GifRecording());
  self->path_ = path;
  // The file is opened here, so that a path that cannot be written is said
  // at once.
  self->writer_ = GifWriter::start(path, scale, error);
  if (!self->writer_) return nullptr;
  // Started last, once writer_ is in place, because the thread uses it without the lock.
  if (writing == GifWriting::inBackground) self->thread_ = std::thread(&GifRecording::writeInBackground, self.get());
  return self;
}

GifRecording::~GifRecording() {
  std::string ignored;
  if (writer_ && !finished_) finish(lastMoment_, ignored);
  // A failure seen in present() sets finished_ without joining, so the join happens here;
  // destroying a joinable std::thread would terminate the program.
  if (thread_.joinable()) thread_.join();
}

bool GifRecording::differs(const Screen& screen) const {
  return !anyPicture_ || std::memcmp(last_.pixels.data(), screen.pixels.data(), screen.pixels.size()) != 0;
}

bool GifRecording::present(const Screen& screen, Nanos moment, std::string& error) {
  if (finished_ || !differs(screen)) return true;
  anyPicture_ = true;
  last_ = screen;
  lastMoment_ = std::max(moment, lastMoment_);
  if (!thread_.joinable()) {
    if (writer_->present(screen, lastMoment_, error)) return true;
    finished_ = true;
    return false;
  }
  {
    std::lock_guard lock(mutex_);
    if (failed_) {
      error.clear();  // the writer said it
      finished_ = true;
      return false;
    }
    // With first 3 and count 2, the count becomes 3 and the picture goes to slot 5. With count 8
    // it stays 8, and slot 2, the newest, is overwritten.
    if (queueCount_ < kQueueLength) ++queueCount_;
    queue_[(queueFirst_ + queueCount_ - 1) % kQueueLength] = {screen, lastMoment_};
  }
  wake_.notify_one();
  return true;
}

bool GifRecording::finish(Nanos moment, std::string& error) {
  if (finished_) return true;
  finished_ = true;
  moment = std::max(moment, lastMoment_);
  if (!thread_.joinable()) return writer_->finish(moment, error);
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
    endMoment_ = moment;
  }
  wake_.notify_one();
  thread_.join();
  error.clear();
  return !failed_;
}

void GifRecording::writeInBackground() {
  Queued picture;
  std::string error;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return queueCount_ > 0 || ending_; });
    // An empty queue here means ending_ woke the wait, so pictures still queued are written before
    // the file ends.
    if (queueCount_ == 0) break;
    picture = queue_[queueFirst_];
    queueFirst_ = (queueFirst_ + 1) % kQueueLength;
    --queueCount_;
    // The picture was copied out, so present() can reuse its slot and take the lock during a slow
    // write.
    lock.unlock();
    const bool written = writer_->present(picture.screen, picture.moment, error);
    lock.lock();
    if (!written) {
      failed(error);
      return;
    }
  }
  const Nanos end = endMoment_;
  lock.unlock();
  const bool written = writer_->finish(end, error);
  lock.lock();
  if (!written) failed(error);
}

void GifRecording::failed(const std::string& error) {
  // Said at once, not at the next picture, which may be long in coming.
  std::cerr << "racetime: " << error << "\n";
  failed_ = true;
}

bool GifRecording::add(const Screen& screen, Nanos moment) {
  std::string error;
  if (present(screen, moment, error)) return true;
  if (!error.empty()) std::cerr << "racetime: " << error << "\n";
  return false;
}

bool GifRecording::end(Nanos moment) {
  std::string error;
  const bool done = finish(moment, error);
  if (!done && !error.empty()) std::cerr << "racetime: " << error << "\n";
  return done;
}

}  // namespace racetime
