#include "platform/web/race_recording.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gif_writer.h"
#include "support/gif_decode.h"
#include "support/noise_screen.h"
#include "support/test_folder.h"

namespace racetime {
namespace {

constexpr Nanos kMilli = kNanosPerMilli;
constexpr Nanos kFrame = kNanosPerSecond / 60;
constexpr std::string_view kMenuPrompt = "[S]elect car [M]ore cars";

Screen screenWithBox(int left, int top, int right, int bottom, int colour) {
  Screen screen;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) screen.set(x, y, colour);
  return screen;
}

// The screen a recording's picture shows, each screen pixel its GIF pixels
// (2 x 5) all of one colour.
Screen screenOfCanvas(const DecodedGif& gif, const std::vector<std::uint8_t>& canvas) {
  const GifPixelSize pixel = gifPixelSize(kRaceRecordingScale);
  Screen screen;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const std::uint8_t colour = canvas[static_cast<std::size_t>(y * pixel.rows) * gif.width + x * pixel.columns];
      for (int r = 0; r < pixel.rows; ++r)
        for (int c = 0; c < pixel.columns; ++c)
          EXPECT_EQ(canvas[static_cast<std::size_t>(y * pixel.rows + r) * gif.width + x * pixel.columns + c], colour)
              << x << ", " << y;
      screen.set(x, y, colour);
    }
  }
  return screen;
}

DecodedGif decoded(const std::string& bytes) {
  TestFolder folder;
  writeFileBytes(folder.path / "race.gif", bytes);
  DecodedGif gif;
  std::string error;
  EXPECT_TRUE(decodeGif(folder.path / "race.gif", gif, error)) << error;
  return gif;
}

// A race as the page goes through it: the set-up screen shown at its key
// wait, the start key, the race's pictures, the continue prompt.
struct Race {
  Screen setUp = screenWithBox(0, 0, 639, 49, 1);
  std::vector<Screen> passes = {screenWithBox(0, 150, 99, 159, 13), screenWithBox(0, 150, 199, 159, 13)};
  Screen finish = screenWithBox(0, 100, 639, 109, 14);
  Nanos startKey = 3 * kNanosPerSecond;
  Nanos continueWait = 6 * kNanosPerSecond;
};

