#include "console/sound/tone_synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "system/numbers.h"

namespace racetime {

namespace {

constexpr int kHalfWidth = ToneRenderer::kStepHalfWidth;
constexpr std::int64_t kPhasePerSample = 2LL * kSpeakerClock;
// The step's cut-off, in cycles per sample: its Blackman-Harris window's
// transition band ends just at half the sample rate, where aliases begin.
constexpr double kCutoff = 0.4375;
constexpr double kRampSeconds = 0.0015;

double blackmanHarris(double x) {  // x in [-1, 1] across the window
  const double a = std::numbers::pi * x;
  return 0.35875 + 0.48829 * std::cos(a) + 0.14128 * std::cos(2 * a) + 0.01168 * std::cos(3 * a);
}

double windowedSinc(double x) {  // x in samples from the edge
  const double t = 2 * kCutoff * x;
  const double sinc = t == 0 ? 1 : std::sin(std::numbers::pi * t) / (std::numbers::pi * t);
  return 2 * kCutoff * sinc * blackmanHarris(x / kHalfWidth);
}

// The integral of the windowed sinc from -kHalfWidth, scaled to end at 1,
// sampled every 1/oversampling sample (Simpson's rule between the points).
std::vector<float> makeStep(int oversampling) {
  const int points = 2 * kHalfWidth * oversampling + 1;
  std::vector<double> sum(points, 0.0);
  const double h = 1.0 / oversampling;
  for (int i = 1; i < points; ++i) {
    const double x0 = -kHalfWidth + (i - 1) * h;
    sum[i] = sum[i - 1] + h / 6 * (windowedSinc(x0) + 4 * windowedSinc(x0 + h / 2) + windowedSinc(x0 + h));
  }
  std::vector<float> step(points);
  for (int i = 0; i < points; ++i) step[i] = static_cast<float>(sum[i] / sum[points - 1]);
  return step;
}

std::vector<float> makeRamp(int sampleRate) {
  const int frames = std::max(1, static_cast<int>(std::lround(sampleRate * kRampSeconds)));
  std::vector<float> ramp(frames + 1);
  for (int i = 0; i <= frames; ++i) ramp[i] = static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * i / frames));
  return ramp;
}

}  // namespace

ToneRenderer::ToneRenderer(TonePlayer& player, int sampleRate)
    : player_(player),
      sampleRate_(sampleRate),
      toNextBeat_(kTimerPeriodsPerUnit * sampleRate),
      beatSpacing_(kTimerPeriodsPerUnit * sampleRate),
      step_(makeStep(kStepOversampling)),
      ramp_(makeRamp(sampleRate)) {}

void ToneRenderer::addEdge(double fraction, double height) {
  // Sample position + j lies j + 1 - fraction samples after the edge.
  const double offset = (1 - fraction) * kStepOversampling;
  const int base = std::min(static_cast<int>(offset), kStepOversampling - 1);
  const double blend = offset - base;
  for (int j = -kHalfWidth; j < kHalfWidth; ++j) {
    const int i = (j + kHalfWidth) * kStepOversampling + base;
    const double bandLimited = step_[i] + blend * (step_[i + 1] - step_[i]);
    const double ideal = j >= 0 ? 1 : 0;  // the plain wave already holds the step from here on
    wave_[(position_ + j) & (kRingSize - 1)] += height * (bandLimited - ideal);
  }
}

void ToneRenderer::advanceWave() {
  if (waveDivisor_ == 0) return;
  std::int64_t left = kPhasePerSample;
  for (;;) {
    const std::int64_t boundary = phase_ < halfPeriod_ ? halfPeriod_ : 2 * halfPeriod_;
    const std::int64_t distance = boundary - phase_;
    if (distance > left) {
      phase_ += left;
      return;
    }
    addEdge(static_cast<double>(kPhasePerSample - left + distance) / kPhasePerSample, -2 * level_);
    level_ = -level_;
    left -= distance;
    phase_ = boundary == halfPeriod_ ? halfPeriod_ : 0;
  }
}

void ToneRenderer::setSpeaker(int divisor) {
  if (divisor == 0) {
    speakerOn_ = false;
    return;
  }
  if (!speakerOn_ && rampPosition_ == 0) {
    // From silence the wave starts afresh at the top of its period.
    if (level_ < 0) addEdge(1, 2);
    level_ = 1;
    phase_ = 0;
  } else if (divisor != waveDivisor_) {
    // Keep the place within the period, so the wave runs on without a jump.
    phase_ = mulDivFloor(phase_, static_cast<std::int64_t>(divisor) * sampleRate_, halfPeriod_);
  }
  waveDivisor_ = divisor;
  halfPeriod_ = static_cast<std::int64_t>(divisor) * sampleRate_;
  speakerOn_ = true;
}

void ToneRenderer::render(float* out, int frames, float volume) {
  int divisor = player_.soundingDivisor();
  for (int frame = 0; frame < frames; ++frame) {
    advanceWave();
    int beats = 0;
    while (toNextBeat_ <= 0) {
      ++beats;
      toNextBeat_ += beatSpacing_;
    }
    toNextBeat_ -= kTickTimerHz;
    if (beats > 0) {
      player_.advance(beats);
      divisor = player_.soundingDivisor();
    }
    if (divisor != (speakerOn_ ? waveDivisor_ : 0)) setSpeaker(divisor);

    const int lastRamp = rampFrames();
    if (speakerOn_) {
      rampPosition_ = std::min(rampPosition_ + 1, lastRamp);
    } else if (rampPosition_ > 0 && --rampPosition_ == 0) {
      waveDivisor_ = 0;  // faded out: the wave stops
    }
    const int slot = static_cast<int>(position_ & (kRingSize - 1));
    wave_[slot] += level_;
    gain_[slot] = ramp_[rampPosition_];

    const int outSlot = static_cast<int>((position_ - kHalfWidth) & (kRingSize - 1));
    out[frame] = static_cast<float>(volume * gain_[outSlot] * wave_[outSlot]);
    wave_[outSlot] = 0;
    gain_[outSlot] = 0;
    ++position_;
  }
}

}  // namespace racetime
