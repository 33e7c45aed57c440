#pragma once
// Waits on an event loop (the window's, the page's) until a deadline.

#include <algorithm>
#include <limits>
#include <optional>

#include "system/time/nanos.h"

namespace racetime {

// A wait with no deadline: until an event comes.
constexpr Nanos kNoDeadline = std::numeric_limits<Nanos>::max();

// How long an event wait may block, in whole milliseconds, to reach `until`
// from `now`: rounded up, so the wait never ends before the deadline; -1 (for
// ever) without a deadline; nothing when the deadline has passed, so the
// caller does not wait at all.
inline std::optional<int> eventWaitMillis(Nanos until, Nanos now) {
  if (until == kNoDeadline) return -1;
  const Nanos left = until - now;
  if (left <= 0) return std::nullopt;
  return static_cast<int>(
      std::min<Nanos>((left + kNanosPerMilli - 1) / kNanosPerMilli, std::numeric_limits<int>::max()));
}

}  // namespace racetime
