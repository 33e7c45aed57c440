/*
 * Hands the run over by a child process: handOffTo joins argv into one command line through
 * appendQuoted, starts the program on this one's standard handles, then stays only to pass on its
 * exit status. A failure up to the start goes back to the caller as an errno; after it the
 * function no longer returns.
 */
#include <cerrno>
#include <string>

#include "system/process/hand_off.h"
#include "system/windows_calls.h"

namespace racetime {

namespace {

// One argument as the C library of the program started will read it back.
void appendQuoted(std::wstring& line, const std::wstring& argument) {
  if (!line.empty()) line += L' ';
  // An empty argument needs its quotes, or it would vanish from the line.
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  line += L'"';
  // Backslashes are held back until the next character shows whether they precede a quote: one
  // backslash and a quote become three backslashes and a quote.
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote escaped.
    line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

}  // namespace

std::filesystem::path runningProgramFile(std::string& error) {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) {
      error = "the system does not say where this program is";
      return {};
    }
    // A length equal to the buffer's size means the name was cut, so the buffer doubles and the
    // call is made again.
    if (length < name.size()) {
      name.resize(length);
      return std::filesystem::path(name);
    }
    name.resize(name.size() * 2);
  }
}

std::string programFileName(std::string_view name) { return std::string(name) + ".exe"; }

int handOffTo(const std::filesystem::path& program, char** argv) {
  const DWORD attributes = ::GetFileAttributesW(program.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    failedWithLastError();
    return errno;
  }
  std::wstring line;
  for (char** argument = argv; *argument; ++argument) appendQuoted(line, wideText(*argument));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  // The child gets only handles marked inheritable, even with the TRUE passed below.
  for (const HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError})
    ::SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  PROCESS_INFORMATION started{};
  // CreateProcessW may write into the command line, hence the string's own buffer.
  if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &started)) {
    failedWithLastError();
    return errno;
  }
  ::CloseHandle(started.hThread);
  // Ctrl+C and the like are the window program's to handle now.
  ::SetConsoleCtrlHandler(nullptr, TRUE);
  ::WaitForSingleObject(started.hProcess, INFINITE);
  // Stands if the child's status cannot be read.
  DWORD status = 1;
  ::GetExitCodeProcess(started.hProcess, &status);
  ::ExitProcess(status);
}

}  // namespace racetime