TEST(RaceRecorder, RecordsFromTheStartKeyToTheContinuePromptThenHoldsTheFinish) {
  const Race race;
  Presenter presenter(nullptr, kFrame);
  RaceRecorder recorder;
  const Nanos setUpWait = kNanosPerSecond;
  EXPECT_EQ(recorder.keyWaitStarts(kStartRacePrompt, race.setUp, setUpWait, presenter), RaceRecorder::Outcome::none);
  presenter.presentWithin(race.setUp, setUpWait, setUpWait);
  EXPECT_EQ(recorder.keyWaitEnded(kStartRacePrompt, race.setUp, race.startKey, presenter),
            RaceRecorder::Outcome::started);
  ASSERT_NE(presenter.recording(), nullptr);
  Nanos moment = race.startKey + 1100 * kMilli;
  for (const Screen& pass : race.passes) {
    presenter.presentWithin(pass, moment, moment);
    moment += 500 * kMilli;
  }
  // The finish is not presented yet (a key typed ahead answers the wait at
  // once): the recording ends with it all the same.
  EXPECT_EQ(recorder.keyWaitStarts(kContinuePrompt, race.finish, race.continueWait, presenter),
            RaceRecorder::Outcome::recorded);
  EXPECT_EQ(presenter.recording(), nullptr);

  const DecodedGif gif = decoded(recorder.gif());
  EXPECT_EQ(gif.width, 1280);
  EXPECT_EQ(gif.height, 1000);
  ASSERT_EQ(gif.colours.size(), 16u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(gif.colours[i].g, kPalette[i].g) << i;
  ASSERT_EQ(gif.frames.size(), 4u);
  EXPECT_EQ(screenOfCanvas(gif, gif.frames.front().canvas).pixels, race.setUp.pixels);
  EXPECT_EQ(screenOfCanvas(gif, gif.frames.back().canvas).pixels, race.finish.pixels);
  // The set-up screen until the first pass, each pass as long as it was
  // shown, the finish for kFinishHeld.
  EXPECT_EQ(gif.frames[0].delay, 110);
  EXPECT_EQ(gif.frames[1].delay, 50);
  EXPECT_EQ(gif.frames[2].delay, 140);
  EXPECT_EQ(gif.frames[3].delay, kFinishHeld / (10 * kMilli));

  // The next race's start lets this race's GIF go.
  EXPECT_EQ(recorder.keyWaitEnded(kStartRacePrompt, race.setUp, 20 * kNanosPerSecond, presenter),
            RaceRecorder::Outcome::started);
  EXPECT_TRUE(recorder.gif().empty());
}

TEST(RaceRecorder, BeginsWithTheSetUpScreenTheKeyAnsweredThoughAnotherWasShownLast) {
  const Race race;
  Presenter presenter(nullptr, kFrame);
  RaceRecorder recorder;
  presenter.presentWithin(race.passes[0], 0, 0);
  recorder.keyWaitEnded(kStartRacePrompt, race.setUp, race.startKey, presenter);
  recorder.keyWaitStarts(kContinuePrompt, race.finish, race.continueWait, presenter);
  const DecodedGif gif = decoded(recorder.gif());
  ASSERT_EQ(gif.frames.size(), 2u);
  EXPECT_EQ(screenOfCanvas(gif, gif.frames.front().canvas).pixels, race.setUp.pixels);
}

TEST(RaceRecorder, OtherWaitsForAKeyLeaveItAlone) {
  const Race race;
  Presenter presenter(nullptr, kFrame);
  RaceRecorder recorder;
  for (const std::string_view prompt : {kMenuPrompt, kContinuePrompt, std::string_view{}}) {
    EXPECT_EQ(recorder.keyWaitStarts(prompt, race.setUp, 0, presenter), RaceRecorder::Outcome::none) << prompt;
    EXPECT_EQ(recorder.keyWaitEnded(prompt, race.setUp, 0, presenter), RaceRecorder::Outcome::none) << prompt;
  }
  EXPECT_EQ(presenter.recording(), nullptr);
  recorder.keyWaitEnded(kStartRacePrompt, race.setUp, race.startKey, presenter);
  // The help or the menu before the continue prompt (none comes between
  // them): the recording goes on.
  EXPECT_EQ(recorder.keyWaitStarts(kMenuPrompt, race.setUp, race.startKey, presenter), RaceRecorder::Outcome::none);
  EXPECT_NE(presenter.recording(), nullptr);
}

TEST(RaceRecorder, ARacePastTheLimitIsLostAtTheContinuePrompt) {
  const Race race;
  Presenter presenter(nullptr, kFrame);
  RaceRecorder recorder(30000);
  recorder.keyWaitEnded(kStartRacePrompt, race.setUp, race.startKey, presenter);
  std::uint32_t noise = 1;
  for (int pass = 1; pass <= 20; ++pass) {
    const Nanos moment = race.startKey + pass * 100 * kMilli;
    presenter.presentWithin(noiseScreen(noise), moment, moment);
  }
  EXPECT_EQ(presenter.recording(), nullptr);  // let go of as it failed
  EXPECT_EQ(recorder.keyWaitStarts(kContinuePrompt, race.finish, race.continueWait, presenter),
            RaceRecorder::Outcome::lost);
  EXPECT_EQ(recorder.lostReason(),
            "the recording stopped: race.gif: longer than the 30000 bytes a recording is kept in");
  EXPECT_TRUE(recorder.gif().empty());
  // The next race records again.
  EXPECT_EQ(recorder.keyWaitEnded(kStartRacePrompt, race.setUp, 60 * kNanosPerSecond, presenter),
            RaceRecorder::Outcome::started);
  EXPECT_EQ(recorder.lostReason(), "");
}

}  // namespace
}  // namespace racetime
