/*
 * Decides when the screen is presented and runs the waits around it. Each wait loops over the same
 * steps: take events, present if due, run the tones, then block until an event or the nearer of
 * its deadline and the next present. presentWithin keeps the last picture as the base for the next
 * comparison and passes changed pictures to the recording.
 */
#include "platform/presenter.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/event_wait.h"

namespace racetime {

// Far enough in the past that the first present is due at once, yet only half the minimum, which
// leaves room for arithmetic on it.
Presenter::Presenter(Display* display, Nanos frameInterval)
    : display_(display), frameInterval_(frameInterval), lastPresent_(std::numeric_limits<Nanos>::min() / 2) {}

Nanos Presenter::presentWithin(const Screen& screen, Nanos now, Nanos until) {
  if (!display_ && !recording_) return kNoDeadline;
  ChangedRows changed;
  if (!anyShown_) {
    changed.set();
  } else {
    for (int y = 0; y < kScreenHeight; ++y) changed[y] = std::memcmp(screen.row(y), shown_.row(y), kScreenWidth) != 0;
  }
  if (changed.none() && !pictureLost_) return kNoDeadline;
  // A wait presents at its start at the latest when a frame's time has passed,
  // even if its deadline has too.
  const Nanos moment = std::max(now, lastPresent_ + frameInterval_);
  // Too early: nothing is marked as presented, so the change is found again on the next call. With
  // a last present at 100 and an interval of 16, a call at 105 returns 116.
  if (moment > std::max(until, now)) return moment;
  if (display_) {
    ChangedRows rows = changed;
    if (pictureLost_) rows.set();
    display_->show(screen, rows);
  }
  pictureLost_ = false;
  lastPresent_ = moment;
  // A present made only because the picture was lost adds nothing to the recording.
  if (changed.any()) {
    shown_ = screen;
    anyShown_ = true;
    if (recording_ && !recording_->add(screen, moment)) recordingEnded(false);
  }
  return kNoDeadline;
}

void Presenter::startRecording(std::unique_ptr<PictureRecording> recording, Nanos now) {
  recording_ = std::move(recording);
  recordingFailed_ = false;
  if (recording_ && anyShown_ && !recording_->add(shown_, now)) recordingEnded(false);
}

bool Presenter::endRecording(Nanos now) {
  if (!recording_) return false;
  const bool done = recording_->end(now);
  recordingEnded(done);
  return done;
}

void Presenter::recordingEnded(bool written) {
  recording_.reset();
  // One failure stays noted until startRecording clears it.
  recordingFailed_ = recordingFailed_ || !written;
}

void Presenter::waitOn(EventLoop& loop, Nanos until) {
  // No value means there is nothing to wait for, and the caller's loop goes round again.
  if (const std::optional<int> timeoutMillis = eventWaitMillis(until, loop.now())) loop.waitForEvent(*timeoutMillis);
}

void Presenter::waitForInput(const Screen& screen, EventLoop& loop) {
  for (;;) {
    loop.takeEvents();
    const Nanos now = loop.now();
    loop.runTonesTo(now);
    // Checked after the events are taken and before presenting, so a key already typed ends the
    // wait without a present.
    if (!typed_.empty()) return;
    waitOn(loop, presentWithin(screen, now, now));
  }
}

void Presenter::sleepUntil(const Screen& screen, Nanos deadline, EventLoop& loop) {
  for (;;) {
    loop.takeEvents();
    const Nanos presentAt = loop.now();
    const Nanos nextPresent = presentWithin(screen, presentAt, presentAt);
    // Read again because showing the picture may have taken time; the tones and the deadline need
    // the present moment. The screen gets its chance to be shown even if the deadline had already
    // passed.
    const Nanos now = loop.now();
    loop.runTonesTo(now);
    if (now >= deadline) return;
    waitOn(loop, std::min(deadline, nextPresent));
  }
}

bool Presenter::sleepUntilWoken(const Screen& screen, Nanos deadline, EventLoop& loop, std::atomic<bool>& woken) {
  for (;;) {
    loop.takeEvents();
    // Reads and clears the flag in one step, so a wake set meanwhile is not lost. It comes before
    // the deadline check, so a wake wins over a deadline that has passed.
    if (woken.exchange(false)) return true;
    const Nanos presentAt = loop.now();
    const Nanos nextPresent = presentWithin(screen, presentAt, presentAt);
    const Nanos now = loop.now();
    loop.runTonesTo(now);
    if (now >= deadline) return false;
    waitOn(loop, std::min(deadline, nextPresent));
  }
}

void Presenter::holdErrorReport(const Screen& screen, EventLoop& loop) {
  // Without this, a key typed earlier would end the wait before the report could be read.
  typed_.keys.clear();
  waitForInput(screen, loop);
  typed_.keys.clear();
}

}  // namespace racetime
