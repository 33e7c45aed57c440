#pragma once
// The keys the program knows. A key is one character (a character key) or two:
// code 0 and the PC scan code (a key without a character). The keyboard, the
// window's keys and the key script all take their codes from here.

#include <string>

namespace racetime {

using Key = std::string;

// Keys that type a control character.
namespace keyCode {
constexpr char enter = 13;
constexpr char escape = 27;
constexpr char backspace = 8;
constexpr char tab = 9;
}  // namespace keyCode

// The PC scan codes of the keys without a character, as the BIOS reports them.
namespace scanCode {
constexpr int f1 = 59;  // F1 59 ... F10 68
constexpr int f11 = 133;
constexpr int f12 = 134;
constexpr int home = 71;
constexpr int up = 72;
constexpr int pageUp = 73;
constexpr int left = 75;
constexpr int right = 77;
constexpr int end = 79;
constexpr int down = 80;
constexpr int pageDown = 81;
constexpr int insert = 82;
constexpr int del = 83;

// F1 to F10: function key n.
constexpr int functionKey(int n) { return f1 + n - 1; }
}  // namespace scanCode

inline Key characterKey(char code) { return Key(1, code); }
inline Key extendedKey(int scan) { return Key{'\0', static_cast<char>(scan)}; }

}  // namespace racetime
