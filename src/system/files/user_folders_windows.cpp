// The user's folders on Windows: racetime in the known folders of
// application data.
#include "system/files/user_folders.h"
#include "system/windows_calls.h"

// After windows.h, which it needs.
#include <shlobj.h>

namespace racetime {

namespace {

// racetime in the known folder `known`; empty when the system names none.
std::filesystem::path racetimeIn(const KNOWNFOLDERID& known) {
  wchar_t* folder = nullptr;
  std::filesystem::path found;
  if (::SHGetKnownFolderPath(known, 0, nullptr, &folder) == S_OK && folder && folder[0])
    found = std::filesystem::path(folder) / L"racetime";
  ::CoTaskMemFree(folder);
  return found;
}

}  // namespace

std::filesystem::path userDataFolder() { return racetimeIn(FOLDERID_RoamingAppData); }

std::filesystem::path userConfigFolder() { return racetimeIn(FOLDERID_RoamingAppData); }

std::filesystem::path userStateFolder() { return racetimeIn(FOLDERID_LocalAppData); }

const char* userDataFolderWords() { return "%APPDATA%\\racetime"; }

const char* noUserDataFolderWords() { return "Windows names no folder for application data (%APPDATA%)"; }

const char* noUserStateFolderWords() { return "Windows names no folder for local application data (%LOCALAPPDATA%)"; }

}  // namespace racetime
