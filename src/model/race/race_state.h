#pragma once
// The state of one race: its clock, how it ended, and each car's run.

namespace racetime {

// One car in the race.
struct CarRun {
  float speedBand = 1;  // 1 to 9: accelerating towards 20 + 10 x band mph; only rises
  float lastBand = 9;   // 7, 8 or 9: the band at which the car's own curve runs out
  float position = 0;   // pixels from the start line; the scale ends at 640
};

struct RaceState {
  float raceStart = 0;   // the timer's reading at the start, seconds since midnight
  float raceClock = 0;   // seconds since the start, as read at the current pass
  int endReason = 0;     // 1: a car ran out of curve data; 2: a car passed the scale
  float carLength = 12;  // pixels: 12 x the car scale
  CarRun car1;
  CarRun car2;
};

// The end of the track's scale, in pixels.
constexpr float kScaleEnd = 640;

}  // namespace racetime
