#pragma once
// The program's tones: queued on the console's tone player, waiting on the
// platform while the queue is full.

namespace racetime {

struct Console;

// Queues a tone of `frequencyHz` (37 to 32767, rounded to a whole number) for
// `durationTicks` clock ticks (0 to 65536); error 5 outside those. Returns at
// once unless 32 tones are queued: then it waits until the player has taken one
// out. A duration of 0 silences the sounding tone instead.
void playTone(Console& console, double frequencyHz, double durationTicks);

// At the end of the program: waits until every queued tone has played.
void drainTones(Console& console);
// Stops the sounding tone and empties the queue.
void stopTones(Console& console);

}  // namespace racetime
