/*
 * Checks which of two sources moves a TonePlayer forward: the clock passed to follow, or the
 * samples drawn through render. A waiting tone makes follow ask the page for audio once; the
 * player then holds still until the first rendered block, a refusal or the resume limit decides
 * who drives it. The tests pass made-up times, so nothing really waits, and read the progress from
 * unitsElapsed.
 */
#include "platform/web/web_audio.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace racetime {
namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 2048;
// Multiplied before the division, since kBlock / kRate alone is 0 in integers.
constexpr Nanos kBlockNanos = kBlock * kNanosPerSecond / kRate;  // 42.7 ms

Tone toneOfTicks(int frequencyHz, int ticks) {
  return Tone{frequencyHz, kSpeakerClock / frequencyHz, ticks * kUnitsPerTick};
}

// The page's audio as a fake: it has audio to give once `unlocked`, and
// counts the times it is asked.
struct FakePage {
  bool unlocked = true;
  int asked = 0;
};

// player and page come before audio, which is built on them: members are made in the order they
// are declared.
struct WebAudioTest : testing::Test {
  TonePlayer player;
  FakePage page;
  WebAudio audio{player, [this] {
                   ++page.asked;
                   return page.unlocked;
                 }};
};

// A null block, which render gives once the audio is to stop, counts as silence.
bool audible(const float* block) {
  return block && std::any_of(block, block + kBlock, [](float s) { return s != 0.0f; });
}

TEST_F(WebAudioTest, AnIdlePlayerFollowsTheClockWithoutAskingForAudio) {
  audio.follow(2 * kNanosPerSecond);
  EXPECT_EQ(page.asked, 0);
  EXPECT_EQ(player.unitsElapsed(), unitAtNanos(2 * kNanosPerSecond));
}

TEST_F(WebAudioTest, TonesAskForTheAudioAndWaitForItsFirstBlock) {
  audio.follow(kNanosPerSecond);
  ASSERT_TRUE(player.tryQueue(toneOfTicks(440, 2)));
  const std::int64_t queuedAt = player.unitsElapsed();
  // This call finds the tone and asks the page; the next one must neither ask again nor move the
  // player.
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

TEST_F(WebAudioTest, AudioSuspendsAfterHalfASecondOfSilenceAndTheClockTakesOverWithoutAJump) {
  ASSERT_TRUE(player.tryQueue(toneOfTicks(440, 1)));
  audio.follow(0);
  // now grows before each render, also before the one that returns null, so it ends as the moment
  // the audio stopped and is the base for the clock's gain below.
  Nanos now = 0;
  int blocks = 0;
  const float* block;
  while ((block = audio.render(kBlock, kRate, now += kBlockNanos)) != nullptr) ++blocks;
  // The tone's 55 ms, then at least half a second of silence: 2 + 12 blocks.
  EXPECT_EQ(blocks, 1 + (kRate / 2 + kBlock - 1) / kBlock);
  EXPECT_TRUE(player.idle());
  const std::int64_t stoppedAt = player.unitsElapsed();
  audio.follow(now + kNanosPerSecond);
  EXPECT_EQ(player.unitsElapsed(), stoppedAt + unitAtNanos(now + kNanosPerSecond) - unitAtNanos(now));
}

TEST_F(WebAudioTest, WithoutAudioOnThePageTheTonesKeepTheirTimeOnTheClock) {
  page.unlocked = false;
  ASSERT_TRUE(player.tryQueue(toneOfTicks(440, 2)));
  audio.follow(0);
  audio.follow(kNanosPerMilli);
  EXPECT_EQ(page.asked, 1) << "asked once for these tones";
  // Just past the end of the two-tick tone, so the player is idle and the next tone counts as new.
  audio.follow(nanosAtUnit(2 * kUnitsPerTick + 2));
  EXPECT_TRUE(player.idle());
  ASSERT_TRUE(player.tryQueue(toneOfTicks(440, 1)));
  audio.follow(nanosAtUnit(2 * kUnitsPerTick + 3));
  EXPECT_EQ(page.asked, 2) << "asked again for the next tones";
}

TEST_F(WebAudioTest, AResumeThatNeverComesIsGivenUpAndTheToneGoesOnFromWhereItWaited) {
  ASSERT_TRUE(player.tryQueue(toneOfTicks(440, 4)));
  audio.follow(0);
  const std::int64_t heldAt = player.unitsElapsed();
  audio.follow(WebAudio::kResumeLimit - 1);
  EXPECT_EQ(player.unitsElapsed(), heldAt);
  // The player gains nothing in this call; it moves from the next one on, by the 20 ms since the
  // limit and not by the whole wait.
  audio.follow(WebAudio::kResumeLimit);
  audio.follow(WebAudio::kResumeLimit + 20 * kNanosPerMilli);
  EXPECT_EQ(player.unitsElapsed() - heldAt,
            unitAtNanos(WebAudio::kResumeLimit + 20 * kNanosPerMilli) - unitAtNanos(WebAudio::kResumeLimit));
  EXPECT_EQ(page.asked, 1) << "not asked again for the same tones";
}

TEST_F(WebAudioTest, TheBrowserTakingTheAudioAwayLeavesThePlayerOnTheClock) {
  ASSERT_TRUE(player.tryQueue(toneOfTicks(440, 10)));
  audio.follow(0);
  ASSERT_NE(audio.render(kBlock, kRate, kBlockNanos), nullptr);
  const std::int64_t at = player.unitsElapsed();
  // The time given here is where the clock picks up, so the gain below is 100 ms worth and the
  // block already rendered is not counted twice.
  audio.stopped(kBlockNanos);
  audio.follow(kBlockNanos + 100 * kNanosPerMilli);
  EXPECT_GT(player.unitsElapsed(), at);
  EXPECT_EQ(player.unitsElapsed() - at, unitAtNanos(kBlockNanos + 100 * kNanosPerMilli) - unitAtNanos(kBlockNanos));
}

}  // namespace
}  // namespace racetime
