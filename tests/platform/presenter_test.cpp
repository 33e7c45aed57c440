#include "platform/presenter.h"

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>
#include <vector>

#include "platform/event_wait.h"

namespace racetime {
namespace {

constexpr Nanos kMilli = kNanosPerMilli;
constexpr Nanos kFrame = 16 * kMilli;

// Holds copies, so a screen that the test changes afterwards cannot alter what was noted.
struct Shown {
  Screen screen;
  ChangedRows rows;
};

struct NotingDisplay : Display {
  void show(const Screen& screen, const ChangedRows& rows) override { shown.push_back({screen, rows}); }
  std::vector<Shown> shown;
};

struct Added {
  Screen screen;
  Nanos moment;
};

// A recording that keeps what it is given, and fails its add number
// `failAt` (0: never).
struct NotingRecording : PictureRecording {
  // The vector belongs to the test and must outlive the recording. The presenter owns the
  // recording and drops it on failure, so the pictures could not be read from the recording
  // itself.
  explicit NotingRecording(std::vector<Added>& into, int failingAdd = 0) : added(into), failAt(failingAdd) {}
  const std::filesystem::path& path() const override { return name; }
  bool add(const Screen& screen, Nanos moment) override {
    // Adds count from 1, which is why a failAt of 0 never matches. A failing add stores nothing.
    if (++adds == failAt) return false;
    added.push_back({screen, moment});
    return true;
  }
  // Ending succeeds by itself, so a false result from endRecording can only stem from an add that
  // failed earlier.
  bool end(Nanos) override { return true; }
  std::vector<Added>& added;
  int failAt;
  int adds = 0;
  std::filesystem::path name = "noted.gif";
};

// Two screens made for the same row differ in that row alone, or not at all if the colour is the
// same too.
Screen screenWithRow(int y, int colour) {
  Screen screen;
  for (int x = 0; x < kScreenWidth; ++x) screen.set(x, y, colour);
  return screen;
}

// Even a blank screen counts as a change here, since there is no earlier picture to compare it
// with. kNoDeadline means that nothing is held back.
TEST(Presenter, TheFirstPictureIsShownAtOnceWithEveryRow) {
  NotingDisplay display;
  Presenter presenter(&display, kFrame);
  EXPECT_EQ(presenter.presentWithin(Screen{}, 0, 0), kNoDeadline);
  ASSERT_EQ(display.shown.size(), 1u);
  EXPECT_TRUE(display.shown[0].rows.all());
}

TEST(Presenter, OnlyTheRowsThatChangedAreNamed) {
  NotingDisplay display;
  Presenter presenter(&display, kFrame);
  presenter.presentWithin(Screen{}, 0, 0);
  Screen screen = screenWithRow(7, 3);
  // One pixel is enough to name its row, and this one is in the last column of the last row.
  screen.set(639, 199, 1);
  presenter.presentWithin(screen, kFrame, kFrame);
  ASSERT_EQ(display.shown.size(), 2u);
  ChangedRows expected;
  expected.set(7).set(199);
  EXPECT_EQ(display.shown[1].rows, expected);
  EXPECT_EQ(presenter.shown().pixels, screen.pixels);
}

TEST(Presenter, AnUnchangedScreenIsNotShownAgain) {
  NotingDisplay display;
  Presenter presenter(&display, kFrame);
  presenter.presentWithin(Screen{}, 0, 0);
  // Ten frames have passed, so it is the equal picture that stops the show and not the frame
  // limit.
  EXPECT_EQ(presenter.presentWithin(Screen{}, 10 * kFrame, 10 * kFrame), kNoDeadline);
  EXPECT_EQ(display.shown.size(), 1u);
}

// The frame runs from the last picture at 100 ms, so its end stays at 116 ms however often the
// change is offered. One nanosecond before that it is still held; at 116 ms exactly it goes out.
TEST(Presenter, AChangeWithinADisplayFrameWaitsForTheFramesEnd) {
  NotingDisplay display;
  Presenter presenter(&display, kFrame);
  presenter.presentWithin(Screen{}, 100 * kMilli, 100 * kMilli);
  const Screen changed = screenWithRow(0, 2);
  EXPECT_EQ(presenter.presentWithin(changed, 105 * kMilli, 105 * kMilli), 100 * kMilli + kFrame);
  EXPECT_EQ(presenter.presentWithin(changed, 100 * kMilli + kFrame - 1, 100 * kMilli + kFrame - 1),
            100 * kMilli + kFrame);
  EXPECT_EQ(display.shown.size(), 1u);
  EXPECT_EQ(presenter.presentWithin(changed, 100 * kMilli + kFrame, 100 * kMilli + kFrame), kNoDeadline);
  EXPECT_EQ(display.shown.size(), 2u);
}

// Nothing was in view when the recording started, so its single picture comes from the first
// present. The loss concerns the display alone: the recording already has that picture.
TEST(Presenter, ALostPictureIsShownWholeAgainButNotRecordedAgain) {
  NotingDisplay display;
  std::vector<Added> added;
  Presenter presenter(&display, kFrame);
  presenter.startRecording(std::make_unique<NotingRecording>(added), 0);
  presenter.presentWithin(screenWithRow(3, 4), 0, 0);
  presenter.pictureLost();
  presenter.presentWithin(screenWithRow(3, 4), kFrame, kFrame);
  ASSERT_EQ(display.shown.size(), 2u);
  EXPECT_TRUE(display.shown[1].rows.all());
  EXPECT_EQ(added.size(), 1u);
}

// Here the clock leaps from the start of a wait to its end, so the presenter must find the moment
// in between. The frame begun at 0 ends at 16 ms: outside the wait from 1 to 5, inside the one
// from 5 to 55. The picture is stamped 16 ms, neither 5 nor 55.
TEST(Presenter, OnAJumpingClockAHeldBackPresentComesLaterInTheWait) {
  std::vector<Added> added;
  Presenter presenter(nullptr, kFrame);
  presenter.startRecording(std::make_unique<NotingRecording>(added), 0);
  presenter.presentWithin(screenWithRow(1, 1), 0, 100 * kMilli);
  // A wait of 5 ms right after: too short for the next frame.
  presenter.presentWithin(screenWithRow(1, 2), 1 * kMilli, 5 * kMilli);
  // A longer one: the picture at the frame's end, within the wait.
  presenter.presentWithin(screenWithRow(1, 2), 5 * kMilli, 55 * kMilli);
  ASSERT_EQ(added.size(), 2u);
  EXPECT_EQ(added[0].moment, 0);
  EXPECT_EQ(added[1].moment, kFrame);
  EXPECT_EQ(added[1].screen.pixels, screenWithRow(1, 2).pixels);
}

TEST(Presenter, WithNothingToShowOrRecordNothingCountsAsPresented) {
  Presenter presenter(nullptr, kFrame);
  EXPECT_EQ(presenter.presentWithin(screenWithRow(1, 1), 0, 0), kNoDeadline);
  // Nothing was presented, so a recording started now has no picture to begin with.
  std::vector<Added> added;
  presenter.startRecording(std::make_unique<NotingRecording>(added), 0);
  EXPECT_TRUE(added.empty());
}

TEST(Presenter, ARecordingBeginsWithThePictureInViewAndEndsWhenItsWriteFails) {
  NotingDisplay display;
  std::vector<Added> added;
  Presenter presenter(&display, kFrame);
  presenter.presentWithin(screenWithRow(9, 9), 0, 0);
  // This start makes add 1 with the picture in view, the present at 50 ms makes add 2, and the one
  // at 100 ms makes add 3, which fails. Starting does not begin a new frame: 50 ms is only 10 ms
  // later, but well past the picture shown at 0.
  presenter.startRecording(std::make_unique<NotingRecording>(added, 3), 40 * kMilli);
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0].moment, 40 * kMilli);
  EXPECT_EQ(added[0].screen.pixels, screenWithRow(9, 9).pixels);
  presenter.presentWithin(screenWithRow(9, 10), 50 * kMilli, 50 * kMilli);
  EXPECT_EQ(added.size(), 2u);
  presenter.presentWithin(screenWithRow(9, 11), 100 * kMilli, 100 * kMilli);
  EXPECT_EQ(presenter.recording(), nullptr) << "the third add failed";
  presenter.presentWithin(screenWithRow(9, 12), 150 * kMilli, 150 * kMilli);
  EXPECT_EQ(added.size(), 2u);
  EXPECT_EQ(display.shown.size(), 4u) << "the window goes on";
  // The failure is remembered after the recording is gone, so that endRecording can still report
  // it. Only the next start clears it.
  EXPECT_TRUE(presenter.recordingFailed());
  EXPECT_FALSE(presenter.endRecording(200 * kMilli));
  presenter.startRecording(std::make_unique<NotingRecording>(added), 250 * kMilli);
  EXPECT_FALSE(presenter.recordingFailed()) << "a new recording, not failed yet";
  EXPECT_TRUE(presenter.endRecording(300 * kMilli));
  EXPECT_FALSE(presenter.recordingFailed());
}

