// Paths on Windows: the system follows links (symbolic links, junctions)
// itself, and tells where they lead once the file is open. /dev/stdout and
// /dev/stderr, which Windows has not, name this program's standard output
// and standard error, as on Linux.
#include <string>
#include <system_error>

#include "system/files/file_paths.h"
#include "system/windows_calls.h"

namespace racetime {

namespace {

// The file `path` names, opened for nothing but asking about it.
HANDLE openToAsk(const std::filesystem::path& path) {
  return openShared(path, 0, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
}

// The path of an open file with all links followed, without the \\?\ the
// system puts before it; empty when the system cannot say (a device).
std::filesystem::path finalPath(HANDLE handle) {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetFinalPathNameByHandleW(handle, name.data(), static_cast<DWORD>(name.size()), 0);
    if (length == 0) return {};
    if (length < name.size()) {
      name.resize(length);
      break;
    }
    name.resize(length + 1);
  }
  if (name.starts_with(L"\\\\?\\UNC\\")) return L"\\\\" + name.substr(8);
  if (name.starts_with(L"\\\\?\\")) return name.substr(4);
  return name;
}

struct FileIdentity {
  DWORD volume = 0;
  DWORD high = 0;
  DWORD low = 0;
  bool operator==(const FileIdentity&) const = default;
};

bool identityOf(const std::filesystem::path& path, FileIdentity& identity) {
  const HANDLE handle = openToAsk(path);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION information{};
  const bool known = ::GetFileInformationByHandle(handle, &information);
  ::CloseHandle(handle);
  identity = {information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow};
  return known;
}

}  // namespace

LinkEnd followLinks(const std::filesystem::path& path) {
  const std::wstring& text = path.native();
  if (text == L"/dev/stdout") return {path, 1};
  if (text == L"/dev/stderr") return {path, 2};
  const HANDLE handle = openToAsk(path);
  if (handle == INVALID_HANDLE_VALUE) return {path};  // not there (yet), or a device: opening decides
  std::filesystem::path end = finalPath(handle);
  ::CloseHandle(handle);
  return {end.empty() ? path : end};
}

std::filesystem::path resolvedPath(const std::filesystem::path& path) {
  const std::filesystem::path resolved = followLinks(path).path;
  std::error_code ignored;
  const std::filesystem::path canonical =
      std::filesystem::weakly_canonical(std::filesystem::absolute(resolved, ignored), ignored);
  return canonical.empty() ? resolved : canonical;
}

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  FileIdentity first;
  FileIdentity second;
  if (identityOf(a, first) && identityOf(b, second)) return first == second;
  return resolvedPath(a) == resolvedPath(b);
}

}  // namespace racetime
