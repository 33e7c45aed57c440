#include "platform/tone_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace racetime {
namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 2048;
// Multiplies before dividing; 2048 / 48000 in whole numbers would be 0. The result is rounded down
// to 42666666 ns.
constexpr Nanos kBlockNanos = kBlock * kNanosPerSecond / kRate;  // 42.7 ms

Tone toneOfTicks(int frequencyHz, int ticks) {
  return Tone{frequencyHz, kSpeakerClock / frequencyHz, ticks * kUnitsPerTick};
}

// The device as a fake (the page's audio, the window's audio device): it can
// be started once `unlocked`, and counts the times it is asked.
struct FakePage {
  bool unlocked = true;
  int asked = 0;
};

// The device refers to the player, and its start function reads the page through this, so both are
// declared before it and outlive it.
struct ToneDeviceTest : testing::Test {
  TonePlayer player;
  FakePage page;
  ToneDevice audio{player, [this] {
                     ++page.asked;
                     return page.unlocked;
                   }};
};

// A missing block counts as silent. Otherwise kBlock samples are read, so the block must have been
// rendered at that length.
bool audible(const float* block) {
  return block && std::any_of(block, block + kBlock, [](float s) { return s != 0.0f; });
}

TEST_F(ToneDeviceTest, AnIdlePlayerFollowsTheClockWithoutAskingForAudio) {
  audio.follow(2 * kNanosPerSecond);
  EXPECT_EQ(page.asked, 0);
  EXPECT_EQ(player.unitsElapsed(), unitAtNanos(2 * kNanosPerSecond));
}

TEST_F(ToneDeviceTest, TonesAskForTheAudioAndWaitForItsFirstBlock) {
  audio.follow(kNanosPerSecond);
  ASSERT_TRUE(player.tryQueue(toneOfTicks(440, 2)));
  // The player stands at the unit for one second. The follow 10 ms later asks for the device, and
  // from then on the player is held, so even 100 ms later the count is the same.
  const std::int64_t queuedAt = player.unitsElapsed();
  audio.follow(kNanosPerSecond + 10 * kNanosPerMilli);
  EXPECT_EQ(page.asked, 1);
  audio.follow(kNanosPerSecond + 100 * kNanosPerMilli);
  EXPECT_EQ(player.unitsElapsed(), queuedAt) << "held while the audio wakes: the tone is heard from its start";
  EXPECT_TRUE(audible(audio.render(kBlock, kRate, kNanosPerSecond + 120 * kNanosPerMilli)));
  EXPECT_GT(player.unitsElapsed(), queuedAt) << "the samples run the player now";
  const std::int64_t rendered = player.unitsElapsed();
  audio.follow(5 * kNanosPerSecond);
  EXPECT_EQ(player.unitsElapsed(), rendered) << "the clock no longer drives it";
  EXPECT_EQ(page.asked, 1);
}

TEST_F(ToneDeviceTest, AudioSuspendsAfterHalfASecondOfSilenceAndTheClockTakesOverWithoutAJump) {
  ASSERT_TRUE(player.tryQueue(toneOfTicks(440, 1)));
  audio.follow(0);
  // Advanced in each call, including the last one that returns nullptr, so afterwards it is the
  // moment at which the audio stopped and the clock took over.
  Nanos now = 0;
  int blocks = 0;
  const float* block;
  while ((block = audio.render(kBlock, kRate, now += kBlockNanos)) != nullptr) ++blocks;
  // The tone's 55 ms, then at least half a second of silence: 2 + 12 blocks.
  EXPECT_EQ(blocks, 1 + (kRate / 2 + kBlock - 1) / kBlock);
  EXPECT_TRUE(player.idle());
  const std::int64_t stoppedAt = player.unitsElapsed();
  audio.follow(now + kNanosPerSecond);
  // The two moments are turned into units separately and then subtracted, because units are whole
  // numbers and the rounding depends on where the second begins.
  EXPECT_EQ(player.unitsElapsed(), stoppedAt + unitAtNanos(now + kNanosPerSecond) - unitAtNanos(now));
}

TEST_F(ToneDeviceTest, WithoutAudioOnThePageTheTonesKeepTheirTimeOnTheClock) {
  page.unlocked = false;
  ASSERT_TRUE(player.tryQueue(toneOfTicks(440, 2)));
  audio.follow(0);
  audio.follow(kNanosPerMilli);
  EXPECT_EQ(page.asked, 1) << "asked once for these tones";
  // Two ticks are 64 units, and a first tone begins at unit 1, as the FollowClock test shows, so
  // unit 66 lies just past the end.
  audio.follow(nanosAtUnit(2 * kUnitsPerTick + 2));
  EXPECT_TRUE(player.idle());
  ASSERT_TRUE(player.tryQueue(toneOfTicks(440, 1)));
  audio.follow(nanosAtUnit(2 * kUnitsPerTick + 3));
  EXPECT_EQ(page.asked, 2) << "asked again for the next tones";
}

