// The window's sound through SDL: a console over the real SDL platform with
// SDL's dummy video driver and its disk audio driver, which writes every
// sample the callback makes into a file.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/main_flow.h"
#include "console/console.h"
#include "console/platform.h"
#include "console/sound/sound.h"
#include "console/sound/tone_synth.h"
#include "console/time/waits.h"
#include "console/tones.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_platform.h"
#include "support/captured_errors.h"
#include "support/folder_events.h"
#include "support/test_folder.h"

namespace racetime {
namespace {

constexpr double kSampleRate = kAudioSampleRate;
// One clock tick, 32 units of 2048 / 1193180 s, in samples.
constexpr double kTickSamples = 65536.0 / 1193180 * kSampleRate;

struct SdlDrivers {
  SdlDrivers(const char* audio, const std::filesystem::path& file) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", audio, 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  }
  ~SdlDrivers() {
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
  }
};

// Plays the sound switch's three rising tones and ends the program in order;
// with `before`, after what it does.
void playRisingTones(bool mute = false, const std::function<void(Console&)>& before = {}) {
  std::string error;
  std::unique_ptr<Platform> platform = makeSdlPlatform(SdlOptions{false, 640, 480, mute, {}}, error);
  ASSERT_TRUE(platform) << error;
  {
    Console console(*platform);
    if (before) before(console);
    playTone(console, 800, 1);
    playTone(console, 900, 1);
    playTone(console, 1000, 1);
    endProgram(console);
    EXPECT_TRUE(console.sound.player.idle());
    platform->finish(console.screen);
  }
}

std::vector<float> readSamples(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<float> samples;
  float sample;
  while (in.read(reinterpret_cast<char*>(&sample), sizeof sample)) samples.push_back(sample);
  return samples;
}

std::filesystem::path tempFile(const char* name) {
  return std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(getpid()) + ".raw");
}

// A sample the speaker sounds in.
constexpr float kAudible = 0.01f;

// The samples hold the three rising tones, back to back, at their
// frequencies, from their start to their end.
void expectRisingTones(const std::vector<float>& samples) {
  ASSERT_FALSE(samples.empty());

  // Where the speaker sounds, and the zero crossings of the wave in between.
  std::size_t onset = 0, offset = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (std::fabs(samples[i]) > kAudible) {
      if (onset == 0) onset = i;
      offset = i;
    }
  }
  ASSERT_GT(offset, onset);
  std::vector<double> crossings;
  for (std::size_t i = onset; i < offset; ++i)
    if ((samples[i] < 0) != (samples[i + 1] < 0)) crossings.push_back(i + samples[i] / (samples[i] - samples[i + 1]));

  // Each tone's half period, in samples, from the speaker's setting.
  const double halfPeriods[3] = {kSampleRate * (1193182 / 800) / 1193182 / 2,
                                 kSampleRate * (1193182 / 900) / 1193182 / 2,
                                 kSampleRate * (1193182 / 1000) / 1193182 / 2};
  // Sorts each half period to the tone it belongs to; notes where each begins.
  int tone = 0;
  double firstCrossing[3] = {0, 0, 0};
  double lastCrossing[3] = {0, 0, 0};
  int halfWaves[3] = {0, 0, 0};
  for (std::size_t i = 1; i < crossings.size(); ++i) {
    const double length = crossings[i] - crossings[i - 1];
    while (tone < 2 && std::fabs(length - halfPeriods[tone + 1]) < std::fabs(length - halfPeriods[tone])) ++tone;
    if (halfWaves[tone] == 0) firstCrossing[tone] = crossings[i - 1];
    lastCrossing[tone] = crossings[i];
    ++halfWaves[tone];
  }
  for (int k = 0; k < 3; ++k) {
    ASSERT_GT(halfWaves[k], 10) << "tone " << k;
    const double measured = (lastCrossing[k] - firstCrossing[k]) / halfWaves[k];
    EXPECT_NEAR(measured, halfPeriods[k], halfPeriods[k] * 0.002) << "tone " << k;
  }
  // One tick each, with no gap: each change of pitch lies a whole number of
  // ticks after the speaker went on, within the half wave that shows it, and
  // the sound lasts three ticks and the speaker's fade at its end.
  EXPECT_NEAR(firstCrossing[1] - onset, kTickSamples, halfPeriods[1]);
  EXPECT_NEAR(firstCrossing[2] - onset, 2 * kTickSamples, halfPeriods[2]);
  TonePlayer player;
  const int fade = ToneRenderer(player, static_cast<int>(kSampleRate)).rampFrames();
  EXPECT_NEAR(static_cast<double>(offset - onset), 3 * kTickSamples + fade, 30);
}

