// The user's folders on POSIX systems: the XDG rules over the environment.
#include <stdlib.h>

#include "system/files/user_folders.h"

namespace racetime {

// getenv gives null for an unset variable, which the two-argument form takes as no base folder.
std::filesystem::path userDataFolder() { return userDataFolder(::getenv("XDG_DATA_HOME"), ::getenv("HOME")); }

std::filesystem::path userConfigFolder() { return userConfigFolder(::getenv("XDG_CONFIG_HOME"), ::getenv("HOME")); }

// With XDG_STATE_HOME unset and HOME=/home/u this gives /home/u/.local/state/racetime.
std::filesystem::path userStateFolder() { return userStateFolder(::getenv("XDG_STATE_HOME"), ::getenv("HOME")); }

const char* userDataFolderWords() { return "$XDG_DATA_HOME/racetime (~/.local/share/racetime)"; }

const char* noUserDataFolderWords() { return "neither XDG_DATA_HOME nor HOME names a folder"; }

// No full stop: writeInPlace appends " for it" to these words.
const char* noUserStateFolderWords() { return "neither XDG_STATE_HOME nor HOME names a folder"; }

}  // namespace racetime
