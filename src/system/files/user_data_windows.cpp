/*
 * Asks Windows for the roaming application data folder and puts racetime in it, leaving the path
 * empty when the call gives none.
 */
#include "system/files/user_data.h"
#include "system/windows_calls.h"

// After windows.h, which it needs.
#include <shlobj.h>

namespace racetime {

std::filesystem::path userDataFolder() {
  // Stays null if nothing is allocated; CoTaskMemFree accepts null, so one release serves every
  // outcome.
  wchar_t* folder = nullptr;
  std::filesystem::path found;
  if (::SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &folder) == S_OK && folder && folder[0])
    found = std::filesystem::path(folder) / L"racetime";
  ::CoTaskMemFree(folder);
  return found;
}

const char* userDataFolderWords() { return "%APPDATA%\\racetime"; }

const char* noUserDataFolderWords() { return "Windows names no folder for application data (%APPDATA%)"; }

}  // namespace racetime