TEST(SdlAudio, DiskDriverGetsTheRisingTonesBackToBackAtTheirFrequencies) {
  const std::filesystem::path file = tempFile("racetime-disk-audio");
  {
    SdlDrivers drivers("disk", file);
    playRisingTones();
  }
  const std::vector<float> samples = readSamples(file);
  std::filesystem::remove(file);
  expectRisingTones(samples);
}

// Lets the program wait (and so handle the audio device's word that it has
// fallen quiet) until the disk driver has closed its file `name`: the device
// was closed. False when 20 seconds of waits have not seen it.
bool waitUntilClosed(Console& console, FolderEvents& events, const std::string& name) {
  for (int waited = 0; waited < 20000; waited += 20) {
    pause(console, 20);
    while (const std::optional<FolderEvent> event = events.take())
      if (event->name == name) return true;
  }
  return false;
}

TEST(SdlAudio, SilenceClosesTheDeviceAndTheNextTonesOpenItAgainAndSoundWhole) {
  const TestFolder folder;
  const std::filesystem::path file = folder.path / "audio.raw";
  FolderEvents closes(folder.path, IN_CLOSE_WRITE);
  {
    SdlDrivers drivers("disk", file);
    playRisingTones(false, [&](Console& console) {
      playTone(console, 500, 1);
      EXPECT_TRUE(waitUntilClosed(console, closes, file.filename())) << "the silence after a tone closes the device";
    });
  }
  // The disk driver starts its file afresh at each opening of the device: the
  // file holds the second opening alone, which sounds from the first tone's
  // start (within the unit it begins at and the speaker's rise).
  const std::vector<float> samples = readSamples(file);
  const auto firstSound =
      std::find_if(samples.begin(), samples.end(), [](float sample) { return std::fabs(sample) > kAudible; });
  ASSERT_NE(firstSound, samples.end());
  TonePlayer player;
  const int rise = ToneRenderer(player, static_cast<int>(kSampleRate)).rampFrames();
  EXPECT_LE(firstSound - samples.begin(), kTickSamples / kUnitsPerTick + rise);
  expectRisingTones(samples);
}

TEST(SdlAudio, MuteWritesSilenceForAsLong) {
  const std::filesystem::path file = tempFile("racetime-muted-audio");
  {
    SdlDrivers drivers("disk", file);
    playRisingTones(true);
  }
  const std::vector<float> samples = readSamples(file);
  std::filesystem::remove(file);
  // The end of the program waited for the tones, silent, before it closed.
  EXPECT_GT(static_cast<double>(samples.size()), 3 * kTickSamples);
  for (float sample : samples) ASSERT_EQ(sample, 0.0f);
}

TEST(SdlAudio, DummyDriverRunsTheTonesOnTheProgramsClock) {
  // Without the player on its own clock the end of the program would wait for
  // the tones for ever.
  const std::filesystem::path file = tempFile("racetime-dummy-audio");
  SdlDrivers drivers("dummy", file);
  playRisingTones();
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(SdlAudio, NoDeviceIsSaidOnceAndNotAtAllWhenMuted) {
  const std::filesystem::path file = tempFile("racetime-dummy-audio");
  SdlDrivers drivers("dummy", file);
  for (const bool mute : {false, true}) {
    CapturedErrors errors;
    playRisingTones(mute);
    const std::string said = errors.text.str();
    if (mute) {
      EXPECT_EQ(said, "") << "muted";
    } else {
      EXPECT_EQ(said, "racetime: SDL's dummy audio driver; the tones keep their timing but are not heard\n");
    }
  }
}

}  // namespace
}  // namespace racetime
