// The note's own file on Windows (system/files/write_note_files.h): named by
// the file's volume and index in place of its device and inode.
#include <string>
#include <system_error>

#include "system/files/descriptors.h"
#include "system/files/write_note_files.h"
#include "system/windows_calls.h"

namespace racetime {

std::filesystem::path notePath(const std::filesystem::path& noteFolder, int descriptor) {
  BY_HANDLE_FILE_INFORMATION status{};
  if (noteFolder.empty()) return {};
  if (!::GetFileInformationByHandle(handleOf(descriptor), &status)) {
    failedWithLastError();
    return {};
  }
  const unsigned long long index =
      (static_cast<unsigned long long>(status.nFileIndexHigh) << 32) | status.nFileIndexLow;
  return noteFolder / ("in-place-" + std::to_string(status.dwVolumeSerialNumber) + "-" + std::to_string(index));
}

int openNote(const std::filesystem::path& path) { return openFile(path, OpenFor::reading); }

void removeNote(const std::filesystem::path& note) {
  std::error_code ignored;
  std::filesystem::remove(note, ignored);
}

}  // namespace racetime
