// The tone player between two threads, as in the window: the program's flow
// queues, stops and asks while the audio device's callback (here a thread of
// the test's own) renders and so runs the player on. `make test` runs this
// under ThreadSanitizer too.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "console/sound/sound.h"
#include "console/sound/tone_synth.h"

namespace racetime {
namespace {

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
