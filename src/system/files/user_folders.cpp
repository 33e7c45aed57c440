#include "system/files/user_folders.h"

namespace racetime {

namespace {

// racetime's folder in the base folder `base` names, or in `inHome` under
// `home` without one.
std::filesystem::path userFolder(const char* base, const char* home, const char* inHome) {
  if (base && base[0] == '/') return std::filesystem::path(base) / "racetime";
  if (home && home[0] == '/') return std::filesystem::path(home) / inHome / "racetime";
  return {};
}

}  // namespace

std::filesystem::path userConfigFolder(const char* xdgConfigHome, const char* home) {
  return userFolder(xdgConfigHome, home, ".config");
}

}  // namespace racetime