TEST_F(ToneDeviceTest, AResumeThatNeverComesIsGivenUpAndTheToneGoesOnFromWhereItWaited) {
  ASSERT_TRUE(player.tryQueue(toneOfTicks(440, 4)));
  audio.follow(0);
  const std::int64_t heldAt = player.unitsElapsed();
  audio.follow(ToneDevice::kResumeLimit - 1);
  EXPECT_EQ(player.unitsElapsed(), heldAt);
  // The call at the limit gives up waiting but does not make up for the time lost. Only the 20 ms
  // after it move the player, so the tone goes on from where it was held.
  audio.follow(ToneDevice::kResumeLimit);
  audio.follow(ToneDevice::kResumeLimit + 20 * kNanosPerMilli);
  EXPECT_EQ(player.unitsElapsed() - heldAt,
            unitAtNanos(ToneDevice::kResumeLimit + 20 * kNanosPerMilli) - unitAtNanos(ToneDevice::kResumeLimit));
  EXPECT_EQ(page.asked, 1) << "not asked again for the same tones";
}

// A device that comes after its start was given up plays from then on; once
// it has fallen quiet, the next tones ask for it again, as after any silence.
TEST_F(ToneDeviceTest, ADeviceThatCameLateAndFellQuietIsAskedForAgainByTheNextTones) {
  ASSERT_TRUE(player.tryQueue(toneOfTicks(440, 1)));
  audio.follow(0);
  audio.follow(ToneDevice::kResumeLimit);
  ASSERT_EQ(page.asked, 1);
  Nanos now = ToneDevice::kResumeLimit;
  while (audio.render(kBlock, kRate, now += kBlockNanos) != nullptr) {
  }
  ASSERT_TRUE(audio.quiet());
  ASSERT_TRUE(player.tryQueue(toneOfTicks(880, 1)));
  const std::int64_t queuedAt = player.unitsElapsed();
  audio.follow(now += kNanosPerMilli);
  EXPECT_EQ(page.asked, 2);
  EXPECT_EQ(player.unitsElapsed(), queuedAt) << "held for the device, not played unheard on the clock";
  EXPECT_TRUE(audible(audio.render(kBlock, kRate, now += 30 * kNanosPerMilli)));
}

TEST_F(ToneDeviceTest, TheBrowserTakingTheAudioAwayLeavesThePlayerOnTheClock) {
  // Ten ticks last about 549 ms, so the tone is still sounding at the last check, some 143 ms in.
  ASSERT_TRUE(player.tryQueue(toneOfTicks(440, 10)));
  audio.follow(0);
  ASSERT_NE(audio.render(kBlock, kRate, kBlockNanos), nullptr);
  const std::int64_t at = player.unitsElapsed();
  // The moment passed here is where the clock takes over: the player moves by the 100 ms after it,
  // added to what the rendered block already played.
  audio.stopped(kBlockNanos);
  audio.follow(kBlockNanos + 100 * kNanosPerMilli);
  EXPECT_GT(player.unitsElapsed(), at);
  EXPECT_EQ(player.unitsElapsed() - at, unitAtNanos(kBlockNanos + 100 * kNanosPerMilli) - unitAtNanos(kBlockNanos));
}

TEST_F(ToneDeviceTest, OnceQuietTheDeviceGetsNoSamplesUntilTheNextTonesStartItAgain) {
  ASSERT_TRUE(player.tryQueue(toneOfTicks(440, 1)));
  audio.follow(0);
  Nanos now = 0;
  while (audio.render(kBlock, kRate, now += kBlockNanos) != nullptr) {
  }
  EXPECT_TRUE(audio.quiet());
  EXPECT_EQ(audio.render(kBlock, kRate, now += kBlockNanos), nullptr) << "a device still running gets none";
  const std::int64_t quietAt = player.unitsElapsed();
  audio.follow(now += kNanosPerSecond);
  EXPECT_GT(player.unitsElapsed(), quietAt) << "the clock drives the player";
  ASSERT_TRUE(player.tryQueue(toneOfTicks(880, 1)));
  audio.follow(now += kNanosPerMilli);
  EXPECT_EQ(page.asked, 2);
  EXPECT_FALSE(audio.quiet());
  // Taken after the start was asked for, so it is the unit at which the player is held. A block of
  // 2048 samples at 48000 Hz is about 24.9 units, hence the tolerance of one unit in the check
  // below.
  const std::int64_t heldAt = player.unitsElapsed();
  EXPECT_TRUE(audible(audio.render(kBlock, kRate, now += 30 * kNanosPerMilli)));
  EXPECT_TRUE(audio.audible());
  // The first block ran the player on from where the start held it, by the
  // block's length (within the beat the renderer stood in).
  EXPECT_NEAR(static_cast<double>(player.unitsElapsed() - heldAt), kBlock * 1193180.0 / (2048.0 * kRate), 1.0);
}

