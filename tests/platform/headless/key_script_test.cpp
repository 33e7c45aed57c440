// Key scripts of headless runs.

#include <gtest/gtest.h>

#include "platform/headless/key_script.h"

namespace racetime {
namespace {

TEST(KeyScript, NamesCharactersAndTimedKeys) {
  std::vector<ScriptKey> keys;
  std::string error;
  ASSERT_TRUE(parseKeyScript("sS{Enter}{{{F10}{at 2.5}{Del}{Esc}{Bksp}{Tab}", keys, error)) << error;
  ASSERT_EQ(keys.size(), 9u);
  EXPECT_EQ(keys[0].key, "s");
  EXPECT_EQ(keys[1].key, "S");
  EXPECT_EQ(keys[2].key, "\r");
  EXPECT_EQ(keys[3].key, "{");
  EXPECT_EQ(keys[4].key, extendedKey(68));
  EXPECT_FALSE(keys[4].atSeconds);
  EXPECT_EQ(keys[5].key, extendedKey(83));
  EXPECT_EQ(keys[5].atSeconds, 2.5);
  EXPECT_FALSE(keys[6].atSeconds);
  EXPECT_EQ(keys[6].key, "\x1b");
  EXPECT_EQ(keys[7].key, "\b");
  EXPECT_EQ(keys[8].key, "\t");
}

TEST(KeyScript, RejectsWhatItCannotType) {
  const char* bad[] = {"{Enter", "{Spacebar}", "{at}x", "{at -1}x", "{at 3}", "\x01", "{at 2x}y"};
  for (const char* script : bad) {
    std::vector<ScriptKey> keys;
    std::string error;
    EXPECT_FALSE(parseKeyScript(script, keys, error)) << script;
    EXPECT_FALSE(error.empty()) << script;
  }
}

}  // namespace
}  // namespace racetime
