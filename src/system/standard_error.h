#pragma once
// The program's own lines on standard error, where a message outlives the
// screen: "racetime: " and the text.

#include <cstddef>
#include <string>
#include <string_view>

namespace racetime {

void sayOnStandardError(std::string_view text);

// A text from the command line or a key script as a message shows it:
// control characters as \xNN, and when longer than `most` bytes only its
// start, with its length: "xxxxxxxx... (100000 bytes)", so that a bad
// argument of any length makes a message of a line. A value is cut past
// kShownBytes; a path only past kLongestShownPath, the longest path the
// system takes.
constexpr std::size_t kShownBytes = 40;
constexpr std::size_t kLongestShownPath = 4096;
std::string shownInMessage(std::string_view text, std::size_t most = kShownBytes);
// Its two parts, for a message that puts the start in quotes: the start (all
// of a text no longer than `most`), and "... (N bytes)" for a text cut.
std::string shownStart(std::string_view text, std::size_t most = kShownBytes);
std::string cutLength(std::string_view text, std::size_t most = kShownBytes);

}  // namespace racetime
