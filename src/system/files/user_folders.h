#pragma once
// racetime's folders among the user's own. On POSIX systems by the XDG base
// directory rules: under the base folder the variable names when it is an
// absolute path (a relative one is not valid there), else under its place in
// HOME. On Windows in the known folders of application data. racetime and
// racetime-cars find and make their data folder here, by the same rules.

#include <filesystem>
#include <string>

namespace racetime {

// The XDG rules, from the variables' values:
// $XDG_DATA_HOME/racetime, or $HOME/.local/share/racetime: the folder of
// --user-data, and so of the desktop menu's racetime. Empty when neither
// gives a folder.
std::filesystem::path userDataFolder(const char* xdgDataHome, const char* home);

// $XDG_CONFIG_HOME/racetime, or $HOME/.config/racetime. Empty when neither
// gives a folder.
std::filesystem::path userConfigFolder(const char* xdgConfigHome, const char* home);

// $XDG_STATE_HOME/racetime, or $HOME/.local/state/racetime. Empty when
// neither gives a folder.
std::filesystem::path userStateFolder(const char* xdgStateHome, const char* home);

// This user's folders: on POSIX systems the above from the environment; on
// Windows racetime in the roaming application data (%APPDATA%) for the data
// and the settings, and in the local one (%LOCALAPPDATA%) for the state,
// which stays on this computer. Empty when the system names none.
std::filesystem::path userDataFolder();
std::filesystem::path userConfigFolder();
std::filesystem::path userStateFolder();

// How the help names the data folder ("$XDG_DATA_HOME/racetime
// (~/.local/share/racetime)"), and why the data or the state folder is
// missing ("neither XDG_DATA_HOME nor HOME names a folder").
const char* userDataFolderWords();
const char* noUserDataFolderWords();
const char* noUserStateFolderWords();

// Makes the data folder `folder` (and its parents) when missing and checks
// that a file can be made in it, or that it holds `keptFile` (the car file)
// already. Returns what went wrong, or an empty text.
std::string prepareDataFolder(const std::filesystem::path& folder, const std::filesystem::path& keptFile);

}  // namespace racetime
