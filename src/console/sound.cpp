#include "console/sound.h"

namespace racetime {

void drainTones(Console&) {}
void stopTones(Console&) {}

}  // namespace racetime
