#pragma once
// Formatted output: a template text whose fields take one value each. Numbers
// come out right-aligned with a fixed count of decimals, texts left-aligned,
// cut or padded to their field. Each result is written with printText.
//
// Numeric field characters: # . + - * $ , ^ ("." starts a field only before a
// "#"; a run of them without any "#" is literal text). Text fields: "\" + n
// blanks + "\" (n + 2 wide), "!" (one character), "&" (the whole text). "_"
// makes the next character literal.

#include <cstddef>
#include <string>
#include <string_view>

namespace racetime {

// Longest template text, and longest text one formatted value gives.
constexpr std::size_t kMaxTemplateLength = 255;
constexpr std::size_t kMaxFormattedLength = 255;

struct Template {
  std::string text;
  // Where the next value's literal text begins: 0 or the start of a field.
  std::size_t position = 0;
};

// Error 5 for a text longer than 255 bytes.
void setTemplate(Template& format, std::string_view text);

// The literal text from the position to the next numeric field, the number in
// that field, and the literal text after it up to the next field or the end of
// the template (where the position goes back to 0). Error 13 when the next
// field is a text field, error 5 when the template has no field at all.
std::string formatNumber(Template& format, double number);

// The same with the next text field; error 13 when the next field is numeric,
// error 5 for a "\" not closed by a second "\" after only blanks.
std::string formatText(Template& format, std::string_view text);

}  // namespace racetime
