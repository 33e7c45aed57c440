#pragma once
// The folder --user-data works in: where the system keeps a user's data.

#include <filesystem>

namespace racetime {

// POSIX systems: $XDG_DATA_HOME/racetime, or $HOME/.local/share/racetime
// when XDG_DATA_HOME is unset, empty or relative (a relative one is not valid
// there). Empty when neither gives a folder.
std::filesystem::path userDataFolder(const char* xdgDataHome, const char* home);

// This user's: the above from the environment; on Windows the known folder
// of roaming application data (%APPDATA%) and racetime in it. Empty when
// the system names none.
std::filesystem::path userDataFolder();

// How --help names that folder, and why there is none when it is empty.
const char* userDataFolderWords();
const char* noUserDataFolderWords();

}  // namespace racetime
