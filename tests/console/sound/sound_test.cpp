// The tone player: its units on the program's clock, and the player between
// two threads, as in the window: the program's flow queues, stops and asks
// while the audio device's callback (here a thread of the test's own) renders
// and so runs the player on. `make tsan` runs these under ThreadSanitizer too.

#include "console/sound/sound.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "console/sound/tone_synth.h"

namespace racetime {
namespace {

TEST(Sound, UnitsAreExactOnTheProgramClock) {
  // One unit is 2048 / 1193180 s.
  EXPECT_EQ(unitAtNanos(0), 0);
  EXPECT_EQ(nanosAtUnit(1), 1'716'422);
  EXPECT_EQ(unitAtNanos(1'716'421), 0);
  EXPECT_EQ(unitAtNanos(1'716'422), 1);
  // 1193180 units are exactly 2048 s, and a day later the count is still exact.
  EXPECT_EQ(nanosAtUnit(1'193'180), 2048 * kNanosPerSecond);
  EXPECT_EQ(unitAtNanos(2048 * kNanosPerSecond * 100), 119'318'000);
  EXPECT_EQ(unitAtNanos(nanosAtUnit(987'654'321)), 987'654'321);
  EXPECT_EQ(unitAtNanos(nanosAtUnit(987'654'321) - 1), 987'654'320);
}

Tone toneOf(int frequencyHz, int durationUnits) {
  return Tone{frequencyHz, kSpeakerClock / frequencyHz, durationUnits};
}

TEST(TonePlayerThreads, QueueStopAndClearWhileTheCallbackRunsThePlayer) {
  TonePlayer player;
  ToneRenderer renderer(player, 48000);
  std::atomic<bool> done{false};
  std::atomic<bool> finite{true};
  std::thread callback([&] {
    std::vector<float> buffer(256);
    while (!done.load()) {
      renderer.render(buffer.data(), static_cast<int>(buffer.size()), 0.3f);
      for (float sample : buffer)
        if (!std::isfinite(sample)) finite.store(false);
    }
  });

  constexpr int kTones = 300;
  for (int queued = 0; queued < kTones;) {
    if (player.tryQueue(toneOf(400 + queued, 1 + queued % 3))) {
      ++queued;
      if (queued % 40 == 0) player.stopSounding();
      if (queued % 97 == 0) player.clear();
    } else {
      std::this_thread::yield();  // a full queue: the callback frees a place
    }
    // The flow's questions while the player runs.
    (void)player.silenceUnit();
    (void)player.nextFreeUnit();
    (void)player.soundingDivisor();
  }
  player.resume();
  while (!player.idle()) std::this_thread::yield();
  done.store(true);
  callback.join();

  EXPECT_TRUE(finite.load());
  EXPECT_TRUE(player.idle());
  EXPECT_EQ(player.soundingDivisor(), 0);
  EXPECT_EQ(player.nextFreeUnit(), -1);
  EXPECT_EQ(player.silenceUnit(), player.unitsElapsed());
  EXPECT_GT(player.unitsElapsed(), 0) << "the callback ran the player";
}

}  // namespace
}  // namespace racetime
