/*
 * Gives the descriptor functions on Windows by opening system handles and wrapping them in C
 * library descriptors. Calls that need the system go back from the descriptor to its handle, and
 * system errors are turned into errno, so callers can treat results as on POSIX.
 */
#include "system/files/descriptors.h"

#include <io.h>

#include <cerrno>
#include <string>

#include "system/windows_calls.h"

namespace racetime {

int openFile(const std::filesystem::path& path, OpenFor purpose) {
  const bool reading = purpose == OpenFor::reading || purpose == OpenFor::readingToEnd;
  const DWORD access = reading ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
  const DWORD disposition = purpose == OpenFor::creating ? OPEN_ALWAYS : OPEN_EXISTING;
  // Folders open too (to be described as folders), for reading.
  const DWORD flags = reading ? FILE_FLAG_BACKUP_SEMANTICS : 0;
  const HANDLE handle = openShared(path, access, disposition, flags);
  if (handle == INVALID_HANDLE_VALUE) return failedWithLastError();
  return descriptorOver(handle);
}

int closeDescriptor(int descriptor) { return ::_close(descriptor); }

int duplicateDescriptor(int descriptor) { return ::_dup(descriptor); }

bool describeFile(int descriptor, FileDescription& description) {
  const HANDLE handle = handleOf(descriptor);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return false;
  }
  // Pipes and consoles have no file information to ask for; they are described as neither regular
  // nor folder, with size 0.
  if (::GetFileType(handle) != FILE_TYPE_DISK) {
    description = {};
    return true;
  }
  BY_HANDLE_FILE_INFORMATION information{};
  if (!::GetFileInformationByHandle(handle, &information)) return failedWithLastError() == 0;
  description.folder = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  description.regular = !description.folder;
  description.writable = (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) == 0;
  // The size comes in two 32-bit halves, widened before the shift so the high one is not lost:
  // high 1 and low 5 give 4294967301.
  description.size =
      static_cast<std::int64_t>((static_cast<ULONGLONG>(information.nFileSizeHigh) << 32) | information.nFileSizeLow);
  return true;
}

int openUnnamedFile(const std::filesystem::path& folder) {
  // The process number keeps running programs apart and the count tells files of one program
  // apart. CREATE_NEW refuses a name in use, which leads to the next number; another error ends
  // the search.
  for (int tries = 0; tries < 100; ++tries) {
    const std::filesystem::path name =
        folder / (".racetime-import-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(tries));
    const HANDLE handle = ::CreateFileW(
        name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle != INVALID_HANDLE_VALUE) return descriptorOver(handle);
    if (::GetLastError() != ERROR_FILE_EXISTS) return failedWithLastError();
  }
  errno = EEXIST;
  return -1;
}

long readSome(int descriptor, void* bytes, std::size_t count) {
  DWORD got = 0;
  // At most 1 GiB a call, so that the count fits a DWORD and the result fits Windows' 32-bit long.
  // A larger request comes back short, and the caller has to read on.
  const DWORD asked = static_cast<DWORD>(count > 0x40000000 ? 0x40000000 : count);
  if (::ReadFile(handleOf(descriptor), bytes, asked, &got, nullptr)) return static_cast<long>(got);
  // The other end of a pipe closed: the end of what it sent.
  if (::GetLastError() == ERROR_BROKEN_PIPE) return 0;
  return failedWithLastError();
}

}  // namespace racetime
