// The key script's {stop}: the moment of a run at which it stops itself.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/screen.h"
#include "platform/headless/headless_platform.h"

namespace racetime {
namespace {

constexpr Nanos kSecond = kNanosPerSecond;

// Keeps the virtual time and the idle point of each stop instead of stopping.
class StopsSeen : public HeadlessPlatform {
 public:
  explicit StopsSeen(const std::string& script) : HeadlessPlatform(options(script)) {}
  struct Stop {
    Nanos at;
    int idlePoint;
    bool operator==(const Stop&) const = default;
  };
  std::vector<Stop> stops;

 protected:
  void stopHere() override { stops.push_back({now(), idlePoints()}); }

 private:
  static HeadlessOptions options(const std::string& script) {
    HeadlessOptions options;
    std::string error;
    EXPECT_TRUE(parseKeyScript(script, options.keys, error)) << error;
    return options;
  }
};

// A key wait: the key that arrives.
Key waitKey(HeadlessPlatform& platform, const Screen& screen, KeyQueue& keys) {
  for (;;) {
    platform.pumpInput(keys);
    if (!keys.empty()) return keys.pop();
    platform.waitForInput(screen);
  }
}

TEST(KeyScriptStop, ParsesAsNoKeyWithOrWithoutATime) {
  KeyScript script;
  std::string error;
  ASSERT_TRUE(parseKeyScript("a{stop}{at 2}{stop}b", script, error)) << error;
  EXPECT_EQ(script.codes.size(), 9u) << "a stop takes one code, after its moment's";
  const std::vector<ScriptKey> keys = scriptKeys(script);
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_FALSE(keys[0].stop);
  EXPECT_TRUE(keys[1].stop);
  EXPECT_EQ(keys[1].key, "");
  EXPECT_FALSE(keys[1].at);
  EXPECT_TRUE(keys[2].stop);
  EXPECT_EQ(keys[2].at, 2 * kSecond);
  EXPECT_EQ(keys[3].key, "b");
}

TEST(KeyScriptStop, WithoutATimeComesAtTheNextIdlePointBeforeItsKey) {
  const Screen screen;
  KeyQueue keys;
  StopsSeen platform("a{stop}b");
  EXPECT_EQ(waitKey(platform, screen, keys), "a");
  EXPECT_TRUE(platform.stops.empty());
  EXPECT_EQ(waitKey(platform, screen, keys), "b");
  EXPECT_EQ(platform.stops, (std::vector<StopsSeen::Stop>{{100'000'000, 2}}));
}

// A timed stop halts the clock at its moment in the middle of a timed wait,
// which then goes on to its end; at an idle point, the wait lasts until it.
TEST(KeyScriptStop, WithATimeComesAtItsMomentWhateverTheProgramDoes) {
  const Screen screen;
  KeyQueue keys;
  StopsSeen platform("{at 2.5}{stop}{at 4}{stop}x");
  platform.sleepUntil(screen, 3 * kSecond);
  EXPECT_EQ(platform.now(), 3 * kSecond);
  EXPECT_EQ(platform.stops, (std::vector<StopsSeen::Stop>{{2'500'000'000, 0}}));
  EXPECT_EQ(waitKey(platform, screen, keys), "x");
  EXPECT_EQ(platform.stops.size(), 2u);
  EXPECT_EQ(platform.stops[1], (StopsSeen::Stop{4 * kSecond, 1}));
}

// The script's order holds: a stop after a timed key comes no earlier than
// that key, whatever its own time.
TEST(KeyScriptStop, ComesNoEarlierThanTheKeysBeforeIt) {
  const Screen screen;
  KeyQueue keys;
  StopsSeen platform("{at 2}x{at 1}{stop}{at 5}y");
  platform.sleepUntil(screen, 10 * kSecond);
  EXPECT_EQ(platform.stops, (std::vector<StopsSeen::Stop>{{2 * kSecond, 0}}));
  EXPECT_EQ(waitKey(platform, screen, keys), "x");
  EXPECT_EQ(waitKey(platform, screen, keys), "y");

  // The same at an idle point, which takes the timed key before its moment.
  StopsSeen waiting("{at 5}x{at 3}{stop}y");
  KeyQueue waitingKeys;
  EXPECT_EQ(waitKey(waiting, screen, waitingKeys), "x");
  EXPECT_EQ(waiting.stops, (std::vector<StopsSeen::Stop>{{5 * kSecond, 1}}));
  EXPECT_EQ(waitKey(waiting, screen, waitingKeys), "y");
}

}  // namespace
}  // namespace racetime
