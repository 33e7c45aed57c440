#include "console/text/template.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "system/runtime_error.h"

namespace racetime {
namespace {

using Value = std::variant<double, std::string>;

struct Case {
  std::string templateText;
  std::vector<Value> values;
  std::vector<std::string> pieces;
};

// Formats each value in turn, one piece per value.
std::vector<std::string> piecesOf(const std::string& text, const std::vector<Value>& values) {
  Template format;
  setTemplate(format, text);
  std::vector<std::string> pieces;
  for (const Value& value : values) {
    if (const double* number = std::get_if<double>(&value))
      pieces.push_back(formatNumber(format, *number));
    else
      pieces.push_back(formatText(format, std::get<std::string>(value)));
  }
  return pieces;
}

// The template and its values: [###.##] 12.345.
void PrintTo(const Case& c, std::ostream* out) {
  *out << "[" << c.templateText << "]";
  for (const Value& value : c.values) {
    if (const double* number = std::get_if<double>(&value))
      *out << " " << *number;
    else
      *out << " \"" << std::get<std::string>(value) << "\"";
  }
}

class TemplateTable : public ::testing::TestWithParam<Case> {};

TEST_P(TemplateTable, GivesEachPiece) {
  const Case& c = GetParam();
  EXPECT_EQ(piecesOf(c.templateText, c.values), c.pieces) << "template [" << c.templateText << "]";
}

const std::string kThreeBlankField = "\\   \\";

INSTANTIATE_TEST_SUITE_P(
    ProgramTemplates, TemplateTable,
    ::testing::Values(Case{"###.##", {5.0}, {"  5.00"}}, Case{"###.##", {double{12.345f}}, {" 12.35"}},
                      Case{"###.##", {0.5}, {"  0.50"}}, Case{"###.##", {double{-3.2f}}, {" -3.20"}},
                      Case{"###.##", {1234.0}, {"%1234 "}}, Case{"##", {7.0}, {" 7"}}, Case{"##", {12.5}, {"13"}},
                      Case{"##", {-5.0}, {"-5"}}, Case{"##", {-15.0}, {"%-15 "}}, Case{"##", {99.5}, {"%99.5 "}},
                      Case{"Clock ####.##", {12.5}, {"Clock   12.50"}},
                      Case{"TAKEOVER  ###.##%", {5.0}, {"TAKEOVER    5.00%"}},
                      Case{"Approaching ### Mph ### Mph", {30.0, 100.0}, {"Approaching  30 Mph ", "100 Mph"}},
                      Case{"       VERSION #.##", {0.0}, {"       VERSION 0.00"}},
                      Case{"       VERSION #.##", {double{2.9999993f}}, {"       VERSION 3.00"}},
                      Case{"x" + kThreeBlankField + "y", {std::string("AB")}, {"xAB   y"}},
                      Case{"x" + kThreeBlankField + "y", {std::string("ABCDEFG")}, {"xABCDEy"}},
                      Case{"+##", {5.0}, {" +5"}}, Case{"##-", {-5.0, 5.0}, {" 5-", " 5 "}}));

INSTANTIATE_TEST_SUITE_P(Rounding, TemplateTable,
                         ::testing::Values(
                             // Halves away from zero, on the 16-digit form of the number.
                             Case{"#.##", {0.125}, {"0.13"}}, Case{"##", {0.5}, {" 1"}}, Case{"##", {-0.5}, {"-1"}},
                             Case{"##", {2.5}, {" 3"}}, Case{"###.##", {double{1.005f}}, {"  1.00"}},
                             // A carry out of the first digit adds a leading 1, which may then overflow.
                             Case{"##.##", {9.9990234375}, {"10.00"}}, Case{"#.##", {9.9990234375}, {"%9.9990234375 "}},
                             Case{"###", {0.4}, {"  0"}}, Case{".##", {0.25}, {".25"}}, Case{"##.", {7.0}, {" 7."}},
                             Case{"#.##", {1e-20}, {"0.00"}}, Case{"###.###", {0.0005}, {"  0.001"}}));

INSTANTIATE_TEST_SUITE_P(Overflow, TemplateTable,
                         ::testing::Values(
                             // The unrounded 16-digit form of a single, with its trailing blank.
                             Case{"###.##", {double{1234.56f}}, {"%1234.56005859375 "}},
                             // The literal text around the field stays.
                             Case{"TAKEOVER  ###.##%", {1234.0}, {"TAKEOVER  %1234 %"}},
                             // Sign and digits together wider than the field.
                             Case{"#.##", {-1.0}, {"%-1 "}}, Case{"+#", {-15.0}, {"%-15 "}},
                             Case{"###.##", {1e20}, {"%1E+20 "}},
                             // Values from a damaged car file come out as text, never as digits.
                             Case{"###.##", {std::numeric_limits<double>::quiet_NaN()}, {"%NaN "}},
                             Case{"###.##", {std::numeric_limits<double>::infinity()}, {"%Inf "}},
                             Case{"###.##", {-std::numeric_limits<double>::infinity()}, {"%-Inf "}}));

INSTANTIATE_TEST_SUITE_P(
    FieldsAndLiterals, TemplateTable,
    ::testing::Values(
        // "_" prints the next character as text: the hyphen of the car prompts.
        Case{"SELECT CAR 1            (1_-##)    : ", {16.0}, {"SELECT CAR 1            (1-16)    : "}},
        // Without it the hyphen is the field's sign position.
        Case{"(1-##)", {16.0}, {"(1 16)"}}, Case{"_#_!_&__##", {4.0}, {"#!&_ 4"}},
        // A leading "+" shows the sign of a non-negative number; "-" there shows none.
        Case{"+#", {5.0}, {"+5"}}, Case{"-##", {5.0, -5.0}, {"  5", " -5"}}, Case{"##+", {5.0, -5.0}, {" 5+", " 5-"}},
        // A run of field characters without "#" is text; "." opens a field only before "#".
        Case{"A-B, $5. ##", {3.0}, {"A-B, $5.  3"}}, Case{"x.##", {0.5}, {"x.50"}},
        Case{"!", {std::string("Hello")}, {"H"}}, Case{"[!]", {std::string()}, {"[ ]"}},
        Case{"<&>", {std::string("Hello")}, {"<Hello>"}}, Case{"\\\\|", {std::string("ABC")}, {"AB|"}},
        // The end of the template sends the scan back to its start.
        Case{"a ## b", {1.0, 2.0}, {"a  1 b", "a  2 b"}},
        // Two fields with no text between them.
        Case{"##-##", {-1.0, -2.0}, {" 1-", "-2"}},
        // Numbers and texts mixed in one template.
        Case{"& ## !", {std::string("car"), 7.0, std::string("yes")}, {"car ", " 7 ", "y"}}));

TEST(Template, ListRowGivesPiecesOfTheListColumns) {
  const std::string row = " ##     \\" + std::string(30, ' ') + "\\   \\" + std::string(9, ' ') + "\\   ###   ####";
  ASSERT_EQ(row.size(), 67u);
  const std::vector<std::string> pieces =
      piecesOf(row, {1.0, std::string(25, 'N'), std::string("4/sp Manual"), 3.0, 12.0});
  ASSERT_EQ(pieces.size(), 5u);
  EXPECT_EQ(pieces[0], "  1     ");
  EXPECT_EQ(pieces[1], std::string(25, 'N') + std::string(7, ' ') + "   ");
  EXPECT_EQ(pieces[2], "4/sp Manual   ");
  EXPECT_EQ(pieces[3], "  3   ");
  EXPECT_EQ(pieces[4], "  12");
}

TEST(Template, FewerValuesThanFieldsLeaveTheRestUnprinted) {
  Template format;
  setTemplate(format, "## a ## b");
  EXPECT_EQ(formatNumber(format, 1), " 1 a ");
  // A new template starts from its beginning.
  setTemplate(format, "## c");
  EXPECT_EQ(formatNumber(format, 2), " 2 c");
}

void expectError(int errorNumber, const std::string& text, const Value& value) {
  try {
    piecesOf(text, {value});
    ADD_FAILURE() << "no error for [" << text << "]";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.errorNumber, errorNumber) << "template [" << text << "]";
    EXPECT_EQ(error.place, place::formatOutput);
  }
}

TEST(Template, ValueMeetingAFieldOfTheOtherKindIsError13) {
  expectError(error::typeMismatch, "name \\  \\", 5.0);
  expectError(error::typeMismatch, "name !", 5.0);
  expectError(error::typeMismatch, "name ##", std::string("text"));
  expectError(error::typeMismatch, "name .#", std::string("text"));
}

TEST(Template, MalformedTextFieldIsError5) {
  expectError(error::illegalFunctionCall, "\\ x\\", std::string("text"));
  expectError(error::illegalFunctionCall, "ab \\  ", std::string("text"));
}

TEST(Template, TemplateWithoutFieldIsError5) {
  expectError(error::illegalFunctionCall, "no fields here", 1.0);
  expectError(error::illegalFunctionCall, "", std::string("text"));
}

TEST(Template, TooLongTemplateIsError5) {
  Template format;
  EXPECT_NO_THROW(setTemplate(format, std::string(255, '#')));
  EXPECT_THROW(setTemplate(format, std::string(256, '#')), RuntimeError);
}

TEST(Template, OnePieceIsAtMost255Bytes) {
  Template format;
  setTemplate(format, "&");
  EXPECT_EQ(formatText(format, std::string(300, 'x')), std::string(255, 'x'));
}

}  // namespace
}  // namespace racetime
