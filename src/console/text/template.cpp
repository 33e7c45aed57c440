#include "console/text/template.h"

#include <array>
#include <cmath>

#include "console/text/text_output.h"
#include "system/runtime_error.h"

namespace racetime {

namespace {

enum class TemplateFieldKind { none, numeric, text };

struct NumericField {
  std::size_t width = 0;
  std::size_t integerPositions = 0;
  std::size_t decimals = 0;
  bool hasPoint = false;
  bool leadingPlus = false;
  char endSign = 0;  // '+', '-' or 0 when the sign goes in front
};

[[noreturn]] void fail(int errorNumber) { throw RuntimeError{errorNumber, place::formatOutput}; }

bool isSign(char c) { return c == '+' || c == '-'; }

// Reads the numeric field starting at `start`, if one does; `end` is then one
// past its last character.
bool readNumericField(std::string_view text, std::size_t start, NumericField& field, std::size_t& end) {
  field = {};
  std::size_t at = start;
  if (at < text.size() && isSign(text[at])) {
    field.leadingPlus = text[at] == '+';
    ++at;
  }
  const std::size_t bodyStart = at;
  std::size_t hashes = 0;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '#') {
      ++hashes;
      if (field.hasPoint)
        ++field.decimals;
      else
        ++field.integerPositions;
    } else if (c == '*' || c == '$' || c == ',') {
      if (!field.hasPoint) ++field.integerPositions;
    } else if (c == '^') {
      // width only
    } else if (c == '.' && !field.hasPoint) {
      if (at == bodyStart && (at + 1 >= text.size() || text[at + 1] != '#')) break;
      field.hasPoint = true;
    } else {
      break;
    }
  }
  if (hashes == 0) return false;
  if (at < text.size() && isSign(text[at])) field.endSign = text[at++];
  field.width = at - start;
  end = at;
  return true;
}

TemplateFieldKind fieldAt(std::string_view text, std::size_t at) {
  const char c = text[at];
  if (c == '\\' || c == '!' || c == '&') return TemplateFieldKind::text;
  NumericField ignored;
  std::size_t end = 0;
  return readNumericField(text, at, ignored, end) ? TemplateFieldKind::numeric : TemplateFieldKind::none;
}

// Copies literal text from `at` into `out` up to the next field start, which
// it returns (the text's size when no field follows).
std::size_t copyLiteral(std::string_view text, std::size_t at, std::string& out) {
  while (at < text.size()) {
    if (text[at] == '_' && at + 1 < text.size()) {
      out += text[at + 1];
      at += 2;
      continue;
    }
    if (fieldAt(text, at) != TemplateFieldKind::none) break;
    out += text[at++];
  }
  return at;
}

// Leading literal text up to the next field, which must be of `wanted` kind.
std::size_t copyLeading(const Template& format, TemplateFieldKind wanted, std::string& out) {
  const std::size_t at = copyLiteral(format.text, format.position, out);
  if (at >= format.text.size()) fail(error::illegalFunctionCall);  // a template without fields
  if (fieldAt(format.text, at) != wanted) fail(error::typeMismatch);
  return at;
}

// Trailing literal text after the field; moves the position to the next field
// or back to the start.
std::string finish(Template& format, std::size_t fieldEnd, std::string out) {
  const std::size_t next = copyLiteral(format.text, fieldEnd, out);
  format.position = next < format.text.size() ? next : 0;
  if (out.size() > kMaxFormattedLength) out.resize(kMaxFormattedLength);
  return out;
}

// A number's decimal digits as the plain number form gives them.
struct Digits {
  bool negative = false;
  std::string integer;  // no leading zeros; empty for a magnitude below 1
  std::string fraction;
};

Digits digitsOf(const std::string& plain) {
  Digits digits;
  digits.negative = plain[0] == '-';
  std::string_view body(plain);
  body = body.substr(1, body.size() - 2);  // the sign position and the trailing blank
  int exponent = 0;
  if (const std::size_t e = body.find('E'); e != std::string_view::npos) {
    exponent = std::stoi(std::string(body.substr(e + 1)));
    body = body.substr(0, e);
  }
  const std::size_t point = body.find('.');
  std::string whole(body.substr(0, point));
  std::string fraction = point == std::string_view::npos ? std::string() : std::string(body.substr(point + 1));
  // Move the point by the exponent.
  if (exponent > 0) {
    const std::size_t shift = static_cast<std::size_t>(exponent);
    if (fraction.size() < shift) fraction.append(shift - fraction.size(), '0');
    whole += fraction.substr(0, shift);
    fraction.erase(0, shift);
  } else if (exponent < 0) {
    const std::size_t shift = static_cast<std::size_t>(-exponent);
    if (whole.size() < shift) whole.insert(0, shift - whole.size(), '0');
    fraction.insert(0, whole.substr(whole.size() - shift));
    whole.erase(whole.size() - shift);
  }
  const std::size_t firstNonZero = whole.find_first_not_of('0');
  digits.integer = firstNonZero == std::string::npos ? std::string() : whole.substr(firstNonZero);
  digits.fraction = std::move(fraction);
  return digits;
}

