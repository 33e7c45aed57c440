/*
 * Checks how keyboard input becomes the key strings of a PC: named keys, letters typed with Ctrl,
 * and UTF-8 text. The text cases sit in a table and each runs as a test of its own. Characters
 * outside the PC set yield no key at all, not a substitute.
 */
#include "platform/pc_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/case_name.h"

namespace racetime {
namespace {

TEST(PcKeys, NamedKeysGiveControlCharactersOrScanCodes) {
  EXPECT_EQ(pcKeyOf(NamedKey::enter), Key("\r"));
  EXPECT_EQ(pcKeyOf(NamedKey::escape), Key("\x1b"));
  EXPECT_EQ(pcKeyOf(NamedKey::backspace), Key("\b"));
  EXPECT_EQ(pcKeyOf(NamedKey::tab), Key("\t"));
  EXPECT_EQ(pcKeyOf(NamedKey::f1), extendedKey(59));
  EXPECT_EQ(pcKeyOf(NamedKey::f10), extendedKey(68));
  // These two do not run on from F10's 68, so they cannot be computed from F1's 59 as the others
  // can.
  EXPECT_EQ(pcKeyOf(NamedKey::f11), extendedKey(133));
  EXPECT_EQ(pcKeyOf(NamedKey::f12), extendedKey(134));
  EXPECT_EQ(pcKeyOf(NamedKey::home), extendedKey(71));
  EXPECT_EQ(pcKeyOf(NamedKey::del), extendedKey(83));
}

TEST(PcKeys, ControlLettersInEitherCase) {
  // The code is the letter's place in the alphabet, 1 for A and 26 for Z.
  EXPECT_EQ(controlKeyOf('a'), Key("\x01"));
  EXPECT_EQ(controlKeyOf('Z'), Key("\x1a"));
  EXPECT_EQ(controlKeyOf('1'), std::nullopt);
  EXPECT_EQ(controlKeyOf(U'\u00E9'), std::nullopt);
}

struct TextCase {
  const char* name;
  const char* utf8;
  std::vector<Key> expected;
};

// GoogleTest finds this by its name and signature and prints the case's name in place of its
// bytes.
void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

class TextInput : public testing::TestWithParam<TextCase> {};

TEST_P(TextInput, GivesOneKeyPerCharacterOfThePcSet) {
  std::vector<Key> keys;
  keysFromText(GetParam().utf8, keys);
  EXPECT_EQ(keys, GetParam().expected);
}

// The expected bytes are those of code page 437. The overlong pair C1 81 would decode to 'A' if it
// were let through, and the smiling face is dropped although the set draws it as code 1, the key
// of Ctrl+A.
const TextCase kTextCases[] = {
    {"UpperCase", "S", {"S"}},
    {"LowerCaseStaysLower", "s", {"s"}},
    {"Space", " ", {" "}},
    {"Tilde", "~", {"~"}},
    {"CedillaUpper", "\u00C7", {"\x80"}},
    {"UUmlaut", "\u00FC", {"\x81"}},
    {"Pound", "\u00A3", {"\x9C"}},
    {"Peseta", "\u20A7", {"\x9E"}},
    {"SharpS", "\u00DF", {"\xE1"}},
    {"Degree", "\u00B0", {"\xF8"}},
    {"FullBlock", "\u2588", {"\xDB"}},
    {"NoBreakSpace", "\u00A0", {"\xFF"}},
    {"EuroIsNotThere", "\u20AC", {}},
    {"EmojiIsNotThere", "\U0001F600", {}},
    {"DeleteIsNotText", "\x7F", {}},
    {"SeveralCharacters", "a\u20ACb\u00E9", {"a", "b", "\x82"}},
    {"MalformedByteDropped", "\xC3", {}},
    {"OverlongFormDropped", "\xC1\x81", {}},
    {"ControlGraphicIsNotText", "\u263A", {}},
};

INSTANTIATE_TEST_SUITE_P(Text, TextInput, testing::ValuesIn(kTextCases), CaseNamedByName());

}  // namespace
}  // namespace racetime
