/*
 * Checks the conversions between single-byte codes, Unicode characters and UTF-8 text. One test
 * sends all 256 codes to a character and back, a second pins a few codes to fixed UTF-8 strings,
 * and a third decodes UTF-8 at a given position and encodes the result again.
 */
#include "console/text/pc_characters.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace racetime {
namespace {

TEST(PcCharacters, EveryTypableCodeComesBackFromItsCharacter) {
  for (int code = 0; code < 256; ++code) {
    const std::optional<unsigned char> back = pcCodeOf(pcCharacter(static_cast<unsigned char>(code)));
    if (code == 0 || code < 32 || code == 127) {
      // Code 0 may come back as 32, the code of a space, but never as 0 itself; the other codes in
      // this branch must give no code at all.
      EXPECT_TRUE(!back || (code == 0 && *back == ' ')) << code << " is no text";
    } else {
      ASSERT_TRUE(back) << code;
      EXPECT_EQ(*back, code);
    }
  }
}

TEST(PcCharacters, KnownCharacters) {
  struct Case {
    unsigned char code;
    const char* utf8;
  };
  const Case cases[] = {{1, "\u263A"},    {27, "\u2190"},   {65, "A"},        {127, "\u2302"},
                        {0x80, "\u00C7"}, {0x9E, "\u20A7"}, {0xE1, "\u00DF"}, {0xFF, "\u00A0"}};
  for (const Case& c : cases) EXPECT_EQ(cp437ToUtf8(c.code), c.utf8) << int(c.code);
}

TEST(PcCharacters, DecodesUtf8StrictlyOneCharacterAtATime) {
  struct Case {
    const char* what;
    std::string utf8;
    std::optional<char32_t> character;
    std::size_t length;
  };
  // A rejected sequence moves the position on by one byte only, so "\xE2\x96" leaves it at 1, on
  // the second byte. The overlong \xC1\x81 carries the bits of 65, "A", yet must not decode to it.
  const Case cases[] = {
      {"ASCII", "A", U'A', 1},
      {"two bytes", "\u00E9", U'\u00E9', 2},
      {"three bytes", "\u2588", U'\u2588', 3},
      {"four bytes", "\U0001F600", U'\U0001F600', 4},
      {"stray continuation", "\x80", std::nullopt, 1},
      {"cut short", "\xE2\x96", std::nullopt, 1},
      {"overlong A", "\xC1\x81", std::nullopt, 1},
      {"overlong slash", "\xE0\x80\xAF", std::nullopt, 1},
      {"surrogate", "\xED\xA0\x80", std::nullopt, 1},
      {"past U+10FFFF", "\xF4\x90\x80\x80", std::nullopt, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::size_t pos = 0;
    EXPECT_EQ(nextCharacter(c.utf8, pos), c.character);
    EXPECT_EQ(pos, c.length);
    std::string again;
    if (c.character) {
      appendUtf8(again, *c.character);
      EXPECT_EQ(again, c.utf8);
    }
  }
}

}  // namespace
}  // namespace racetime
