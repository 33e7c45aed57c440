#include "platform/web/web_platform.h"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/platform.h"
#include "console/sound/sound.h"
#include "console/text/screen_text.h"
#include "console/time/waits.h"
#include "platform/local_time.h"
#include "platform/pc_keys.h"
#include "platform/picture_geometry.h"
#include "platform/presenter.h"
#include "platform/tone_device.h"
#include "platform/web/changed_rows.h"
#include "platform/web/race_recording.h"
#include "platform/web/web_keys.h"
#include "platform/web/web_text_mirror.h"

// The page's side, in page_*.js.
extern "C" {
void racetime_page_open(void* platform, int carRecordLength);
void racetime_page_show(const std::uint8_t* rgba, int firstRow, int rows);
void racetime_page_layout(int canvasWidth, int canvasHeight, double left, double top, double width, double height);
void racetime_page_wait(int timeoutMillis);
void racetime_page_idle();
void racetime_page_wake();
void racetime_page_mirror(const char* text, const char* prompt);
void racetime_page_race_started();
void racetime_page_race_recorded(const char* gif, int length);
void racetime_page_race_lost(const char* reason);
void racetime_page_ended(int afterError);
void racetime_page_close();
int racetime_storage_open(const char* folder, const char* carFileName);
void racetime_storage_save();
void racetime_audio_open(void* platform);
int racetime_audio_resume();
void racetime_audio_close();
}

namespace racetime {

namespace {

// Where the page's files are kept (the current folder of the program).
constexpr const char* kStorageFolder = "/racetime";
// Browsers keep canvases up to about 16384 pixels a side; far above any
// picture's need.
constexpr PixelSize kLargestCanvas{8192, 8192};

// The platform, and the event loop and display of its presenter.
class WebPlatform final : public Platform, EventLoop, Display {
 public:
  explicit WebPlatform(const WebOptions& options);
  ~WebPlatform() override;

  Nanos now() override;
  Nanos timeOfDay() override { return (timeOfDayAtStart_ + now()) % kNanosPerDay; }
  KeyQueue& typeAhead() override { return presenter_.typeAhead(); }
  // The page's keys come in as they are typed, between the program's steps.
  void pumpInput() override {}
  void waitForInput(const Screen& screen) override;
  void sleepUntil(const Screen& screen, Nanos deadline) override;
  void attachSound(Sound& sound) override;
  void filesChanged() override { racetime_storage_save(); }
  void holdErrorReport(const Screen& screen) override;
  void finish(const Screen& screen) override;

  // From the page: a key-down on the canvas; true when the browser's own use
  // of the key is to be prevented.
  bool keyDown(const EmscriptenKeyboardEvent& event);
  // From the page's keypad: a key named as KeyboardEvent.key names it, typed
  // as a key-down without modifier keys is.
  void keypadKey(std::string_view key) { type({key}); }
  // From the page: the picture's frame is `width` x `height` CSS pixels of
  // `pixelRatio` device pixels each.
  void frameResized(double width, double height, double pixelRatio);
  // From the page's audio: see ToneDevice.
  const float* renderAudio(int frames, int sampleRate) { return audio_->render(frames, sampleRate, clock()); }
  void audioStopped() { audio_->stopped(clock()); }

 private:
  // The presenter's event loop: the page's events come in while the program
  // yields to the browser.
  void takeEvents() override {}
  void runTonesTo(Nanos moment) override;
  // Yields to the browser until a key arrives or the time is up.
  void waitForEvent(int timeoutMillis) override;
  // The presenter's display: the canvas, of which only the band of rows
  // that changed is drawn again.
  void show(const Screen& screen, const ChangedRows& changed) override;
  // Gives the page the screen's text and its prompt line, when they changed.
  void mirror(const Screen& screen);
  // Tells the page what a wait for a key did to the race's recording.
  void tellRecording(RaceRecorder::Outcome outcome);
  // The keys of a key-down, typed; wakes the program when there are any.
  void type(const BrowserKeyDown& down);
  // The program's clock, without running the tone player on.
  Nanos clock() const { return static_cast<Nanos>((emscripten_get_now() - startMillis_) * 1e6); }

