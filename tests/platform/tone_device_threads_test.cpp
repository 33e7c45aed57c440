// The tone device between two threads, as in the window: the program's flow
// queues tones, follows its clock, and stops the device once it has fallen
// quiet, while the audio device's callback (here a thread of the test's own)
// renders blocks whenever the device runs. `make test` runs this under
// ThreadSanitizer too.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "platform/tone_device.h"

namespace racetime {
namespace {

TEST(ToneDeviceThreads, TonesStartTheDeviceAgainAndAgainWhileItsCallbackRuns) {
  TonePlayer player;
  std::atomic<bool> running{false};
  std::atomic<int> starts{0};
  std::atomic<Nanos> clock{0};
  ToneDevice device(player, [&] {
    ++starts;
    running.store(true);
    return true;
  });
  std::atomic<bool> done{false};
  std::atomic<bool> finite{true};
  std::thread callback([&] {
    while (!done.load()) {
      if (!running.load()) {
        std::this_thread::yield();
        continue;
      }
      if (const float* samples = device.render(256, 48000, clock.load()))
        for (int i = 0; i < 256; ++i)
          if (!std::isfinite(samples[i])) finite.store(false);
    }
  });

  for (int round = 0; round < 20; ++round) {
    for (int tone = 0; tone < 5;) {
      if (player.tryQueue(Tone{500 + tone, kSpeakerClock / (500 + tone), 2})) ++tone;
      device.follow(clock += kNanosPerMilli);
      std::this_thread::yield();
    }
    // Silence, until the device has fallen quiet; then it is stopped, as the
    // window closes its device.
    while (!device.quiet()) {
      device.follow(clock += kNanosPerMilli);
      std::this_thread::yield();
    }
    if (player.idle()) running.store(false);
  }
  while (!player.idle()) {
    device.follow(clock += kNanosPerMilli);
    std::this_thread::yield();
  }
  done.store(true);
  callback.join();

  EXPECT_TRUE(finite.load());
  EXPECT_TRUE(player.idle());
  // Each round's tones start the device stopped after the last; the callback,
  // unpaced here, may fall quiet within a round too.
  EXPECT_GE(starts.load(), 20);
}

}  // namespace
}  // namespace racetime
