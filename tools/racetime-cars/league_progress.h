#pragma once
// The progress line of a long league on a terminal: races done of all,
// races a second, time left; rewritten in place, erased at the end.

#include <iosfwd>
#include <string>

#include "league.h"

namespace racetime {

// A league runs longer than this before its progress is shown.
constexpr double kProgressAfterSeconds = 1;

// "league: 123456 of 499500 races, 402113 a second, 1 s left".
std::string progressText(const LeagueProgress& progress);

// Writes the progress line to a terminal in place of the one before it.
struct ProgressLine {
  std::ostream& terminal;
  std::size_t shown = 0;  // columns of the line on the terminal, 0 when none

  // Shows `progress` once the league has run longer than a second.
  void show(const LeagueProgress& progress);
  // Erases the line, if one was shown.
  void erase();
};

}  // namespace racetime
