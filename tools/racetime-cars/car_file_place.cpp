/*
 * Turns the data folder flags into a car file path, and builds the advice shown when the car file
 * is missing. carFileInDataFolder picks and prepares the folder before it names the file in it.
 * For the advice, commandWords strips the flags that choose the file from the command line, and
 * missingCarFileHint puts the remaining words, quoted for a shell where needed, after
 * racetime-cars --user-data, so that the line shown repeats the command on the user's own cars.
 */
#include "car_file_place.h"

#include <string_view>

#include "car_text.h"
#include "model/car_file.h"
#include "system/files/path_text.h"
#include "system/files/user_folders.h"

namespace racetime {

namespace {

// A word as a shell takes it: as it is when it holds nothing the shell reads
// for itself, otherwise in single quotes.
std::string shellWord(const std::string& word) {
  constexpr std::string_view kPlain = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-+=.,:/@%";
  if (!word.empty() && word.find_first_not_of(kPlain) == std::string::npos) return terminalSafe(word);
  std::string quoted = "'";
  // A single quote cannot stand inside single quotes, so it closes the quoting, adds an escaped
  // quote and opens the quoting again: it's becomes 'it'\''s'. An empty word comes out as ''.
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return terminalSafe(quoted + "'");
}

// `folder` as ~/... when it lies in `home`.
std::string shownFolder(const std::filesystem::path& folder, const char* home) {
  if (home && home[0] == '/') {
    const std::filesystem::path relative = folder.lexically_relative(std::filesystem::path(home));
    // A first part of .. means the folder lies outside home; an empty result means the two paths
    // have no relative form.
    if (!relative.empty() && *relative.begin() != "..") return terminalSafe("~/" + relative.string());
  }
  return terminalSafe(folder.string());
}

}  // namespace

std::optional<std::filesystem::path> carFileInDataFolder(const std::string& dataDir, bool userData,
                                                         std::string& error) {
  const char* flag = userData ? "--user-data" : "--data-dir";
  std::filesystem::path folder = pathFromText(dataDir);
  if (userData) {
    folder = userDataFolder();
    if (folder.empty()) {
      error = std::string("--user-data: ") + noUserDataFolderWords();
      return std::nullopt;
    }
  }
  if (const std::string problem = prepareDataFolder(folder, kCarFileName); !problem.empty()) {
    error = std::string(flag) + ": " + terminalSafe(problem);
    return std::nullopt;
  }
  return folder / kCarFileName;
}

// The two paths are compared in canonical form, so that another spelling of the user's own file is
// not offered as a different one; the weak form is needed because the file asked for is missing.
std::string missingCarFileHint(const std::filesystem::path& carFile, const std::filesystem::path& userFolder,
                               const char* home, const std::vector<std::string>& command) {
  const std::string makeOne = " (racetime-cars new makes one)";
  if (userFolder.empty()) return makeOne;
  const std::filesystem::path userCars = userFolder / kCarFileName;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(userCars, ec)) return makeOne;
  // The user's own car file, missing, is asked for: nothing else to offer.
  if (std::filesystem::weakly_canonical(std::filesystem::absolute(carFile), ec) ==
      std::filesystem::weakly_canonical(userCars, ec))
    return makeOne;
  std::string how = "racetime-cars --user-data";
  for (const std::string& word : command) how += " " + shellWord(word);
  return "; your menu's cars are in " + shownFolder(userFolder, home) + ": " + how;
}

std::vector<std::string> commandWords(int argc, const char* const* argv) {
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    // The value is the next word and goes with its flag: --file A.REF list 3 leaves list and 3.
    if (word == "--file" || word == "--data-dir") {
      ++i;
      continue;
    }
    if (word == "--user-data" || word.starts_with("--file=") || word.starts_with("--data-dir=")) continue;
    words.emplace_back(word);
  }
  return words;
}

}  // namespace racetime
