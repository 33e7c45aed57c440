#pragma once
// Which car file the editor works on: the one --file names, CARS.REF of the
// folder --data-dir names or of the user's data folder (--user-data), by the
// folder rules racetime's own flags of those names follow, or CARS.REF in the
// current folder. And what the editor says when that file is missing.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace racetime {

// The data folder named: `dataDir` (--data-dir, when not empty) or the
// user's data folder (--user-data), made ready as racetime makes it; its
// CARS.REF is the car file. Nothing, with `error` set, when the folder
// cannot be made or written.
std::optional<std::filesystem::path> carFileInDataFolder(const std::string& dataDir, bool userData, std::string& error);

// What follows "cannot read FILE: no such file" when the car file `carFile`
// is missing: where the desktop menu's cars are and how to reach them, when
// the user's data folder `userFolder` holds a CARS.REF and it is not the
// file asked for ("; your menu's cars are in ~/.local/share/racetime:
// racetime-cars --user-data list", with the command given in `command`);
// otherwise how to make a car file. `home` shows the folder as ~/...
std::string missingCarFileHint(const std::filesystem::path& carFile, const std::filesystem::path& userFolder,
                               const char* home, const std::vector<std::string>& command);

// The words of racetime-cars' command line but its own flags that name the
// car file (--file, --data-dir, --user-data and their values): the command
// and its arguments.
std::vector<std::string> commandWords(int argc, const char* const* argv);

}  // namespace racetime