TEST(ToneDeviceMute, MakesSilenceWithTheSameTiming) {
  TonePlayer loud, muted;
  ToneDevice loudDevice(loud, [] { return true; });
  ToneDevice mutedDevice(
      muted, [] { return true; }, true);
  for (TonePlayer* player : {&loud, &muted}) ASSERT_TRUE(player->tryQueue(toneOfTicks(440, 3)));
  loudDevice.follow(0);
  mutedDevice.follow(0);
  // Four blocks last about 171 ms and three ticks about 165 ms, so the fourth block still holds
  // the end of the tone and the muted player is idle after it.
  for (int block = 1; block <= 4; ++block) {
    EXPECT_TRUE(audible(loudDevice.render(kBlock, kRate, block * kBlockNanos)));
    const float* samples = mutedDevice.render(kBlock, kRate, block * kBlockNanos);
    ASSERT_NE(samples, nullptr);
    EXPECT_FALSE(audible(samples));
    EXPECT_EQ(muted.unitsElapsed(), loud.unitsElapsed());
  }
  EXPECT_TRUE(muted.idle());
}

TEST(FollowClock, RunsThePlayerToTheUnitOfTheClockLessItsLagAndNotesTheTonesBegun) {
  TonePlayer player;
  ASSERT_TRUE(player.tryQueue(toneOfTicks(500, 1)));
  ASSERT_TRUE(player.tryQueue(toneOfTicks(600, 1)));
  std::vector<ToneStart> started;
  // Unit 40 less a lag of 5 gives 35. Each tone lasts 32 units, so the first begins at unit 1 and
  // the second at 33, and both have begun by then.
  followClock(player, nanosAtUnit(40), 5, &started);
  EXPECT_EQ(player.unitsElapsed(), 35);
  EXPECT_EQ(started, (std::vector<ToneStart>{{1, 500, 32}, {33, 600, 32}}));
  // A clock at unit 30 lies behind the player, which must stay at 35.
  followClock(player, nanosAtUnit(30), 0, &started);
  EXPECT_EQ(player.unitsElapsed(), 35) << "never back";
}

// Between two threads, as in the window: the program's flow queues tones,
// follows its clock, and stops the device once it has fallen quiet, while the
// audio device's callback (here a thread of the test's own) renders blocks
// whenever the device runs. However the two threads are scheduled (the
// callback late or early, a start given up), every round's first tone finds
// the device quiet and starts it. `make test` runs this under
// ThreadSanitizer too.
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
  std::atomic<bool> finite{true};
  // Asked to stop and joined however the test ends.
  std::jthread callback([&](std::stop_token stop) {
    while (!stop.stop_requested()) {
      if (!running.load()) {
        std::this_thread::yield();
        continue;
      }
      if (const float* samples = device.render(256, 48000, clock.load()))
        for (int i = 0; i < 256; ++i)
          if (!std::isfinite(samples[i])) finite.store(false);
    }
  });

  const auto toneOf = [](int tone) { return Tone{500 + tone, kSpeakerClock / (500 + tone), 2}; };
  for (int round = 0; round < 20; ++round) {
    const int startsBefore = starts.load();
    ASSERT_TRUE(player.tryQueue(toneOf(0)));
    device.follow(clock += kNanosPerMilli);
    EXPECT_EQ(starts.load(), startsBefore + 1) << "round " << round << ": the first tone started the device";
    for (int tone = 1; tone < 5;) {
      if (player.tryQueue(toneOf(tone))) ++tone;
      device.follow(clock += kNanosPerMilli);
      std::this_thread::yield();
    }
    // Silence, until the device has fallen quiet; then it is stopped, as the
    // window closes its device.
    while (!device.quiet()) {
      device.follow(clock += kNanosPerMilli);
      std::this_thread::yield();
    }
    ASSERT_TRUE(player.idle()) << "quiet only once the tones have played";
    running.store(false);
  }
  callback.request_stop();
  callback.join();
  EXPECT_TRUE(finite.load());
}

}  // namespace
}  // namespace racetime
