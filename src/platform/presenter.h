#pragma once
// The presenter: what the window, the page and the headless platform share in
// showing the screen. It decides when a picture is presented (whenever the
// program waits, at most once per display frame, and only when the screen has
// changed or the picture in view was lost), knows which rows changed since
// the last present, and feeds every picture presented to the recording, if one
// runs. How a picture is shown is the backend's Display.
//
// The window and the page wait on a real clock: their waits (waitForInput,
// sleepUntil, holdErrorReport) run here, over the backend's EventLoop, and the
// keys typed go into the type-ahead queue kept here, which the keyboard
// service reads.
// The headless platform, whose clock jumps from one moment to the next,
// presents through presentWithin() alone.

#include <atomic>
#include <bitset>
#include <filesystem>
#include <memory>

#include "console/keys/key_queue.h"
#include "console/platform.h"
#include "console/screen.h"

namespace racetime {

// The screen rows that differ from the picture presented before.
using ChangedRows = std::bitset<kScreenHeight>;

// How a backend shows a picture: the window's renderer or surface, the page's
// canvas.
class Display {
 public:
  virtual ~Display() = default;
  // Called by the presenter when a present is due: shows `screen`, of which
  // the rows in `changed` differ from the picture shown before (all of them
  // for the first picture and after Presenter::pictureLost()). Blocks only
  // for the present itself.
  virtual void show(const Screen& screen, const ChangedRows& changed) = 0;
};

// A recording of the pictures presented (the GIF file of --record and of the
// window's Scroll Lock).
class PictureRecording {
 public:
  virtual ~PictureRecording() = default;
  virtual const std::filesystem::path& path() const = 0;
  // Called by the presenter with each picture it presents, at its moment on
  // the program's clock (moments never go back). False once writing has
  // failed, said on standard error: the recording is then over. Never blocks
  // for long (a recording in the background only queues the picture).
  virtual bool add(const Screen& screen, Nanos moment) = 0;
  // Called by the presenter to end the file, the last picture standing until
  // `moment`: whether the file was completed (a failure is said on standard
  // error). Blocks until the file is written.
  virtual bool end(Nanos moment) = 0;
};

// The event loop of a backend on a real clock: the window's, the page's.
class EventLoop {
 public:
  virtual ~EventLoop() = default;
  // Called by the presenter's waits, any time: the program's clock. Never
  // blocks.
  virtual Nanos now() = 0;
  // Called by the presenter's waits before each look at the keys typed:
  // handles the events that have arrived (keys go to Presenter::type). May
  // throw QuitRequest (the window was closed). Never blocks.
  virtual void takeEvents() = 0;
  // Called by the presenter's waits at every look at the keys and at the end
  // of a timed wait: runs the tone player on to `now` where no audio device
  // drives it. Never blocks.
  virtual void runTonesTo(Nanos now) = 0;
  // Called by the presenter's waits: blocks for at most `timeoutMillis`
  // (-1: no limit) until an event arrives, and handles it as takeEvents()
  // would.
  virtual void waitForEvent(int timeoutMillis) = 0;
};

class Presenter {
 public:
  // `display` null: nothing is shown (headless), pictures are only recorded.
  // `frameInterval`: the time between two display refreshes.
  Presenter(Display* display, Nanos frameInterval);

  // Called by a backend's waits, or by the waits below, at `now` on the
  // program's clock: presents `screen` when it differs from the picture in
  // view, or that picture was lost, and a display frame has passed since the
  // last present, at the first such moment from `now` to `until` (on a real
  // clock both are now; the headless clock goes to `until` next). Returns the
  // moment the next present is due, or kNoDeadline when none is wanted.
  // Blocks only while the Display shows the picture.
  Nanos presentWithin(const Screen& screen, Nanos now, Nanos until);

  // Called by a backend's event handling when the picture must be shown
  // again though the screen is the same (the window exposed, resized, on
  // another display): the next present shows every row. Never blocks.
  void pictureLost() { pictureLost_ = true; }
  // Called by a backend at its start and when the display changes: the time
  // between display refreshes. Never blocks.
  void setFrameInterval(Nanos interval) { frameInterval_ = interval; }
  // Called by a backend any time (the window's Print Screen): the screen as
  // last presented, what the user sees. Never blocks.
  const Screen& shown() const { return shown_; }

  // Called by a backend as a recording starts, at `now` (with --record at the
  // start, or by Scroll Lock): it begins with the picture in view, if one has
  // been presented. Never blocks.
  void startRecording(std::unique_ptr<PictureRecording> recording, Nanos now);
  // Called by a backend any time: the recording running, or null (none was
  // started, or its writing failed). Never blocks.
  const PictureRecording* recording() const { return recording_.get(); }
  // Called by a backend any time: whether the recording started last could
  // not be written (a picture or its end failed). Never blocks.
  bool recordingFailed() const { return recordingFailed_; }
  // Called by a backend to end the recording at `now` (Scroll Lock, the end
  // of the program): whether its file was completed; false without one.
  // Blocks until the file is written.
  bool endRecording(Nanos now);

  // Called by a backend's event handling as a key is typed: put in the
  // type-ahead queue, or lost when the queue is full. Never blocks.
  void type(Key key) { typed_.push(std::move(key)); }
  // Called by a backend's typeAhead: the type-ahead queue, which the keyboard
  // service reads. Never blocks.
  KeyQueue& typeAhead() { return typed_; }

  // Called by a backend on a real clock from its Platform hooks of the same
  // names, for the whole of those waits: they present as above, keep the tone
  // player running, and block on `loop` in between. waitForInput returns once a key has been typed;
  // sleepUntil once `loop.now()` has reached `deadline`; holdErrorReport drops
  // the keys typed before and the key that ends it. All may throw QuitRequest
  // from the loop.
  void waitForInput(const Screen& screen, EventLoop& loop);
  void sleepUntil(const Screen& screen, Nanos deadline, EventLoop& loop);
  void holdErrorReport(const Screen& screen, EventLoop& loop);
  // Called by a backend's Platform::waitUntilWoken: as sleepUntil, but
  // returns true as soon as `woken` is set (by another thread, which then
  // wakes `loop` with an event of its own), clearing it. May throw
  // QuitRequest from the loop.
  bool sleepUntilWoken(const Screen& screen, Nanos deadline, EventLoop& loop, std::atomic<bool>& woken);

 private:
  // Blocks on `loop` until an event or `until`; not at all once it has passed.
  void waitOn(EventLoop& loop, Nanos until);
  // The recording is over, its file completed or not.
  void recordingEnded(bool written);

  Display* display_;
  Nanos frameInterval_;
  Screen shown_;
  bool anyShown_ = false;
  bool pictureLost_ = false;
  Nanos lastPresent_;
  std::unique_ptr<PictureRecording> recording_;
  bool recordingFailed_ = false;
  KeyQueue typed_;
};

}  // namespace racetime
