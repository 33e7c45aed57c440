// Key scripts of headless runs.

#include <gtest/gtest.h>

#include "platform/headless/key_script.h"

namespace racetime {
namespace {

// Nine keys come from these characters because a doubled brace types one brace and {at 2.5} is no
// key. In "{{{F10}" the first two braces make the literal one and the third opens the name. The
// time holds for {Del} alone: the keys before and after it have none.
TEST(KeyScript, NamesCharactersAndTimedKeys) {
  KeyScript script;
  std::string error;
  ASSERT_TRUE(parseKeyScript("sS{Enter}{{{F10}{at 2.5}{Del}{Esc}{Bksp}{Tab}", script, error)) << error;
  EXPECT_EQ(script.keyCount, 9u);
  const std::vector<ScriptKey> keys = scriptKeys(script);
  ASSERT_EQ(keys.size(), 9u);
  EXPECT_EQ(keys[0].key, "s");
  EXPECT_EQ(keys[1].key, "S");
  EXPECT_EQ(keys[2].key, "\r");
  EXPECT_EQ(keys[3].key, "{");
  EXPECT_EQ(keys[4].key, extendedKey(68));
  EXPECT_FALSE(keys[4].at);
  EXPECT_EQ(keys[5].key, extendedKey(83));
  EXPECT_EQ(keys[5].at, 2'500'000'000);
  EXPECT_FALSE(keys[6].at);
  EXPECT_EQ(keys[6].key, "\x1b");
  EXPECT_EQ(keys[7].key, "\b");
  EXPECT_EQ(keys[8].key, "\t");
}

// Both ends of the range are accepted, and so is an exponent. The line break after c types
// nothing, so there are four keys. 0.0000000004 s is 0.4 ns, which rounds down to 0 and still
// counts as a time.
TEST(KeyScript, TakesTimesUpToTenYears) {
  KeyScript script;
  std::string error;
  ASSERT_TRUE(parseKeyScript("{at 0}a{at 315576000}b{at 1e-9}c\r\n{at 0.0000000004}d", script, error)) << error;
  const std::vector<ScriptKey> keys = scriptKeys(script);
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys[0].at, 0);
  EXPECT_EQ(keys[1].at, 315'576'000LL * kNanosPerSecond);
  EXPECT_EQ(keys[2].at, 1);
  EXPECT_EQ(keys[3].at, 0) << "rounded to the nanosecond";
}

// Every key and moment comes back from its codes as it went in.
TEST(KeyScript, KeepsEveryKeyAndMomentInItsCodes) {
  // The values 65535 and 65536 lie on either side of what 16 bits hold, where a moment split over
  // two-byte codes would first go wrong. No time and time 0 must stay distinct.
  const std::optional<Nanos> moments[] = {std::nullopt, 0, 1, 65535, 65536, 315'576'000LL * kNanosPerSecond};
  KeyScript script;
  std::vector<ScriptKey> added;
  for (int code = 0; code < 256; ++code) {
    for (const Key& key : {characterKey(static_cast<char>(code)), extendedKey(code)}) {
      // The index is taken before the push, so it is the key's own position. With two keys to a
      // code and six moments, character keys take no time, 1 and 65536 in turn, and extended keys
      // 0, 65535 and ten years.
      const std::optional<Nanos> at = moments[added.size() % std::size(moments)];
      addScriptKey(script, key, at);
      added.push_back({key, at});
    }
  }
  const std::vector<ScriptKey> keys = scriptKeys(script);
  ASSERT_EQ(keys.size(), added.size());
  EXPECT_EQ(script.keyCount, added.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(keys[i].key, added[i].key) << i;
    EXPECT_EQ(keys[i].at, added[i].at) << i;
  }
}

// A script of many megabytes is kept in no more codes than it has
// characters, two bytes each.
TEST(KeyScript, TakesNoMoreCodesThanTheScriptHasCharacters) {
  // Plain characters leave no slack at all: 100000 of them may take 100000 codes at most. The
  // timed script has seven characters to a key, and the last one mixes a literal brace, names and
  // a line break.
  const std::string scripts[] = {std::string(100000, 'x'),
                                 [] {
                                   std::string timed;
                                   for (int i = 0; i < 10000; ++i) timed += "{at 0}x";
                                   return timed;
                                 }(),
                                 "{{{F1}{at 1.5}{Enter}\n"};
  for (const std::string& text : scripts) {
    KeyScript script;
    std::string error;
    ASSERT_TRUE(parseKeyScript(text, script, error)) << error;
    EXPECT_LE(script.codes.size(), text.size());
    // Capacity is checked as well as size because a vector that doubles as it grows would end with
    // room for 131072 codes after 100000.
    EXPECT_LE(script.codes.capacity(), text.size()) << "room for every code from the start, and no more";
  }
}

// A message points at the opening brace of the faulty part, with lines and columns counted from 1
// and "\r\n" taken as one line end. In "{at 5}{at 6}E" the first time fills columns 1 to 6, so the
// second is reported at column 7. An escape character inside a name is spelled out as \x1B and
// never reaches the message raw.
TEST(KeyScript, SaysWhereAndWhatIsWrong) {
  struct Case {
    const char* script;
    const char* error;
  } cases[] = {
      {"ab{Nope}", "line 1, column 3: unknown key {Nope}"},
      {"ab\ncd\n  {Enter", "line 3, column 3: '{' is not closed"},
      {"x\r\n\x01", "line 2, column 1: character code 1 is not printable ASCII; name the key in braces"},
      {"{at 5}{at 6}E", "line 1, column 7: a second {at} before the key of the first; one key, one time"},
      {"{at 1e10}E", "line 1, column 1: {at 1e10} needs a time from 0 to 315576000 seconds (ten years), in decimal"},
      {"{at 315576000.5}E",
       "line 1, column 1: {at 315576000.5} needs a time from 0 to 315576000 seconds (ten years), in decimal"},
      {"E{at inf}E", "line 1, column 2: {at inf} needs a time from 0 to 315576000 seconds (ten years), in decimal"},
      {"{at nan}E", "line 1, column 1: {at nan} needs a time from 0 to 315576000 seconds (ten years), in decimal"},
      {"{at -0.5}E", "line 1, column 1: {at -0.5} needs a time from 0 to 315576000 seconds (ten years), in decimal"},
      {"a\n{at 3}", "line 2, column 1: {at ...} must be followed by a key or {stop}"},
      {"{\x1b[2J}", "line 1, column 1: unknown key {\\x1B[2J}"},
  };
  for (const Case& c : cases) {
    KeyScript keys;
    std::string error;
    EXPECT_FALSE(parseKeyScript(c.script, keys, error)) << c.script;
    EXPECT_EQ(error, c.error) << c.script;
  }
}

// A time must be present and be a number to its last character, so "{at}" and "{at 2x}" both fail.
// Keys and error are new for each script, so an earlier message cannot pass for a later one.
TEST(KeyScript, RejectsWhatItCannotType) {
  const char* bad[] = {"{Enter", "{Spacebar}", "{at}x", "{at -1}x", "{at 3}", "\x01", "{at 2x}y"};
  for (const char* script : bad) {
    KeyScript keys;
    std::string error;
    EXPECT_FALSE(parseKeyScript(script, keys, error)) << script;
    EXPECT_FALSE(error.empty()) << script;
  }
}

TEST(KeyScriptStop, ParsesAsNoKeyWithOrWithoutATime) {
  KeyScript script;
  std::string error;
  ASSERT_TRUE(parseKeyScript("a{stop}{at 2}{stop}b", script, error)) << error;
  // One code each for a, b and the two stops makes four; the other five hold the moment of {at 2}.
  EXPECT_EQ(script.codes.size(), 9u) << "a stop takes one code, after its moment's";
  const std::vector<ScriptKey> keys = scriptKeys(script);
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_FALSE(keys[0].stop);
  EXPECT_TRUE(keys[1].stop);
  EXPECT_EQ(keys[1].key, "");
  EXPECT_FALSE(keys[1].at);
  EXPECT_TRUE(keys[2].stop);
  EXPECT_EQ(keys[2].at, 2 * kNanosPerSecond);
  EXPECT_EQ(keys[3].key, "b");
}

}  // namespace
}  // namespace racetime
