/*
 * Writes messages to standard error and prepares text for showing in them: shownInMessage joins
 * the escaped start from shownStart with the note from cutLength.
 */
#include "system/standard_error.h"

#include <iostream>

namespace racetime {

void sayOnStandardError(std::string_view text) { std::cerr << "racetime: " << text << std::endl; }

std::string shownStart(std::string_view text, std::size_t most) {
  std::size_t cut = text.size();
  if (cut > most) {
    cut = kShownBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
  }
  std::string shown;
  for (const char c : text.substr(0, cut)) {
    const auto byte = static_cast<unsigned char>(c);
    // A newline becomes the four characters \x0A, so the text cannot break the message's line;
    // bytes from 0x80 up pass unchanged, which keeps UTF-8 characters whole.
    if (byte < 0x20 || byte == 0x7F) {
      constexpr char kHex[] = "0123456789ABCDEF";
      shown += std::string("\\x") + kHex[byte >> 4] + kHex[byte & 15];
    } else {
      shown += c;
    }
  }
  return shown;
}

std::string cutLength(std::string_view text, std::size_t most) {
  // Tells the bytes of the whole original text, before cutting and escaping.
  return text.size() > most ? "... (" + std::to_string(text.size()) + " bytes)" : "";
}

std::string shownInMessage(std::string_view text, std::size_t most) {
  return shownStart(text, most) + cutLength(text, most);
}

}  // namespace racetime
