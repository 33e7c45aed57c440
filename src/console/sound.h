#pragma once
// Tones and the tone queue (to be built).

namespace racetime {

struct Console;

struct Sound {};

// At the end of the program: waits until every queued tone has played.
void drainTones(Console& console);
// Stops the sounding tone and empties the queue.
void stopTones(Console& console);

}  // namespace racetime
