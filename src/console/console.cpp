#include "console/console.h"
#include "console/platform.h"

namespace racetime {

Console::Console(Platform& p) : platform(p) {
  platform.attachSound(sound);
  files.filesChanged = [&p] { p.filesChanged(); };
}

}  // namespace racetime
