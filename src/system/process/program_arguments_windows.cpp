/*
 * Sets up the console and streams, then rebuilds the arguments: texts_ owns the UTF-8 text and
 * pointers_ points into it.
 */
#include "system/process/program_arguments.h"
#include "system/windows_calls.h"

// After windows.h, which it needs.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

namespace racetime {

ProgramArguments::ProgramArguments(int argc, char** argv) : count_(argc), values_(argv) {
  ::SetConsoleOutputCP(CP_UTF8);
  for (const int descriptor : {0, 1, 2}) ::_setmode(descriptor, _O_BINARY);
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  // Main's own arguments then stay in use.
  if (!wide) return;
  for (int n = 0; n < count; ++n) texts_.push_back(utf8Text(wide[n]));
  ::LocalFree(wide);
  // Only once texts_ is full, as its growth could move the strings and leave pointers dangling.
  for (std::string& text : texts_) pointers_.push_back(text.data());
  pointers_.push_back(nullptr);
  count_ = count;
  values_ = pointers_.data();
}

}  // namespace racetime
