#pragma once
// A path from text: what the user typed, or a name a file holds. The text is
// UTF-8 on Windows, whose paths are wide; on POSIX systems its bytes are the
// path's as they are.

#include <filesystem>
#include <string>
#include <string_view>

namespace racetime {

inline std::filesystem::path pathFromText(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace racetime
