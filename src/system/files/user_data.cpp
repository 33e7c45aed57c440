/*
 * Picks the data folder from two environment values, the first absolute path winning, and words
 * its name or its absence for messages.
 */
#include "system/files/user_data.h"

#include <stdlib.h>

namespace racetime {

std::filesystem::path userDataFolder(const char* xdgDataHome, const char* home) {
  // An empty value fails here too, its first character being the terminating zero.
  if (xdgDataHome && xdgDataHome[0] == '/') return std::filesystem::path(xdgDataHome) / "racetime";
  if (home && home[0] == '/') return std::filesystem::path(home) / ".local/share/racetime";
  return {};
}

std::filesystem::path userDataFolder() { return userDataFolder(::getenv("XDG_DATA_HOME"), ::getenv("HOME")); }

const char* userDataFolderWords() { return "$XDG_DATA_HOME/racetime (~/.local/share/racetime)"; }

const char* noUserDataFolderWords() { return "neither XDG_DATA_HOME nor HOME names a folder"; }

}  // namespace racetime