  double startMillis_ = emscripten_get_now();
  Nanos timeOfDayAtStart_ = localTimeOfDay(std::chrono::system_clock::now());
  std::unique_ptr<ToneDevice> audio_;
  // Presents at most once per display frame.
  Presenter presenter_{this, kNanosPerDisplayFrame};
  std::vector<Key> keyDownKeys_;
  std::string mirrored_;
  std::string prompt_;
  RaceRecorder raceRecorder_;
  bool errorReported_ = false;
  bool waitingForKey_ = false;
  std::array<std::uint32_t, kScreenWidth * kScreenHeight> rgba_{};
  std::array<std::uint32_t, 16> paletteRgba_{};
};

EM_BOOL onKeyDown(int, const EmscriptenKeyboardEvent* event, void* platform) {
  return static_cast<WebPlatform*>(platform)->keyDown(*event);
}

WebPlatform::WebPlatform(const WebOptions& options) {
  // Without storage (a browser that refuses it to the page) the files live
  // in memory for this visit; the page says so.
  racetime_storage_open(kStorageFolder, options.carFileName.c_str());
  if (::chdir(kStorageFolder) != 0) ::chdir("/");
  for (int i = 0; i < 16; ++i)  // canvas bytes R, G, B, A in memory order
    paletteRgba_[i] =
        0xFF000000u | std::uint32_t{kPalette[i].b} << 16 | std::uint32_t{kPalette[i].g} << 8 | kPalette[i].r;
  emscripten_set_keydown_callback("#screen", this, false, onKeyDown);
  racetime_page_open(this, options.carRecordLength);
}

WebPlatform::~WebPlatform() {
  emscripten_set_keydown_callback("#screen", nullptr, false, nullptr);
  racetime_page_close();
  if (audio_) racetime_audio_close();
}

Nanos WebPlatform::now() {
  const Nanos elapsed = clock();
  runTonesTo(elapsed);
  return elapsed;
}

void WebPlatform::runTonesTo(Nanos moment) {
  if (audio_) audio_->follow(moment);
}

void WebPlatform::attachSound(Sound& sound) {
  audio_ = std::make_unique<ToneDevice>(sound.player, [] { return racetime_audio_resume() != 0; });
  racetime_audio_open(this);
}

void WebPlatform::waitForInput(const Screen& screen) {
  mirror(screen);
  tellRecording(raceRecorder_.keyWaitStarts(prompt_, screen, now(), presenter_));
  waitingForKey_ = true;
  presenter_.waitForInput(screen, *this);
  waitingForKey_ = false;
  tellRecording(raceRecorder_.keyWaitEnded(prompt_, screen, now(), presenter_));
}

void WebPlatform::tellRecording(RaceRecorder::Outcome outcome) {
  switch (outcome) {
    case RaceRecorder::Outcome::none: break;
    case RaceRecorder::Outcome::started: racetime_page_race_started(); break;
    case RaceRecorder::Outcome::recorded:
      // The page keeps a copy: the program's own is let go at once.
      racetime_page_race_recorded(raceRecorder_.gif().data(), static_cast<int>(raceRecorder_.gif().size()));
      raceRecorder_.drop();
      break;
    case RaceRecorder::Outcome::lost: racetime_page_race_lost(raceRecorder_.lostReason().c_str()); break;
  }
}

void WebPlatform::holdErrorReport(const Screen& screen) {
  errorReported_ = true;
  presenter_.holdErrorReport(screen, *this);
}

void WebPlatform::waitForEvent(int timeoutMillis) {
  // Where another tab has asked for the program, it goes there at a wait
  // for a key with the screen shown (no present due), with everything
  // saved, and this call does not return.
  if (waitingForKey_ && timeoutMillis < 0) racetime_page_idle();
  racetime_page_wait(timeoutMillis);
}

void WebPlatform::sleepUntil(const Screen& screen, Nanos deadline) { presenter_.sleepUntil(screen, deadline, *this); }

void WebPlatform::finish(const Screen& screen) {
  // The last picture stays on the page, whatever the pace of presents.
  ChangedRows all;
  show(screen, all.set());
  if (audio_) racetime_audio_close();
  audio_.reset();
  racetime_page_ended(errorReported_ ? 1 : 0);
}

bool WebPlatform::keyDown(const EmscriptenKeyboardEvent& event) {
  const BrowserKeyDown down{event.key, event.ctrlKey != 0, event.altKey != 0, event.metaKey != 0};
  type(down);
  return !browserKeepsKey(down);
}

void WebPlatform::type(const BrowserKeyDown& down) {
  keyDownKeys_.clear();
  keysFromKeyDown(down, keyDownKeys_);
  for (Key& key : keyDownKeys_) presenter_.type(std::move(key));
  if (!keyDownKeys_.empty()) racetime_page_wake();
}

void WebPlatform::frameResized(double width, double height, double pixelRatio) {
  if (!(pixelRatio > 0)) pixelRatio = 1;
  const PixelSize device{static_cast<int>(std::lround(width * pixelRatio)),
                         static_cast<int>(std::lround(height * pixelRatio))};
  const PixelRect picture = pictureRect(device);
  if (picture.width == 0) return;
  const PixelSize factors = upscaleFactors({picture.width, picture.height}, kLargestCanvas);
  racetime_page_layout(kScreenWidth * factors.width, kScreenHeight * factors.height, picture.x / pixelRatio,
                       picture.y / pixelRatio, picture.width / pixelRatio, picture.height / pixelRatio);
}

// In a race the band is the status window's lines and the bars, a third of
// the screen.
void WebPlatform::show(const Screen& screen, const ChangedRows& changed) {
  const RowBand band = changedBand(changed);
  if (band.empty()) return;
  const std::size_t end = static_cast<std::size_t>(band.end) * kScreenWidth;
  for (std::size_t i = static_cast<std::size_t>(band.first) * kScreenWidth; i < end; ++i)
    rgba_[i] = paletteRgba_[screen.pixels[i]];
  racetime_page_show(reinterpret_cast<const std::uint8_t*>(rgba_.data()), band.first, band.rows());
}

// At key waits only: during a race the text changes with every pass, and
// a screen reader would be flooded with it. A cell that shows no character
// is a blank there.
void WebPlatform::mirror(const Screen& screen) {
  std::string text = readScreenText(screen, ' ');
  if (text == mirrored_) return;
  mirrored_ = std::move(text);
  prompt_ = promptLine(mirrored_);
  racetime_page_mirror(readerText(mirrored_).c_str(), prompt_.c_str());
}

}  // namespace

std::unique_ptr<Platform> makeWebPlatform(const WebOptions& options) { return std::make_unique<WebPlatform>(options); }

}  // namespace racetime

extern "C" {

EMSCRIPTEN_KEEPALIVE void racetime_frame_resized(void* platform, double width, double height, double pixelRatio) {
  static_cast<racetime::WebPlatform*>(platform)->frameResized(width, height, pixelRatio);
}

EMSCRIPTEN_KEEPALIVE void racetime_page_key(void* platform, const char* key) {
  static_cast<racetime::WebPlatform*>(platform)->keypadKey(key);
}

EMSCRIPTEN_KEEPALIVE const float* racetime_audio_render(void* platform, int frames, int sampleRate) {
  return static_cast<racetime::WebPlatform*>(platform)->renderAudio(frames, sampleRate);
}

EMSCRIPTEN_KEEPALIVE void racetime_audio_stopped(void* platform) {
  static_cast<racetime::WebPlatform*>(platform)->audioStopped();
}
}
