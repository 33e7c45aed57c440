#include <cerrno>
#include <string>

#include "system/files/file_paths.h"
#include "system/files/folder_rights.h"
#include "system/runtime_error.h"
#include "system/windows_calls.h"

namespace racetime {

namespace {

// A file made in `folder` under a name of its own, gone when closed.
int makeFileGoneWhenClosed(const std::filesystem::path& folder) {
  for (int tries = 0; tries < 100; ++tries) {
    const std::filesystem::path trial =
        folder / (".racetime-write-test-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(tries));
    const HANDLE handle =
        ::CreateFileW(trial.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      ::CloseHandle(handle);
      return 0;
    }
    if (::GetLastError() != ERROR_FILE_EXISTS) {
      failedWithLastError();
      return errno;
    }
  }
  return EEXIST;
}

}  // namespace

// Windows has no sticky folders: a folder where files can be made is one
// where a file can be renamed over another.
bool canReplaceInFolder(const std::filesystem::path& file) {
  std::filesystem::path target;
  try {
    target = followLinks(file).path;
  } catch (const RuntimeError&) {
    return false;
  }
  const std::filesystem::path folder = folderOf(target);
  return makeFileGoneWhenClosed(folder) == 0;
}

int makeTrialFile(const std::filesystem::path& folder) { return makeFileGoneWhenClosed(folder); }

}  // namespace racetime
