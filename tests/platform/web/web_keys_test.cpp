/*
 * Runs a table of browser key presses through keysFromKeyDown and browserKeepsKey and compares
 * both answers. The two are separate: Ctrl+T gives the program \x14 and still stays with the
 * browser. In the rows here, a press that gives no key is left to the browser.
 */
#include "platform/web/web_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/case_name.h"

namespace racetime {
namespace {

struct KeyDownCase {
  const char* name;
  // The rows fill it in the order name, Ctrl, Alt, Meta; flags left out keep their defaults.
  BrowserKeyDown down;
  std::vector<Key> expected;
  bool browserKeeps;
};

// GoogleTest finds this by its name and prints the case's name in place of its raw bytes.
void PrintTo(const KeyDownCase& c, std::ostream* out) { *out << c.name; }

BrowserKeyDown key(std::string_view name) { return {name}; }
BrowserKeyDown ctrl(std::string_view name) { return {name, true}; }

class BrowserKeys : public testing::TestWithParam<KeyDownCase> {};

TEST_P(BrowserKeys, GiveTheProgramsKeysAndLeaveTheBrowserItsShortcuts) {
  std::vector<Key> keys;
  keysFromKeyDown(GetParam().down, keys);
  EXPECT_EQ(keys, GetParam().expected);
  EXPECT_EQ(browserKeepsKey(GetParam().down), GetParam().browserKeeps);
}

// Ctrl with a letter gives the letter's place in the alphabet, in either case: z is the 26th,
// \x1a. Ctrl and Alt together are AltGr, so @ is typed as it is. A character outside the PC
// character set, such as the euro sign, gives no key.
const KeyDownCase kCases[] = {
    {"Enter", key("Enter"), {"\r"}, false},
    {"Escape", key("Escape"), {"\x1b"}, false},
    {"Backspace", key("Backspace"), {"\b"}, false},
    {"Tab", key("Tab"), {"\t"}, false},
    {"F1", key("F1"), {extendedKey(59)}, false},
    {"F10", key("F10"), {extendedKey(68)}, false},
    {"F12", key("F12"), {extendedKey(134)}, false},
    {"Up", key("ArrowUp"), {extendedKey(72)}, false},
    {"Left", key("ArrowLeft"), {extendedKey(75)}, false},
    {"PageDown", key("PageDown"), {extendedKey(81)}, false},
    {"Delete", key("Delete"), {extendedKey(83)}, false},
    // The keypad without Num Lock names the key it stands for.
    {"KeypadHome", key("Home"), {extendedKey(71)}, false},
    {"UpperCase", key("S"), {"S"}, false},
    {"LowerCase", key("s"), {"s"}, false},
    {"Digit", key("7"), {"7"}, false},
    {"Space", key(" "), {" "}, false},
    {"EAcute", key("\u00E9"), {"\x82"}, false},
    {"EuroIsNotThere", key("\u20AC"), {}, true},
    {"CtrlA", ctrl("a"), {"\x01"}, true},
    {"CtrlShiftZ", ctrl("Z"), {"\x1a"}, true},
    {"CtrlDigitIsNothing", ctrl("1"), {}, true},
    {"CtrlT", ctrl("t"), {"\x14"}, true},
    {"AltGrTypes", {"@", true, true}, {"@"}, false},
    {"MetaC", {"c", false, false, true}, {}, true},
    {"AltLetter", {"f", false, true}, {"f"}, false},
    {"Shift", key("Shift"), {}, true},
    {"DeadKey", key("Dead"), {}, true},
    {"Unidentified", key("Unidentified"), {}, true},
    {"Empty", key(""), {}, true},
};

INSTANTIATE_TEST_SUITE_P(Keys, BrowserKeys, testing::ValuesIn(kCases), CaseNamedByName());

}  // namespace
}  // namespace racetime
