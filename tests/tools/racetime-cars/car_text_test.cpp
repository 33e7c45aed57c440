/*
 * Checks the conversions between what a car record holds and what a person reads or types: names
 * in the PC character set, singles, whole numbers, and text made fit for a terminal or for JSON.
 * Most of them come in pairs, and the tests send a value out through one and back through the
 * other, because an export that is imported again must give the same bytes. Reading is stricter
 * than showing: any byte or value can be shown, but a typed one that could not be stored as
 * written is refused, with a reason for names and for numbers outside a single's range.
 */
#include "car_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace racetime {
namespace {

TEST(CarText, NamesAreShownThroughThePcCharacterSetWithControlBytesEscaped) {
  struct Case {
    std::string bytes;
    const char* shown;
  };
  // The third row from the end of the control bytes needs an explicit length, since the text
  // starts with a NUL and would otherwise be taken as empty. Blanks are dropped at the end only,
  // as padding; leading ones belong to the name.
  const Case cases[] = {
      {"Plain", "Plain"},
      {"Trailing blanks   ", "Trailing blanks"},
      {"  Leading", "  Leading"},
      {"\x80\x82\x9B\xE1\xFE\xFF", "\u00C7\u00E9\u00A2\u00DF\u25A0\u00A0"},
      {std::string("\x00\x01\x1B\x7F", 4), "\\x00\\x01\\x1B\\x7F"},
      {"a\\b", "a\\\\b"},
      {std::string(25, ' '), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(nameText(c.bytes), c.shown) << c.shown;
}

TEST(CarText, AShownNameTooWideIsCutAtWholeCharactersAndEscapes) {
  struct Case {
    std::string bytes;
    std::string shown;
  };
  // The cut has to leave a column for the "…". In the row starting "ab", two letters and five
  // escapes take 2 + 5 * 4 = 22 columns, and a sixth would make 26. Each backslash is shown as
  // two, so twelve of them take 24 columns and the "…" is the 25th.
  const Case cases[] = {
      {"Twenty-five characters !!", "Twenty-five characters !!"},
      {"\xE1\xE1\xE1", "\u00DF\u00DF\u00DF"},
      // A control byte is shown in four columns: six take 24, seven would
      // take 28, so the seventh gives way to the "…".
      {std::string("\x01\x02\x03\x04\x05\x06\x07", 7), "\\x01\\x02\\x03\\x04\\x05\\x06\u2026"},
      {std::string("ab\x01\x01\x01\x01\x01\x01", 8), "ab\\x01\\x01\\x01\\x01\\x01\u2026"},
      {std::string(25, '\\'), std::string(24, '\\') + "\u2026"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nameTextWithin(c.bytes, 25), c.shown) << c.shown;
    EXPECT_LE(displayColumns(nameTextWithin(c.bytes, 25)), 25u) << c.shown;
  }
}

TEST(CarText, ColumnsCountCharactersNotBytes) {
  EXPECT_EQ(displayColumns("abc"), 3u);
  // These three characters are 2 + 3 + 3 = 8 bytes in UTF-8, so padding by bytes would put a
  // table's columns out of line.
  EXPECT_EQ(displayColumns("\u00C7\u25A0\u2026"), 3u);
  EXPECT_EQ(padRight("\u00C7a", 4), "\u00C7a  ");
  EXPECT_EQ(padLeft("\u00C7a", 4), "  \u00C7a");
  // Text wider than the column is kept whole rather than cut.
  EXPECT_EQ(padLeft("toolong", 4), "toolong");
}

TEST(CarText, TypedNamesAreMappedBackAndPadded) {
  struct Case {
    const char* typed;
    std::optional<std::string> bytes;  // before padding
    const char* error;
  };
  // The length limit is on the mapped bytes, not on the typed ones: two "■" around 22 digits are
  // 28 bytes of UTF-8 but 24 in the record, and are accepted. Literals are split after a hex
  // escape where the next character would be read as one more hex digit.
  const Case cases[] = {
      {"Plain", "Plain", ""},
      {"Caf\u00E9 \u00BD", "Caf\x82 \xAB", ""},
      {"\\x1B\\x00\\\\", std::string("\x1B\x00\\", 3), ""},
      {"\\xff", "\xFF", ""},
      {"", "", ""},
      {"1234567890123456789012345", "1234567890123456789012345", ""},
      {"\u25A01234567890123456789012\u25A0",
       "\xFE"
       "1234567890123456789012\xFE",
       ""},
      {"12345678901234567890123456", std::nullopt, "is 26 bytes long; a name holds at most 25"},
      {"\u20AC", std::nullopt, "holds \u20AC (U+20AC), which is not in the PC character set"},
      {"\u263A", std::nullopt, "(U+263A), which is not in the PC character set"},
      {"\t", std::nullopt, "holds the control character U+0009; write it as \\x09"},
      {"\\x1", std::nullopt, "a backslash must start"},
      {"\\n", std::nullopt, "a backslash must start"},
      {"trailing\\", std::nullopt, "a backslash must start"},
      {"\xC3", std::nullopt, "is not valid UTF-8 (byte xC3 at position 1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    std::string error;
    const std::optional<std::string> bytes = parseName(c.typed, error);
    if (c.bytes) {
      ASSERT_TRUE(bytes) << error;
      // A parsed name comes back at the record's full 25 bytes, padded with blanks, so an empty
      // name is 25 blanks.
      std::string padded = *c.bytes;
      padded.resize(25, ' ');
      EXPECT_EQ(*bytes, padded);
      // Showing drops the padding and parsing puts it back, so the two together must give the same
      // 25 bytes.
      EXPECT_EQ(parseName(nameText(*bytes), error), bytes) << "the shown form reads back";
    } else {
      EXPECT_FALSE(bytes);
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
  }
}

// clang-format off
TEST(CarText, NumbersAreShownInTheShortestFormThatReadsBack) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {{5.8f, "5.8"},  {0, "0"},          {-0.0f, "-0"},      {12, "12"},
                        {0.1f, "0.1"},  {1e20f, "1e+20"},  {NAN, "NaN"},       {INFINITY, "Inf"},
                        {-INFINITY, "-Inf"}, {16777216, "16777216"}, {3.4028235e38f, "3.4028235e+38"}};
  for (const Case& c : cases) {
    EXPECT_EQ(numberText(c.value), c.text);
    // NaN and the infinities have a shown form but no typed one, so only finite values are read
    // back.
    if (std::isfinite(c.value)) {
      EXPECT_EQ(parseNumber(c.text), c.value) << c.text;
    }
  }
  // The smallest single above 0 is where a reader that treats tiny values as underflow would go
  // wrong.
  const float denormal = std::numeric_limits<float>::denorm_min();
  EXPECT_EQ(parseNumber(numberText(denormal)), denormal);
}
// clang-format on

TEST(CarText, NumbersAreReadStrictly) {
  struct Case {
    const char* text;
    std::optional<float> value;
  };
  // Beyond the syntax, the range matters: 1e39 is too large for a single and 1e-50 would turn into
  // 0, so both are refused instead of being stored as something else.
  const Case cases[] = {{"2.5", 2.5f},
                        {"-3", -3.0f},
                        {"1e3", 1000.0f},
                        {".5", 0.5f},
                        {"2.", 2.0f},
                        {"", std::nullopt},
                        {"2.5x", std::nullopt},
                        {" 2.5", std::nullopt},
                        {"2.5 ", std::nullopt},
                        {"+2", std::nullopt},
                        {"nan", std::nullopt},
                        {"NaN", std::nullopt},
                        {"inf", std::nullopt},
                        {"-infinity", std::nullopt},
                        {"1e39", std::nullopt},
                        {"-1e39", std::nullopt},
                        {"1e-50", std::nullopt},
                        {"0x10", std::nullopt},
                        {"2,5", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(parseNumber(c.text), c.value) << c.text;
  // Both limits belong to the range. The last text is longer than any built-in integer holds, and
  // must be refused rather than wrap round into the range.
  EXPECT_EQ(parseWholeNumber("12", 1, 20), 12);
  EXPECT_EQ(parseWholeNumber("0", 1, 20), std::nullopt);
  EXPECT_EQ(parseWholeNumber("21", 1, 20), std::nullopt);
  EXPECT_EQ(parseWholeNumber("+1", 1, 20), std::nullopt);
  EXPECT_EQ(parseWholeNumber("-1", 1, 20), std::nullopt);
  EXPECT_EQ(parseWholeNumber("1.0", 1, 20), std::nullopt);
  EXPECT_EQ(parseWholeNumber("99999999999999999999999", 1, 20), std::nullopt);
}

// Counts and codes are taken as written: a value that is not exactly a whole
// number in the range is refused, even where a single would round it into one.
TEST(CarText, WholeNumbersAreTakenExactlyAsWritten) {
  struct Case {
    const char* text;
    std::optional<float> value;
  };
  // clang-format off
  const Case cases[] = {
      {"0", 0.0f},          {"16777216", 16777216.0f}, {"1e+07", 1e7f},           {"3.0", 3.0f},
      {"1.5e1", 15.0f},     {"0.03e2", 3.0f},          {"00012", 12.0f},          {"1677721.6e1", 16777216.0f},
      {"16777217", {}},     {"16777216.5", {}},        {"0.9999999999", {}},      {"2.9999999999999", {}},
      {"1.5", {}},          {"1e-1", {}},              {"-1", {}},                {"1e8", {}},
      {"1e38", {}},         {"0x10", {}},              {" 1", {}},                {"1 ", {}},
      {"+1", {}},           {"", {}},                  {"1e400", {}},             {"100000000000000000000", {}},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(parseExactWholeNumber(c.text, 0, 16777216), c.value) << c.text;
  // -0 compares equal to 0, so the table above could not tell the two apart; the sign bit has to
  // be looked at.
  const std::optional<float> minusZero = parseExactWholeNumber("-0", 0, 16777216);
  ASSERT_TRUE(minusZero);
  EXPECT_TRUE(std::signbit(*minusZero)) << "0 keeps its sign, so an exported -0 comes back as it was";
  EXPECT_EQ(parseExactWholeNumber("7", 1, 7), 7.0f);
  EXPECT_EQ(parseExactWholeNumber("0", 1, 7), std::nullopt);
  EXPECT_EQ(parseExactWholeNumber("1.0000001", 1, 7), std::nullopt);
}

TEST(CarText, ANumberPastTheSinglesRangeSaysWhichEnd) {
  const struct {
    const char* text;
    const char* starts;  // "" = no such refusal
  } cases[] = {
      {"1e39", "overflows"},
      {"-3.5e38", "overflows"},
      {"1e400", "overflows"},
      {"1e-46", "underflows"},
      {"-1e-46", "underflows"},
      {"1e-5000", "underflows"},
      {"1e-45", ""},
      {"3.4e38", ""},
      {"fast", ""},
      {"1e39x", ""},
      {"", ""},
  };
  // starts_with("") is true of any text, so the rows with an empty start need the two exact checks
  // that follow. 1e-45 is no underflow, as it rounds to the smallest single, about 1.4e-45, while
  // 1e-46 rounds to 0.
  for (const auto& c : cases) EXPECT_TRUE(singleRangeRefusal(c.text).starts_with(c.starts)) << c.text;
  EXPECT_EQ(singleRangeRefusal("1e-45"), "");
  EXPECT_EQ(singleRangeRefusal("fast"), "");
}

TEST(CarText, TerminalSafeTextKeepsCharactersAndEscapesControls) {
  EXPECT_EQ(terminalSafe("Caf\u00E9 \u20AC"), "Caf\u00E9 \u20AC");
  EXPECT_EQ(terminalSafe("a\x1B[2Jb\x07"), "a\\x1B[2Jb\\x07");
  // The two bytes are valid UTF-8 for U+009B, so a check for valid encoding alone would let it
  // through; "é" above is two bytes as well and stays.
  EXPECT_EQ(terminalSafe("\xC2\x9B"
                         "31m"),
            "\\xC2\\x9B31m")
      << "a C1 control, the one-byte CSI";
  EXPECT_EQ(terminalSafe("bad\xFF"), "bad\\xFF");
}

TEST(CarText, JsonStringsEscapeQuotesBackslashesAndControls) {
  EXPECT_EQ(jsonString("a\"b\\c\x1B\x7F\u00E9"), "\"a\\\"b\\\\c\\u001b\\u007f\u00E9\"");
}

}  // namespace
}  // namespace racetime
