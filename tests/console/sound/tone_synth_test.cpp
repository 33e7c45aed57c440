#include "console/sound/tone_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "system/numbers.h"

namespace racetime {
namespace {

constexpr int kRate = 48000;
constexpr float kVolume = 0.25f;
constexpr double kSpeakerHz = kSpeakerClock;

std::vector<float> render(ToneRenderer& renderer, int frames, int chunk = 480, float volume = kVolume) {
  std::vector<float> out(frames);
  for (int at = 0; at < frames; at += chunk) renderer.render(out.data() + at, std::min(chunk, frames - at), volume);
  return out;
}

// The sample at which beat `unit` takes effect: the first at or after it.
std::int64_t sampleOfUnit(std::int64_t unit, int rate = kRate) {
  return mulDivCeil(unit, kTimerPeriodsPerUnit * rate, kTickTimerHz);
}

Tone toneOf(int frequencyHz, int durationUnits) { return {frequencyHz, kSpeakerClock / frequencyHz, durationUnits}; }

// Zero crossings in [from, to), each at its interpolated fractional position.
std::vector<double> crossings(const std::vector<float>& wave, std::int64_t from, std::int64_t to, bool risingOnly) {
  std::vector<double> at;
  for (std::int64_t n = from + 1; n < to; ++n) {
    const double a = wave[n - 1], b = wave[n];
    const bool rising = a < 0 && b >= 0, falling = a >= 0 && b < 0;
    if (rising || (falling && !risingOnly)) at.push_back(static_cast<double>(n - 1) + a / (a - b));
  }
  return at;
}

// Magnitude of the Hann-windowed spectrum of `wave[from, from + length)` at `hz`.
double magnitudeAt(const std::vector<float>& wave, std::int64_t from, int length, double hz) {
  std::complex<double> sum = 0;
  for (int n = 0; n < length; ++n) {
    const double window = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * n / length);
    sum += window * wave[from + n] * std::polar(1.0, -2 * std::numbers::pi * hz * n / kRate);
  }
  return std::abs(sum);
}

TEST(ToneRenderer, A400HzToneOfSevenTicksHasItsPeriodsAndItsLength) {
  TonePlayer player;
  ASSERT_TRUE(player.tryQueue(toneOf(400, 224)));
  ToneRenderer renderer(player, kRate);
  const std::vector<float> out = render(renderer, 20000);
  const std::int64_t latency = renderer.latencyFrames(), ramp = renderer.rampFrames();
  const std::int64_t start = sampleOfUnit(1), end = sampleOfUnit(225);
  ASSERT_EQ(end - start, 18455);  // 224 units of 2048 / 1193180 s at 48 kHz

  // Silent up to the first beat, sounding from it; the off ramp begins at the
  // last beat and ends in exact silence.
  for (std::int64_t n = 0; n < start + latency; ++n) ASSERT_EQ(out[n], 0.0f) << n;
  EXPECT_NE(out[start + latency], 0.0f);
  EXPECT_NE(out[end + latency + ramp - 2], 0.0f);
  for (std::int64_t n = end + latency + ramp - 1; n < 20000; ++n) ASSERT_EQ(out[n], 0.0f) << n;
  EXPECT_TRUE(player.idle());

  // Full level between the ramps.
  float peak = 0;
  for (std::int64_t n = start + latency + ramp; n < end + latency; ++n) peak = std::max(peak, std::fabs(out[n]));
  EXPECT_GT(peak, kVolume);
  EXPECT_LT(peak, kVolume * 1.2f);  // the band-limited edges overshoot by 9% of their height

  // 1193182 / 2982 = 400.128 Hz: 153.8 periods in 224 units, rising through
  // zero at the start of each period after the first.
  const double frequency = kSpeakerHz / 2982;
  const std::vector<double> rising = crossings(out, start + latency, end + latency, true);
  EXPECT_EQ(rising.size(), static_cast<std::size_t>((end - start) * frequency / kRate));
  ASSERT_GE(rising.size(), 2u);
  const double period = (rising.back() - rising.front()) / static_cast<double>(rising.size() - 1);
  EXPECT_NEAR(period, kRate / frequency, 1e-3);
}

TEST(ToneRenderer, RunsThePlayerOnAtTheExactSampleOfEachBeat) {
  for (int rate : {48000, 44100, 22050}) {
    TonePlayer player;
    ToneRenderer renderer(player, rate);
    const int frames = rate * 600 + 7;  // ten minutes
    std::vector<float> out(4096);
    for (int at = 0; at < frames; at += 4096) renderer.render(out.data(), std::min(4096, frames - at), kVolume);
    // Beats that fall on samples 0 to frames - 1.
    EXPECT_EQ(player.unitsElapsed(), mulDivFloor(frames - 1, kTickTimerHz, kTimerPeriodsPerUnit * rate)) << rate;
  }
}

TEST(ToneRenderer, GivesTheSameSamplesWhateverTheBlockSize) {
  auto menuTones = [](int chunk) {
    TonePlayer player;
    for (int hz : {800, 900, 1000}) player.tryQueue(toneOf(hz, 32));
    ToneRenderer renderer(player, kRate);
    return render(renderer, 9000, chunk);
  };
  EXPECT_EQ(menuTones(1), menuTones(4096));
  EXPECT_EQ(menuTones(1), menuTones(333));
}

TEST(ToneRenderer, HighTonesDoNotFoldBackIntoTheAudibleBand) {
  // 1193182 / 119 = 10026.7 Hz: its 3rd, 5th and 9th harmonics lie above
  // 24 kHz and would alias to 17920, 2134 and 5759 Hz.
  TonePlayer player;
  player.tryQueue(toneOf(10000, 640));
  ToneRenderer renderer(player, kRate);
  const std::vector<float> out = render(renderer, 24000);
  const double f = kSpeakerHz / 119;
  const double fundamental = magnitudeAt(out, 4000, 16384, f);
  EXPECT_GT(fundamental, 0);
  for (double alias : {3 * f - kRate, 5 * f - kRate, 2 * kRate - 9 * f})
    EXPECT_LT(magnitudeAt(out, 4000, 16384, std::fabs(alias)), fundamental * 1e-3) << alias << " Hz";

  // 1193182 / 36 = 33144 Hz lies wholly above half the sample rate: silence.
  TonePlayer high;
  high.tryQueue(toneOf(32767, 640));
  ToneRenderer highRenderer(high, kRate);
  const std::vector<float> highOut = render(highRenderer, 24000);
  double energy = 0;
  for (int n = 2000; n < 20000; ++n) energy += highOut[n] * highOut[n];
  EXPECT_LT(std::sqrt(energy / 18000), kVolume * 1e-3);
}

TEST(ToneRenderer, BackToBackTonesJoinWithoutAJump) {
  TonePlayer player;
  player.tryQueue(toneOf(800, 32));
  player.tryQueue(toneOf(900, 32));
  ToneRenderer renderer(player, kRate);
  const std::vector<float> out = render(renderer, 6000);
  const std::int64_t latency = renderer.latencyFrames(), ramp = renderer.rampFrames();
  // Every half period, the one across the change included, lies between the
  // two tones' half periods: the wave runs on in phase.
  const std::vector<double> all = crossings(out, sampleOfUnit(1) + latency + ramp, sampleOfUnit(65) + latency, false);
  const double halfAt800 = kRate * 1491.0 / kSpeakerHz / 2, halfAt900 = kRate * 1325.0 / kSpeakerHz / 2;
  ASSERT_GT(all.size(), 100u);
  for (std::size_t i = 1; i < all.size(); ++i) {
    EXPECT_GT(all[i] - all[i - 1], halfAt900 - 0.5) << i;
    EXPECT_LT(all[i] - all[i - 1], halfAt800 + 0.5) << i;
  }
}

TEST(ToneRenderer, SpeakerComesOnAndGoesOffWithARamp) {
  TonePlayer player;
  player.tryQueue(toneOf(1000, 32));
  ToneRenderer renderer(player, kRate);
  const std::vector<float> out = render(renderer, 4000);
  const std::int64_t on = sampleOfUnit(1) + renderer.latencyFrames();
  const std::int64_t off = sampleOfUnit(33) + renderer.latencyFrames();
  EXPECT_LT(std::fabs(out[on]), kVolume * 0.01f);
  EXPECT_LT(std::fabs(out[on + 4]), kVolume * 0.05f);
  EXPECT_LT(std::fabs(out[off + renderer.rampFrames() - 3]), kVolume * 0.01f);
  // No step bigger than the wave's own edges anywhere.
  float steepest = 0;
  for (std::int64_t n = on + renderer.rampFrames() + 1; n < off; ++n)
    steepest = std::max(steepest, std::fabs(out[n] - out[n - 1]));
  for (std::size_t n = 1; n < out.size(); ++n) ASSERT_LE(std::fabs(out[n] - out[n - 1]), steepest * 1.01f) << n;
}

TEST(ToneRenderer, AStopSilencesWithinOneUnitAndTheRamp) {
  TonePlayer player;
  player.tryQueue(toneOf(500, 2000));
  ToneRenderer renderer(player, kRate);
  render(renderer, 5000);
  player.stopSounding();
  const std::vector<float> after = render(renderer, 2000);
  const int quiet = 83 + renderer.rampFrames() + renderer.latencyFrames();
  for (int n = quiet; n < 2000; ++n) ASSERT_EQ(after[n], 0.0f) << n;
}

TEST(ToneRenderer, VolumeZeroKeepsTheTimingInSilence) {
  TonePlayer player;
  player.tryQueue(toneOf(800, 32));
  ToneRenderer renderer(player, kRate);
  const std::vector<float> out = render(renderer, 8000, 480, 0.0f);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0.0f; }));
  EXPECT_TRUE(player.idle());
  EXPECT_EQ(player.unitsElapsed(), mulDivFloor(7999, kTickTimerHz, kTimerPeriodsPerUnit * kRate));
}

}  // namespace
}  // namespace racetime
