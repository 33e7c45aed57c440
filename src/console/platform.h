#pragma once
// The porting surface: everything the console needs from the machine. Three
// backends implement it: platform/sdl (a window with audio),
// platform/headless (a virtual clock, a key script, screen shots, a tone log)
// and platform/web (a page in a browser, built with Emscripten).
// The console services call these, and the main flow in app/ at the end of a
// run (holdErrorReport, finish, outputLost); the stages and the model never
// see a Platform.

#include "console/screen.h"
#include "system/time/nanos.h"

namespace racetime {

struct KeyQueue;
struct Sound;

class Platform {
 public:
  virtual ~Platform() = default;

  // Called by the console's timer and waits, any time: nanoseconds since the
  // program started on a monotonic clock. Never blocks, and changes nothing.
  virtual Nanos now() = 0;

  // Called by readTimer: nanoseconds since local midnight at the moment now()
  // returns. Never blocks.
  virtual Nanos timeOfDay() = 0;

  // Called by the keyboard service, any time: the type-ahead queue, the one
  // place a key typed waits until the program reads it. The platform puts
  // each key in as it arrives; a key typed into a full queue is lost. Never
  // blocks.
  virtual KeyQueue& typeAhead() = 0;

  // Called by the keyboard service before it looks at the type-ahead queue:
  // takes in what has arrived meanwhile (keys, a closed window). May throw
  // QuitRequest. Never blocks.
  virtual void pumpInput() = 0;

  // Called by the console when the program waits for a key and the type-ahead
  // queue is empty (an idle point). Shows `screen` and blocks until a key has
  // arrived. May throw QuitRequest (window closed, key script run out, time
  // limit passed).
  virtual void waitForInput(const Screen& screen) = 0;

  // Called by the console for every timed wait: a pause, a title frame, the
  // pace of race passes, a full tone queue, the end draining its tones. Shows
  // `screen` (at most once per display frame) and blocks until now() reaches
  // `deadline`; keys typed meanwhile stay queued. May throw QuitRequest.
  virtual void sleepUntil(const Screen& screen, Nanos deadline) = 0;

  // Called once by the console at start: the platform drives the tone player
  // of `sound` (from the audio device, or from its own clock).
  virtual void attachSound(Sound& sound) = 0;

  // Called by the record-file service (through the callback the console gives
  // it) once a file's new bytes are complete: a
  // file created (holding its first bytes, or empty), a replacement put in
  // its file's place, a file written in place closed. A platform whose files
  // live in memory (the browser's) saves them to lasting storage before it
  // returns; where files are on disk already this does nothing. May block;
  // never throws.
  virtual void filesChanged() = 0;

  // Called by the console's wait for a file's lock that another program
  // holds (console/lock_wait.h): whether this platform lives on while a
  // thread of the system blocks for the lock, through wake() and
  // waitUntilWoken() (the window). The headless platform and the page block
  // in the system instead. Never blocks.
  virtual bool waitsBeside() const { return false; }

  // Called from any thread, once what a waitUntilWoken() waits for has
  // happened: ends the wait under way, or the next one at once. Never blocks.
  virtual void wake() {}

  // Called by the console's wait for a lock, where waitsBeside(): shows
  // `screen` as every wait does and blocks until wake() has been called since
  // the last such wait (true) or now() reaches `deadline` (false); keys typed
  // meanwhile stay queued. May throw QuitRequest (the window closed, a signal
  // to end).
  virtual bool waitUntilWoken(const Screen& screen, Nanos deadline) {
    (void)screen;
    (void)deadline;
    return true;
  }

  // Called by the shell after a run-time error report was written: keeps the
  // report in view until the user has seen it (a window waits for a key or its
  // closing). May block.
  virtual void holdErrorReport(const Screen& screen) = 0;

  // Called once by the shell as the program ends, after its files are closed
  // and its tones have played. Never throws.
  virtual void finish(const Screen& screen) = 0;

  // Called by the shell after finish(): whether an output the command line
  // asked for (a shot, the tone log) could not be written. Never blocks.
  virtual bool outputLost() const { return false; }
};

}  // namespace racetime
