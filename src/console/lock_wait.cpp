/*
 * Waits for a file lock on a thread of its own while the platform keeps showing the screen. Each
 * wake or passed deadline sends the loop back to ask the lock again, and its failure is handed to
 * the caller.
 */
#include "console/lock_wait.h"

#include <limits>

#include "console/console.h"
#include "console/platform.h"
#include "system/files/lock_on_thread.h"

namespace racetime {

LockWaiter lockWaiterFor(Console& console, std::function<void()> notice) {
  if (!console.platform.waitsBeside()) return {};
  return [&console, notice = std::move(notice)](int descriptor) {
    Platform& platform = console.platform;
    const LockOnThread lock(descriptor, [&platform] { platform.wake(); });
    const Nanos noticeAt = platform.now() + kLockNoticeDelay;
    bool noticed = false;
    while (!lock.finished()) {
      // Once the notice is up, only the lock (or the window's end) ends the wait.
      platform.waitUntilWoken(console.screen, noticed ? std::numeric_limits<Nanos>::max() : noticeAt);
      // The lock may have finished just as the delay ran out; then no notice is drawn.
      if (!noticed && !lock.finished() && platform.now() >= noticeAt) {
        noticed = true;
        if (notice) notice();
      }
    }
    return lock.failure();
  };
}

}  // namespace racetime