// Of the keys A to T the first fifteen stay, so O is the last: a full queue turns away the new key
// and keeps the old ones.
TEST(Presenter, KeysTypedBeyondTheTypeAheadQueuesRoomAreDropped) {
  Presenter presenter(nullptr, kFrame);
  for (int i = 0; i < 20; ++i) presenter.type(characterKey(static_cast<char>('A' + i)));
  const KeyQueue& keys = presenter.typeAhead();
  ASSERT_EQ(keys.keys.size(), KeyQueue::kCapacity);
  EXPECT_EQ(keys.keys.front(), "A");
  EXPECT_EQ(keys.keys.back(), "O");
}

// An event loop on a clock that moves only while it waits; keys arrive at
// the moments given.
struct ScriptedLoop : EventLoop {
  // The keys must be given in order of time, because only the front one is ever looked at.
  ScriptedLoop(Presenter& typedTo, std::deque<std::pair<Nanos, std::string>> keysToType)
      : presenter(typedTo), keys(std::move(keysToType)) {}
  Nanos now() override { return clock; }
  void takeEvents() override {
    while (!keys.empty() && keys.front().first <= clock) {
      presenter.type(keys.front().second);
      keys.pop_front();
    }
  }
  // Starts from -1, so a run to moment 0 can be told from no run at all.
  void runTonesTo(Nanos moment) override { tonesAt = moment; }
  void waitForEvent(int timeoutMillis) override {
    ++waits;
    const Nanos until = timeoutMillis < 0 ? kNoDeadline : clock + timeoutMillis * kMilli;
    // A key due by the end of the timeout cuts the wait short: the clock stops at the key's moment
    // and the key is typed before the wait returns.
    if (!keys.empty() && keys.front().first <= until) {
      clock = keys.front().first;
      takeEvents();
      return;
    }
    // With no key left such a wait would never end, so it fails the test at once and does not move
    // the clock to kNoDeadline.
    if (until == kNoDeadline) throw std::runtime_error("a wait for ever");
    clock = until;
  }
  Presenter& presenter;
  std::deque<std::pair<Nanos, std::string>> keys;
  Nanos clock = 0;
  Nanos tonesAt = -1;
  int waits = 0;
};

