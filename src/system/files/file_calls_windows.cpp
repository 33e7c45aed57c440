#include "system/files/file_calls.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "system/windows_calls.h"

namespace racetime {

namespace {

// ReadFile and WriteFile at a position, as pread and pwrite.
OVERLAPPED at(std::int64_t position) {
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(position) & 0xFFFFFFFFu);
  where.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(position) >> 32);
  return where;
}

constexpr std::size_t kMostAtOnce = 0x40000000;

// A rename over a file that is open (racetime's own lock is on it, other
// racetimes read it) is refused by MoveFileExW on Windows' file systems
// where programs that opened it let it be replaced; the rename of POSIX
// systems, where Windows has it (NTFS, Windows 10 and later), does what
// they let. Returns the system's error, or 0.
DWORD renameOverOpenFile(const std::wstring& from, const std::wstring& to) {
  const HANDLE source =
      ::CreateFileW(from.c_str(), DELETE | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (source == INVALID_HANDLE_VALUE) return ::GetLastError();
  // FILE_RENAME_INFO with its flags: replace if there, POSIX semantics.
  constexpr DWORD kReplaceIfExists = 0x1;
  constexpr DWORD kPosixSemantics = 0x2;
  constexpr auto kRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
  const std::size_t nameBytes = to.size() * sizeof(wchar_t);
  std::string buffer(sizeof(FILE_RENAME_INFO) + nameBytes, '\0');
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  const DWORD flags = kReplaceIfExists | kPosixSemantics;
  std::memcpy(info, &flags, sizeof flags);
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(nameBytes);
  std::memcpy(info->FileName, to.data(), nameBytes);
  const bool renamed = ::SetFileInformationByHandle(source, kRenameInfoEx, info, static_cast<DWORD>(buffer.size()));
  const DWORD error = renamed ? 0 : ::GetLastError();
  ::CloseHandle(source);
  return error;
}

}  // namespace

FileCalls systemFileCalls() {
  FileCalls calls;
  calls.readAt = [](int descriptor, void* bytes, std::size_t count, std::int64_t position) -> long {
    OVERLAPPED where = at(position);
    DWORD got = 0;
    if (::ReadFile(handleOf(descriptor), bytes, static_cast<DWORD>(std::min(count, kMostAtOnce)), &got, &where))
      return static_cast<long>(got);
    if (::GetLastError() == ERROR_HANDLE_EOF) return 0;
    return failedWithLastError();
  };
  calls.writeAt = [](int descriptor, const void* bytes, std::size_t count, std::int64_t position) -> long {
    OVERLAPPED where = at(position);
    DWORD written = 0;
    if (::WriteFile(handleOf(descriptor), bytes, static_cast<DWORD>(std::min(count, kMostAtOnce)), &written, &where))
      return static_cast<long>(written);
    return failedWithLastError();
  };
  calls.syncFile = [](int descriptor) { return ::FlushFileBuffers(handleOf(descriptor)) ? 0 : failedWithLastError(); };
  // The names are UTF-8.
  // Another program that has the file open without letting it be
  // replaced (an editor, a spreadsheet) keeps it: EBUSY, said as "the file
  // is open in another program".
  calls.renameFile = [](const char* from, const char* to) {
    const std::wstring source = wideText(from);
    const std::wstring target = wideText(to);
    DWORD again = 0;
    // A program that opens the file for a moment (a reader, a virus
    // scanner) lets it go soon: tried again for up to about 2.5 s, the
    // waits doubling from 10 ms, before it counts as kept open.
    for (DWORD wait = 10;; wait *= 2) {
      if (::MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
      const DWORD error = ::GetLastError();
      if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) return failedWithLastError();
      again = renameOverOpenFile(source, target);
      if (again == 0) return 0;
      if (wait > 1280) break;
      ::Sleep(wait);
    }
    errno = again == ERROR_ACCESS_DENIED || again == ERROR_SHARING_VIOLATION || again == ERROR_INVALID_PARAMETER ||
                    again == ERROR_NOT_SUPPORTED || again == ERROR_INVALID_FUNCTION
                ? EBUSY
                : errnoOfSystemError(again);
    return -1;
  };
  calls.sizeOf = [](int descriptor) -> std::int64_t {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handleOf(descriptor), &size)) return failedWithLastError();
    return static_cast<std::int64_t>(size.QuadPart);
  };
  return calls;
}

}  // namespace racetime
