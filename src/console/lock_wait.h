#pragma once
// The program's wait for a file's lock that another program holds (the car
// file, as a race's result is to be written). In the window the wait goes on
// on a thread of its own while the window lives: the picture is repainted,
// keys typed meanwhile are kept for later, closing the window and the signals
// to end end the program. Elsewhere (a headless run, the page) the program
// blocks in the system, as the lock's own wait does.

#include <functional>

#include "system/files/file_lock.h"
#include "system/time/nanos.h"

namespace racetime {

struct Console;

// How long a wait goes on before the program says on its screen that it
// waits: a lock held for a moment (another program writing its change) is
// not worth a word.
constexpr Nanos kLockNoticeDelay = kNanosPerSecond / 2;

// The way to hand lockFile (console/files/file_lock.h) for the console's
// platform: empty where the platform blocks in the system, so that the lock's
// own wait is kept; else a wait on a LockOnThread beside the platform's waits,
// which calls `notice` once, when the wait has lasted kLockNoticeDelay, to
// draw what the screen says meanwhile. The waiter throws QuitRequest when the
// window is closed or a signal to end comes, after giving up its thread.
LockWaiter lockWaiterFor(Console& console, std::function<void()> notice);

}  // namespace racetime
