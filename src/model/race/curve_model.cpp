/*
 * Finds where a curve's data ends and which speed a band leads to. findLastBands must run before
 * the first pass, as the passes compare speedBand with lastBand.
 */
#include "model/race/curve_model.h"

namespace racetime {

namespace {

// Curve value k (1 to 10) of a ladder.
float curveValue(const std::array<float, kCurveValues>& curve, int k) { return curve[static_cast<std::size_t>(k - 1)]; }

}  // namespace

float lastBandOf(const std::array<float, kCurveValues>& curve) {
  if (curveValue(curve, 7) == 0) return 7;
  if (curveValue(curve, 8) == 0) return 8;
  return 9;
}

void findLastBands(RaceState& race, const CarRecord& car1, const CarRecord& car2) {
  race.car1.lastBand = lastBandOf(car1.curve);
  race.car2.lastBand = lastBandOf(car2.curve);
}

// Band 1 gives 30 mph, band 8 gives 100.
float approachSpeed(const CarRun& run) { return 20 + 10 * run.speedBand; }

}  // namespace racetime
