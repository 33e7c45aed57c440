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
// number never compares less, so it never raises the band.
void stepBand(CarRun& run, const std::array<float, kCurveValues>& curve, float raceClock);

// One pass's advance: car scale x band pixels. The distance grows with the
// number of passes, not with the clock.
void advance(CarRun& run, float carScale);

// The speed the car is approaching, in mph: 20 + 10 x band.
float approachSpeed(const CarRun& run);

}  // namespace racetime