TEST(PresenterWaits, AWaitForAKeyShowsTheScreenAndBlocksUntilTheKey) {
  NotingDisplay display;
  Presenter presenter(&display, kFrame);
  ScriptedLoop loop(presenter, {{500 * kMilli, "S"}});
  presenter.waitForInput(screenWithRow(5, 5), loop);
  EXPECT_EQ(loop.clock, 500 * kMilli);
  // More than one wait would mean that the presenter wakes up without cause while nothing is held
  // back.
  EXPECT_EQ(loop.waits, 1) << "one wait without a deadline, ended by the key";
  ASSERT_EQ(display.shown.size(), 1u);
  EXPECT_EQ(loop.tonesAt, 500 * kMilli);
  const KeyQueue& keys = presenter.typeAhead();
  ASSERT_EQ(keys.keys.size(), 1u);
  EXPECT_EQ(keys.keys.front(), "S");
}

// The first screen goes out at 0, so the second, offered at 2 ms, is held until 16 ms. That lies
// inside the wait to 50 ms, so the picture must be out when the wait returns, and the clock must
// still end at 50 exactly.
TEST(PresenterWaits, ATimedWaitPresentsAChangeHeldBackByTheFrameBeforeItEnds) {
  NotingDisplay display;
  Presenter presenter(&display, kFrame);
  ScriptedLoop loop(presenter, {});
  presenter.sleepUntil(screenWithRow(0, 1), 2 * kMilli, loop);
  EXPECT_EQ(loop.clock, 2 * kMilli);
  presenter.sleepUntil(screenWithRow(0, 2), 50 * kMilli, loop);
  EXPECT_EQ(loop.clock, 50 * kMilli);
  EXPECT_EQ(loop.tonesAt, 50 * kMilli);
  EXPECT_EQ(display.shown.size(), 2u);
  EXPECT_EQ(display.shown[1].screen.pixels, screenWithRow(0, 2).pixels);
}

TEST(PresenterWaits, HoldingTheErrorReportDropsTheKeysBeforeItAndTheKeyThatEndsIt) {
  NotingDisplay display;
  Presenter presenter(&display, kFrame);
  // Typed before the report is up, X must not end the hold: the clock at 300 ms shows that it was
  // Y that did. Y is used up as well, so no later read takes it for input.
  presenter.type("X");
  ScriptedLoop loop(presenter, {{300 * kMilli, "Y"}});
  presenter.holdErrorReport(screenWithRow(24, 4), loop);
  EXPECT_EQ(loop.clock, 300 * kMilli);
  EXPECT_EQ(display.shown.size(), 1u);
  const KeyQueue& keys = presenter.typeAhead();
  EXPECT_TRUE(keys.empty());
}

}  // namespace
}  // namespace racetime