// Keeps `decimals` decimals, rounding a first cut digit of 5 or more up (away
// from zero), or pads with zeros.
void roundTo(Digits& digits, std::size_t decimals) {
  if (digits.fraction.size() <= decimals) {
    digits.fraction.append(decimals - digits.fraction.size(), '0');
    return;
  }
  const bool up = digits.fraction[decimals] >= '5';
  digits.fraction.resize(decimals);
  if (!up) return;
  for (std::size_t i = decimals; i-- > 0;) {
    if (digits.fraction[i] != '9') {
      ++digits.fraction[i];
      return;
    }
    digits.fraction[i] = '0';
  }
  for (std::size_t i = digits.integer.size(); i-- > 0;) {
    if (digits.integer[i] != '9') {
      ++digits.integer[i];
      return;
    }
    digits.integer[i] = '0';
  }
  digits.integer.insert(0, 1, '1');
}

// "%" and the plain number form without its leading blank.
std::string overflowText(std::string_view plain) {
  if (plain[0] == ' ') plain.remove_prefix(1);
  return "%" + std::string(plain);
}

// 10^n for the integer positions a field may check its number against at
// once: exact in double precision.
constexpr std::array<double, 16> kPowersOfTen = {1,   1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

std::string formatField(const NumericField& field, double number) {
  const std::string plain = plainNumberForm(number);
  if (!std::isfinite(number)) return overflowText(plain);
  // A magnitude of 10^I or more has more than I integer digits however it
  // rounds: the overflow marker, without working out the digits.
  if (field.integerPositions < kPowersOfTen.size() && std::fabs(number) >= kPowersOfTen[field.integerPositions])
    return overflowText(plain);
  Digits digits = digitsOf(plain);
  roundTo(digits, field.decimals);
  if (digits.integer.size() > field.integerPositions) return overflowText(plain);

  std::string body = digits.integer.empty() && field.integerPositions > 0 ? "0" : digits.integer;
  if (field.hasPoint) body += "." + digits.fraction;
  if (field.endSign == '+')
    body += digits.negative ? '-' : '+';
  else if (field.endSign == '-')
    body += digits.negative ? '-' : ' ';
  else if (digits.negative)
    body.insert(0, 1, '-');
  else if (field.leadingPlus)
    body.insert(0, 1, '+');

  if (body.size() > field.width) return overflowText(plain);
  return std::string(field.width - body.size(), ' ') + body;
}

}  // namespace

void setTemplate(Template& format, std::string_view text) {
  if (text.size() > kMaxTemplateLength) fail(error::illegalFunctionCall);
  format.text.assign(text);
  format.position = 0;
}

std::string formatNumber(Template& format, double number) {
  std::string out;
  const std::size_t start = copyLeading(format, TemplateFieldKind::numeric, out);
  NumericField field;
  std::size_t end = 0;
  readNumericField(format.text, start, field, end);
  out += formatField(field, number);
  return finish(format, end, std::move(out));
}

std::string formatText(Template& format, std::string_view text) {
  std::string out;
  const std::size_t start = copyLeading(format, TemplateFieldKind::text, out);
  const std::string_view tmpl = format.text;
  std::size_t end = start + 1;
  switch (tmpl[start]) {
    case '!': out += text.empty() ? ' ' : text[0]; break;
    case '&': out += text; break;
    default: {  // "\" + blanks + "\"
      while (end < tmpl.size() && tmpl[end] == ' ') ++end;
      if (end >= tmpl.size() || tmpl[end] != '\\') fail(error::illegalFunctionCall);
      ++end;
      const std::size_t width = end - start;
      const std::string_view shown = text.substr(0, width);
      out += shown;
      out.append(width - shown.size(), ' ');
      break;
    }
  }
  return finish(format, end, std::move(out));
}

}  // namespace racetime
