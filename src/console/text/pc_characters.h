#pragma once
// The PC character set (code page 437): the 256 characters of the screen's
// font, and the Unicode character each one stands for. Screen read-back and
// the window's text input use it, and so does the car editor for names.

#include <optional>
#include <string>
#include <string_view>

namespace racetime {

// The Unicode character of a code. Codes 1 to 31 and 127 give their graphic
// forms (1 is U+263A, 127 U+2302), 0 gives a blank.
char32_t pcCharacter(unsigned char code);

// The same, as UTF-8.
std::string cp437ToUtf8(unsigned char code);

// The code of a character that can be typed as text: printable ASCII
// (32 to 126) and the upper 128 codes. Nothing for the graphic forms of the
// control codes, for code 0 and for any character outside the set.
std::optional<unsigned char> pcCodeOf(char32_t character);

// Decodes the UTF-8 character at `pos` and moves past it. A malformed
// sequence (a stray or missing continuation byte, an overlong form, a
// surrogate, past U+10FFFF) gives nothing and moves one byte on.
std::optional<char32_t> nextCharacter(std::string_view utf8, std::size_t& pos);

// Appends the UTF-8 form of `character`.
void appendUtf8(std::string& out, char32_t character);

}  // namespace racetime
