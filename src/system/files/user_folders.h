#pragma once
// racetime's folders among the user's own, by the XDG base directory rules:
// under the base folder the variable names when it is an absolute path (a
// relative one is not valid there), else under its place in HOME.

#include <filesystem>

namespace racetime {

// $XDG_CONFIG_HOME/racetime, or $HOME/.config/racetime. Empty when neither
// gives a folder.
std::filesystem::path userConfigFolder(const char* xdgConfigHome, const char* home);

}  // namespace racetime
