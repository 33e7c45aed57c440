#pragma once
// Print templates read when the program is compiled, for the lines printed on
// every pass of the race ("Clock ####.##", "Approaching ### Mph ### Mph"):
// plain numeric fields ('#'s with at most one '.', at most two decimals)
// among literal text without any of the template's marks. A value goes
// through one as formatNumber takes it through the same template text, and
// gives the same piece: the leading literal text (before the first field
// only), the field, the literal text up to the next field or the end. A
// single-precision value from 0 up to what its field holds is written with
// whole numbers, without printf and without building a string; any other (a
// negative, not a number, the overflow marker) goes through formatNumber.

#include <array>
#include <cstddef>
#include <string_view>

#include "console/text/template.h"

namespace racetime {

struct PlainField {
  std::size_t start = 0;  // the field's first character in the template
  std::size_t end = 0;    // one past its last
  int integerPositions = 0;
  int decimals = 0;
  bool hasPoint = false;
};

template <std::size_t Fields>
struct PlainTemplate {
  std::string_view text;
  std::array<PlainField, Fields> fields;
};

// One piece of formatted output, at most kMaxFormattedLength bytes; only the
// first `size` are written.
struct FormattedPiece {
  std::array<char, kMaxFormattedLength> chars;
  std::size_t size = 0;
  std::string_view view() const { return {chars.data(), size}; }
};

namespace plain_template_detail {

constexpr bool isTemplateMark(char c) { return std::string_view("#.+-*$,^\\!&_").find(c) != std::string_view::npos; }

// Thrown while compiling, it stops the compiling there.
constexpr void require(bool holds) {
  if (!holds) throw "not a plain template";
}

}  // namespace plain_template_detail

// Reads `text`, which must hold exactly `Fields` plain fields; any other text
// does not compile.
template <std::size_t Fields>
consteval PlainTemplate<Fields> plainTemplate(std::string_view text) {
  using plain_template_detail::isTemplateMark;
  using plain_template_detail::require;
  require(text.size() <= kMaxTemplateLength);
  PlainTemplate<Fields> format{text, {}};
  std::size_t found = 0;
  for (std::size_t at = 0; at < text.size();) {
    const bool fieldStarts = text[at] == '#' || (text[at] == '.' && at + 1 < text.size() && text[at + 1] == '#');
    if (!fieldStarts) {
      require(!isTemplateMark(text[at]));
      ++at;
      continue;
    }
    require(found < Fields);
    PlainField& field = format.fields[found++];
    field.start = at;
    for (; at < text.size() && (text[at] == '#' || (text[at] == '.' && !field.hasPoint)); ++at) {
      if (text[at] == '.')
        field.hasPoint = true;
      else if (field.hasPoint)
        ++field.decimals;
      else
        ++field.integerPositions;
    }
    field.end = at;
    require(field.decimals <= 2 && field.integerPositions + field.decimals <= 9);
  }
  require(found == Fields);
  return format;
}

// The field's text for `number` into `out` (the field's width), as
// formatNumber writes it; false, with nothing written, when the number needs
// formatNumber.
bool writePlainField(const PlainField& field, float number, char* out);

// The piece of `number` through the template `text` from `position` (0 or a
// field's start), by formatNumber.
void formatThroughTemplate(std::string_view text, std::size_t position, double number, FormattedPiece& piece);

// The piece of value `index` (0 = the first field).
template <std::size_t Fields>
FormattedPiece formatPlain(const PlainTemplate<Fields>& format, std::size_t index, float number) {
  const PlainField& field = format.fields[index];
  const std::size_t from = index == 0 ? 0 : field.start;
  const std::size_t to = index + 1 < Fields ? format.fields[index + 1].start : format.text.size();
  FormattedPiece piece;
  const std::size_t leading = field.start - from;
  if (writePlainField(field, number, piece.chars.data() + leading)) {
    format.text.copy(piece.chars.data(), leading, from);
    const std::size_t fieldEnd = leading + (field.end - field.start);
    format.text.copy(piece.chars.data() + fieldEnd, to - field.end, field.end);
    piece.size = fieldEnd + (to - field.end);
  } else {
    formatThroughTemplate(format.text, from, number, piece);
  }
  return piece;
}

}  // namespace racetime
