#include "platform/web/web_text_mirror.h"

#include <algorithm>
#include <vector>

namespace racetime {

namespace {

// The row below the list's frame that holds the menu, the car prompts and
// the car-scale prompt.
constexpr int kPromptRow = 22;
constexpr std::string_view kAnyKeyPrompt = "PRESS ANY KEY";

std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// `line` with its runs of blanks made one and no blank at either end.
std::string collapsedBlanks(std::string_view line) {
  std::string text;
  bool blank = false;
  for (const char c : line) {
    if (c == ' ') {
      blank = !text.empty();
      continue;
    }
    if (blank) text += ' ';
    blank = false;
    text += c;
  }
  return text;
}

// Printable ASCII from `line` on, up to the first character outside it (a
// box's edge, the cursor's block: UTF-8 bytes of 0x80 and up), with single
// blanks and no blank at either end.
std::string plainTextFrom(std::string_view line) {
  const auto plain = std::find_if(line.begin(), line.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte > 0x7E;
  });
  return collapsedBlanks(line.substr(0, static_cast<std::size_t>(plain - line.begin())));
}

}  // namespace

std::string readerText(std::string_view screenText) {
  std::string text;
  for (const std::string_view line : linesOf(screenText)) {
    const std::string read = collapsedBlanks(line);
    if (read.empty()) continue;
    text += read;
    text += '\n';
  }
  return text;
}

std::string promptLine(std::string_view screenText) {
  const std::vector<std::string_view> lines = linesOf(screenText);
  for (const std::string_view line : lines) {
    const std::size_t at = line.find(kAnyKeyPrompt);
    // The status window's prompt ends in blanks up to the window's edge,
    // a line drawn on the screen (no character: read back as "?" or a blank).
    if (at != std::string_view::npos) return plainTextFrom(line.substr(at, line.find("  ", at) - at));
  }
  if (lines.size() < kPromptRow) return {};
  std::string_view row = lines[kPromptRow - 1];
  row.remove_prefix(std::min(row.find_first_not_of(' '), row.size()));
  return plainTextFrom(row);
}

}  // namespace racetime
