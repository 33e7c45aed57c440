// What the user's folders are the same in on every system: the XDG rules
// themselves and the making of the data folder.
#include <cstring>
#include <optional>

#include "system/files/folder_rights.h"
#include "system/files/user_folders.h"
#include "system/standard_error.h"

namespace racetime {

namespace {

// racetime's folder in the base folder `base` names, or in `inHome` under
// `home` without one.
std::filesystem::path userFolder(const char* base, const char* home, const char* inHome) {
  if (base && base[0] == '/') return std::filesystem::path(base) / "racetime";
  if (home && home[0] == '/') return std::filesystem::path(home) / inHome / "racetime";
  return {};
}

// The first folder on the way to `folder` (or `folder` itself) that is a
// symbolic link to nothing, which no folder can be made through.
std::optional<std::filesystem::path> danglingLinkOn(const std::filesystem::path& folder) {
  std::filesystem::path step;
  for (const std::filesystem::path& part : folder) {
    step /= part;
    std::error_code ec;
    if (std::filesystem::is_symlink(step, ec) && !std::filesystem::exists(step, ec)) return step;
  }
  return std::nullopt;
}

}  // namespace

std::filesystem::path userDataFolder(const char* xdgDataHome, const char* home) {
  return userFolder(xdgDataHome, home, ".local/share");
}

std::filesystem::path userConfigFolder(const char* xdgConfigHome, const char* home) {
  return userFolder(xdgConfigHome, home, ".config");
}

std::filesystem::path userStateFolder(const char* xdgStateHome, const char* home) {
  return userFolder(xdgStateHome, home, ".local/state");
}

std::string prepareDataFolder(const std::filesystem::path& folder, const std::filesystem::path& keptFile) {
  const std::string name = shownInMessage(folder.string(), kLongestShownPath);
  std::error_code ec;
  if (std::filesystem::exists(folder, ec) && !std::filesystem::is_directory(folder, ec))
    return name + " is not a folder";
  if (const std::optional<std::filesystem::path> link = danglingLinkOn(folder)) {
    std::error_code ignored;
    return "cannot make the folder " + name + ": " + link->string() + " is a link to " +
           std::filesystem::read_symlink(*link, ignored).string() + ", which leads nowhere";
  }
  std::filesystem::create_directories(folder, ec);
  if (ec) return "cannot make the folder " + name + ": " + ec.message();
  // A trial file, made and removed at once: the permission bits alone do not
  // tell (root, read-only mounts, access lists). A folder that cannot be
  // written but holds a car file is taken, as the current folder would be:
  // results then go into the file in place, and a file that cannot be
  // written either is refused when it is opened.
  if (const int failure = makeTrialFile(folder)) {
    if (!std::filesystem::is_regular_file(folder / keptFile, ec))
      return "cannot write in the folder " + name + ": " + std::strerror(failure);
  }
  return {};
}

}  // namespace racetime
