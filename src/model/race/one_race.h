#pragma once
// One race from its first pass to its last by the race's rules alone: the
// band steps, the end of a car's data, the advances, the end of the scale,
// and who won by how much. No screen: the race stage runs it with its
// readouts watching each pass, the league with nobody watching, so the two
// run the same race.

#include "model/car_record.h"
#include "model/race/curve_model.h"
#include "model/race/race_clock.h"
#include "model/race/race_state.h"

namespace racetime {

enum class RaceOutcome { car1Won, car2Won, deadTie };

// What the finish shows.
struct RaceFinish {
  // Both cars' positions, bands and last bands, the end reason, the timer's
  // reading at the start, the race clock of the last pass, the car length.
  RaceState race;
  int passes = 0;  // passes run, the last one included
  RaceOutcome outcome = RaceOutcome::deadTie;
  // After a win: the winner's position less the loser's, the winner's
  // position, and the first as a share of the second. All 0 after a tie.
  float lead = 0;
  float winnerPosition = 0;
  float takeoverShare = 0;
};

// The most passes a race can take on car scale `carScale`: every pass moves
// each car on by the car scale at least, so by pass 640 / carScale + 1 both
// are past the end of the scale.
int mostPasses(float carScale);

// A race on its start line: both positions 0, both bands 1, each car's last
// band from its curve, the car length from the car scale, its clock started
// at the timer's reading `raceStart`.
RaceState startRace(const CarRecord& car1, const CarRecord& car2, float carScale, float raceStart);

// One pass at the race clock set in `race`: the band steps of car 1 and car
// 2; either car at its last band ends the race (end reason 1) before the
// advances; then the advances; either car past the end of the scale ends it
// (end reason 2). False when the pass ended the race.
inline bool runPass(RaceState& race, const CarRecord& car1, const CarRecord& car2, float carScale) {
  stepBand(race.car1, car1.curve, race.raceClock);
  stepBand(race.car2, car2.curve, race.raceClock);
  if (race.car1.speedBand == race.car1.lastBand || race.car2.speedBand == race.car2.lastBand) {
    race.endReason = 1;
    return false;
  }
  advance(race.car1, carScale);
  advance(race.car2, carScale);
  if (race.car1.position > kScaleEnd || race.car2.position > kScaleEnd) {
    race.endReason = 2;
    return false;
  }
  return true;
}

// The car (1 or 2) that ended the race: car 1 when it ran out of data (end
// reason 1) or passed the scale (end reason 2), car 2 otherwise; car 1 when
// both did in the same pass.
int carThatEnded(const RaceState& race);

// The outcome by the positions alone, exactly compared, whatever ended the
// race, and the takeover of a win.
void decideRace(RaceFinish& finish);

// The takeover as the finish prints it: 100 x lead / winner's position.
float takeoverPercent(float lead, float winnerPosition);

// Watches nothing: a race of the league.
struct Unwatched {
  void clockRead(const RaceState&) {}
  void passRun(const RaceState&) {}
};

// The race of car1 and car2 on car scale `carScale` from the start line to
// the result, its clock started at the timer's reading `raceStart`. The race
// clock of pass n (0 = the first) is `raceClockOfPass(n)`, asked for as the
// pass begins: a race on the screen waits there until the pass is due and
// reads the timer. The watcher sees the race at each pass once its clock is
// read (clockRead) and after each pass that did not end the race (passRun).
template <typename RaceClockOfPass, typename Watcher>
RaceFinish runOneRace(const CarRecord& car1, const CarRecord& car2, float carScale, float raceStart,
                      RaceClockOfPass&& raceClockOfPass, Watcher&& watcher) {
  // The passes run on a race of the loop's own, which nothing else can
  // reach, so that its values stay in registers from pass to pass instead of
  // being stored and read back around every read of a curve.
  RaceState race = startRace(car1, car2, carScale, raceStart);
  int passes = 0;
  for (bool running = true; running;) {
    race.raceClock = raceClockOfPass(passes);
    watcher.clockRead(race);
    ++passes;
    running = runPass(race, car1, car2, carScale);
    if (running) watcher.passRun(race);
  }
  RaceFinish finish;
  finish.race = race;
  finish.passes = passes;
  decideRace(finish);
  return finish;
}

// A race of the league: each pass at its race clock from `clock`, as a race
// on the screen paced so and started at that moment reads it; nobody
// watching.
inline RaceFinish runOneRace(const CarRecord& car1, const CarRecord& car2, float carScale, const PassClock& clock) {
  return runOneRace(
      car1, car2, carScale, clock.raceStart, [&clock](int pass) { return raceClockOfPass(clock, pass); }, Unwatched{});
}

}  // namespace racetime
