#pragma once
// The curve model: a car's ladder of times to 30, 40, ... 100 mph turned into
// the speed band it is in, the band at which its data runs out, and how far it
// moves in one pass.

#include <array>

#include "model/car_record.h"
#include "model/race/race_state.h"

namespace racetime {

// The band at which a curve's data runs out: 7 without a 90 mph time, else 8
// without a 100 mph time, else 9. The 100 mph time is not looked at when the
// 90 mph time is 0.
float lastBandOf(const std::array<float, kCurveValues>& curve);

// Sets both cars' lastBand from their curves.
void findLastBands(RaceState& race, const CarRecord& car1, const CarRecord& car2);

// One pass's band step: when the time of the rung the car is approaching is
// strictly less than the race clock, the car goes up one band. At most one
// band per pass, however far the clock has run ahead; a time that is not a
// number never compares less, so it never raises the band. (Inline, as the
// pass is: a league runs it some hundred million times.)
inline void stepBand(CarRun& run, const std::array<float, kCurveValues>& curve, float raceClock) {
  // A race ends in the pass in which a band reaches its last band (9 at the
  // most), so the rung read is one of values 1 to 8.
  const int rung = static_cast<int>(run.speedBand);
  if (rung < 1 || rung > 8) return;
  if (curve[static_cast<std::size_t>(rung - 1)] < raceClock) run.speedBand += 1;  // value `rung`
}

// One pass's advance: car scale x band pixels. The distance grows with the
// number of passes, not with the clock.
inline void advance(CarRun& run, float carScale) { run.position += carScale * run.speedBand; }

// The speed the car is approaching, in mph: 20 + 10 x band.
float approachSpeed(const CarRun& run);

}  // namespace racetime
