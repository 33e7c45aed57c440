/*
 * Checks how an SDL key press is sorted between the program and the window, with no window or
 * event queue: each press is a keysym built by hand. One table runs through keyFromKeyDown, which
 * yields a key for the program or std::nullopt when the press gives none. The tests below it put
 * presses to windowKeyOf, which picks out those the window acts on itself. Scroll Lock and Pause
 * go to both functions, to show that a window key yields no program key.
 */
#include "platform/sdl/sdl_keys.h"

#include <gtest/gtest.h>

#include <string>

#include "support/case_name.h"

namespace racetime {
namespace {

// Takes scancode and sym apart so that a case can set them at odds, as another keyboard layout
// does. With the default mod Num Lock counts as off, so keypad cases that want digits must pass
// KMOD_NUM.
SDL_Keysym keysym(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
  SDL_Keysym k{};
  k.scancode = scancode;
  k.sym = sym;
  k.mod = mod;
  return k;
}

struct KeyDownCase {
  const char* name;
  SDL_Keysym keysym;
  // std::nullopt is a result to be checked too: a press that yields a key where none is expected
  // fails its case.
  std::optional<Key> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// KeyDownCase; without it a failure would show the struct as raw bytes.
void PrintTo(const KeyDownCase& c, std::ostream* out) { *out << c.name; }

class KeyDown : public testing::TestWithParam<KeyDownCase> {};

TEST_P(KeyDown, GivesTheKeyOrLeavesItToTextInput) { EXPECT_EQ(keyFromKeyDown(GetParam().keysym), GetParam().expected); }

// Control letters count from 1, so A gives 0x01 and Z, the 26th, 0x1a. F1 to F10 run from 59 to
// 68, but F11 and F12 jump to 133 and 134. With Num Lock off, keypad 8 gives 72, the same as Up.
const KeyDownCase kKeyDownCases[] = {
    {"Enter", keysym(SDL_SCANCODE_RETURN, SDLK_RETURN), Key("\r")},
    {"KeypadEnter", keysym(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM), Key("\r")},
    {"Escape", keysym(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), Key("\x1b")},
    {"Backspace", keysym(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE), Key("\b")},
    {"Tab", keysym(SDL_SCANCODE_TAB, SDLK_TAB), Key("\t")},
    {"CtrlA", keysym(SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL), Key("\x01")},
    {"CtrlZ", keysym(SDL_SCANCODE_Z, SDLK_z, KMOD_RCTRL), Key("\x1a")},
    // The layout decides the letter: AZERTY has A where QWERTY has Q.
    {"CtrlAOnAzerty", keysym(SDL_SCANCODE_Q, SDLK_a, KMOD_LCTRL), Key("\x01")},
    {"AltGrIsNoControl", keysym(SDL_SCANCODE_Q, SDLK_q, KMOD_LCTRL | KMOD_RALT), std::nullopt},
    {"F1", keysym(SDL_SCANCODE_F1, SDLK_F1), extendedKey(59)},
    {"F10", keysym(SDL_SCANCODE_F10, SDLK_F10), extendedKey(68)},
    {"Up", keysym(SDL_SCANCODE_UP, SDLK_UP), extendedKey(72)},
    {"Down", keysym(SDL_SCANCODE_DOWN, SDLK_DOWN), extendedKey(80)},
    {"Left", keysym(SDL_SCANCODE_LEFT, SDLK_LEFT), extendedKey(75)},
    {"Right", keysym(SDL_SCANCODE_RIGHT, SDLK_RIGHT), extendedKey(77)},
    {"Home", keysym(SDL_SCANCODE_HOME, SDLK_HOME), extendedKey(71)},
    {"End", keysym(SDL_SCANCODE_END, SDLK_END), extendedKey(79)},
    {"PageUp", keysym(SDL_SCANCODE_PAGEUP, SDLK_PAGEUP), extendedKey(73)},
    {"PageDown", keysym(SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN), extendedKey(81)},
    {"Insert", keysym(SDL_SCANCODE_INSERT, SDLK_INSERT), extendedKey(82)},
    {"Delete", keysym(SDL_SCANCODE_DELETE, SDLK_DELETE), extendedKey(83)},
    // Letters, digits and the keypad with Num Lock on type text instead.
    {"Letter", keysym(SDL_SCANCODE_S, SDLK_s, KMOD_LSHIFT), std::nullopt},
    {"Digit", keysym(SDL_SCANCODE_1, SDLK_1), std::nullopt},
    {"KeypadDigitWithNumLock", keysym(SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM), std::nullopt},
    {"KeypadPointWithNumLock", keysym(SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NUM), std::nullopt},
    {"KeypadUpWithoutNumLock", keysym(SDL_SCANCODE_KP_8, SDLK_KP_8), extendedKey(72)},
    {"KeypadHomeWithoutNumLock", keysym(SDL_SCANCODE_KP_7, SDLK_KP_7), extendedKey(71)},
    {"KeypadPgDnWithoutNumLock", keysym(SDL_SCANCODE_KP_3, SDLK_KP_3), extendedKey(81)},
    {"KeypadInsWithoutNumLock", keysym(SDL_SCANCODE_KP_0, SDLK_KP_0), extendedKey(82)},
    {"KeypadDelWithoutNumLock", keysym(SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD), extendedKey(83)},
    {"KeypadFiveWithoutNumLock", keysym(SDL_SCANCODE_KP_5, SDLK_KP_5), std::nullopt},
    {"F11", keysym(SDL_SCANCODE_F11, SDLK_F11), extendedKey(133)},
    {"F12", keysym(SDL_SCANCODE_F12, SDLK_F12), extendedKey(134)},
    {"ShiftAlone", keysym(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT), std::nullopt},
};

// GoogleTest needs case names that are unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Keys, KeyDown, testing::ValuesIn(kKeyDownCases), CaseNamedByName());

TEST(WindowKeys, AltEnterPrintScreenAndScrollLockBelongToTheWindow) {
  EXPECT_EQ(windowKeyOf(keysym(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT)), WindowKey::toggleFullscreen);
  EXPECT_EQ(windowKeyOf(keysym(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_RALT)), WindowKey::toggleFullscreen);
  EXPECT_EQ(windowKeyOf(keysym(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN)), WindowKey::printScreen);
  EXPECT_EQ(windowKeyOf(keysym(SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK)), WindowKey::toggleRecording);
  EXPECT_EQ(keyFromKeyDown(keysym(SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK)), std::nullopt);
  EXPECT_EQ(windowKeyOf(keysym(SDL_SCANCODE_RETURN, SDLK_RETURN)), WindowKey::none);
  // Alt alone does not make a press the window's: here F4 with Alt gives none.
  EXPECT_EQ(windowKeyOf(keysym(SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT)), WindowKey::none);
}

TEST(WindowKeys, PauseTakesTheNextPictureModeAndNeverReachesTheProgram) {
  EXPECT_EQ(windowKeyOf(keysym(SDL_SCANCODE_PAUSE, SDLK_PAUSE)), WindowKey::nextPicture);
  EXPECT_EQ(windowKeyOf(keysym(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL)), WindowKey::nextPicture);
  EXPECT_EQ(keyFromKeyDown(keysym(SDL_SCANCODE_PAUSE, SDLK_PAUSE)), std::nullopt);
}

}  // namespace
}  // namespace racetime
