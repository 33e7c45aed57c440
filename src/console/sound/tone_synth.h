#pragma once
// The speaker as audio samples: runs the tone player on at the exact sample
// positions of its beats and renders the sounding tone as a band-limited
// square wave of 1193182 / divisor Hz. Plain C++: the audio device's callback
// only calls render().
//
// Each edge of the square wave is a band-limited step (a windowed-sinc step
// laid at the edge's exact fractional time), so tones above the audio band
// fall silent instead of folding back as audible aliases. The wave keeps its
// phase from one tone to the next (no clicks between back-to-back tones), and
// the speaker's on and off are short raised-cosine ramps. The output lags the
// beats by latencyFrames(), the half-width of the step.

#include <array>
#include <cstdint>
#include <vector>

#include "console/sound/sound.h"

namespace racetime {

class ToneRenderer {
 public:
  // The step spans this many samples on either side of an edge.
  static constexpr int kStepHalfWidth = 32;

  ToneRenderer(TonePlayer& player, int sampleRate);

  // Fills `frames` mono samples; `volume` scales the full-level square wave
  // (0 keeps the timing and gives silence).
  void render(float* out, int frames, float volume);

  int sampleRate() const { return sampleRate_; }
  // Samples between a beat and the sound it starts.
  int latencyFrames() const { return kStepHalfWidth; }
  // Length of the speaker's on and off ramps.
  int rampFrames() const { return static_cast<int>(ramp_.size()) - 1; }

 private:
  static constexpr int kRingSize = 128;  // a power of two above 2 * kStepHalfWidth
  static constexpr int kStepOversampling = 64;

  // Runs the wave on from sample position - 1 to position, laying its edges.
  void advanceWave();
  // Adds a step of `height` at `fraction` (0 < fraction <= 1) of the way from
  // sample position - 1 to position.
  void addEdge(double fraction, double height);
  // Follows the speaker: a new setting, on or off, at the current position.
  void setSpeaker(int divisor);

  TonePlayer& player_;
  int sampleRate_;
  // Time to the next beat in 1/1193180 samples; a beat takes effect at the
  // first sample at or after it.
  std::int64_t toNextBeat_;
  std::int64_t beatSpacing_;
  std::vector<float> step_;  // the band-limited step, 0 to 1 over 2 * kStepHalfWidth samples
  std::vector<float> ramp_;  // speaker gain for ramp positions 0 to rampFrames()
  std::array<double, kRingSize> wave_{};
  std::array<float, kRingSize> gain_{};
  std::int64_t position_ = 0;  // the next sample position to make

  // The wave, in exact whole numbers: the phase grows by 2 * 1193182 per
  // sample and a half period is divisor * sampleRate.
  int waveDivisor_ = 0;  // 0 = the wave is stopped
  std::int64_t halfPeriod_ = 0;
  std::int64_t phase_ = 0;
  double level_ = 1;
  bool speakerOn_ = false;
  int rampPosition_ = 0;
};

}  // namespace racetime
