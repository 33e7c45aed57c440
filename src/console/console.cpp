/*
 * Builds the sound and file state, binds the console's references to it and connects both to the
 * platform.
 */
#include "console/console.h"

#include "console/platform.h"
#include "console/sound/sound.h"
#include "system/files/record_file.h"

namespace racetime {

struct Console::Held {
  Sound sound;
  RecordFiles files;
};

Console::Console(Platform& p) : held_(std::make_unique<Held>()), platform(p), sound(held_->sound), files(held_->files) {
  platform.attachSound(sound);
  files.filesChanged = [&p] { p.filesChanged(); };
}

// Defined here because unique_ptr needs Held complete.
Console::~Console() = default;

}  // namespace racetime
