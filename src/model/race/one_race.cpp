/*
 * Prepares a race, bounds its length and judges it; runOneRace calls startRace before the first
 * pass and decideRace after the last. The car that ended the race can still lose it, since a band
 * at its limit says nothing about position.
 */
#include "model/race/one_race.h"

#include <cmath>

#include "model/race/car_length.h"
#include "model/race/curve_model.h"

namespace racetime {

int mostPasses(float carScale) {
  // The negated test also catches a NaN scale.
  if (!(carScale > 0)) return 0;
  // Scale 4 gives 161: 160 passes of at least 4 pixels may only reach 640, which is not yet past
  // the end.
  return static_cast<int>(std::floor(kScaleEnd / carScale)) + 1;
}

RaceState startRace(const CarRecord& car1, const CarRecord& car2, float carScale, float raceStart) {
  RaceState race;
  race.raceStart = raceStart;
  race.carLength = carLengthOf(carScale);
  findLastBands(race, car1, car2);
  return race;
}

int carThatEnded(const RaceState& race) {
  if (race.endReason == 1) return race.car1.speedBand == race.car1.lastBand ? 1 : 2;
  return race.car1.position > kScaleEnd ? 1 : 2;
}

void decideRace(RaceFinish& finish) {
  const CarRun& car1 = finish.race.car1;
  const CarRun& car2 = finish.race.car2;
  if (car2.position == car1.position) {
    finish.outcome = RaceOutcome::deadTie;
    finish.lead = finish.winnerPosition = finish.takeoverShare = 0;
    return;
  }
  const bool car1Won = car2.position < car1.position;
  const CarRun& winner = car1Won ? car1 : car2;
  const CarRun& loser = car1Won ? car2 : car1;
  finish.outcome = car1Won ? RaceOutcome::car1Won : RaceOutcome::car2Won;
  finish.lead = winner.position - loser.position;
  finish.winnerPosition = winner.position;
  // Positions start at 0 and grow, so the winner's is above 0: 650 against 600 gives 50 / 650,
  // about 0.077.
  finish.takeoverShare = finish.lead / finish.winnerPosition;
}

float takeoverPercent(float lead, float winnerPosition) { return 100 * lead / winnerPosition; }

}  // namespace racetime
