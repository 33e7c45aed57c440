/*
 * Words a league's progress as one line and redraws it in place with a carriage return,
 * remembering the widest line so far so that leftovers can be blanked.
 */
#include "league_progress.h"

#include <cmath>
#include <ostream>

namespace racetime {

std::string progressText(const LeagueProgress& progress) {
  std::string text = "league: " + std::to_string(progress.done) + " of " + std::to_string(progress.all) + " races";
  if (progress.seconds > 0 && progress.done > 0) {
    const double perSecond = static_cast<double>(progress.done) / progress.seconds;
    // With 376044 races left at 402113 a second this is 0.94, which is rounded up to 1 s.
    const double left = static_cast<double>(progress.all - progress.done) / perSecond;
    text += ", " + std::to_string(std::llround(perSecond)) + " a second, " +
            std::to_string(std::llround(std::ceil(left))) + " s left";
  }
  return text;
}

void ProgressLine::show(const LeagueProgress& progress) {
  if (progress.seconds <= kProgressAfterSeconds) return;
  const std::string text = "racetime-cars: " + progressText(progress);
  // Blanks cover the tail of a longer earlier line: 60 columns shown and 57 now add 3.
  terminal << "\r" << text << std::string(shown > text.size() ? shown - text.size() : 0, ' ') << std::flush;
  shown = std::max(shown, text.size());
}

void ProgressLine::erase() {
  if (shown == 0) return;
  terminal << "\r" << std::string(shown, ' ') << "\r" << std::flush;
  shown = 0;
}

}  // namespace racetime
