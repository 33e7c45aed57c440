#include "platform/sdl/sdl_platform.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <vector>

#include "console/platform.h"
#include "platform/local_time.h"
#include "platform/pc_keys.h"
#include "platform/picture_geometry.h"
#include "platform/present_path.h"
#include "platform/presenter.h"
#include "platform/screen_shot.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/sdl_x11_errors.h"
#include "system/process/desktop.h"
#include "system/process/process_signals.h"
#include "system/runtime_error.h"
#include "system/time/local_calendar.h"

namespace racetime {

namespace {

// Set to log each key's arrival and each present to standard error, with
// times on the program's clock (for bench/window_idle.sh).
constexpr const char* kPresentLogVariable = "RACETIME_PRESENT_LOG";

// "racetime-20240131-235959.png" (or ".gif"), or with "-2", "-3", ... when
// taken.
std::filesystem::path timeStampedName(const std::string& extension) {
  const std::time_t now = std::time(nullptr);
  const std::tm local = localCalendarTime(now);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::filesystem::path name = std::string("racetime-") + stamp + extension;
  for (int n = 2; std::filesystem::exists(name); ++n)
    name = std::string("racetime-") + stamp + "-" + std::to_string(n) + extension;
  return name;
}

// The whole area of every display, in the units of window sizes.
std::vector<PixelSize> desktopSizes() {
  std::vector<PixelSize> sizes;
  const int displays = SDL_GetNumVideoDisplays();
  for (int i = 0; i < displays; ++i) {
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(i, &bounds) == 0 && bounds.w > 0 && bounds.h > 0) sizes.push_back({bounds.w, bounds.h});
  }
  return sizes;
}

// SDL itself, started before the window and shut down after it.
struct SdlSession {
  bool started = false;
  ~SdlSession() {
    if (started) SDL_Quit();
  }
};

// The platform, and the event loop and display of its presenter.
class SdlPlatform final : public Platform, EventLoop, Display {
 public:
  explicit SdlPlatform(const SdlOptions& options) : options_(options) {}
  bool open(std::string& error);

  Nanos now() override;
  Nanos timeOfDay() override { return (timeOfDayAtStart_ + now()) % kNanosPerDay; }
  KeyQueue& typeAhead() override { return presenter_.typeAhead(); }
  void pumpInput() override;
  void waitForInput(const Screen& screen) override;
  void sleepUntil(const Screen& screen, Nanos deadline) override;
  void attachSound(Sound& sound) override;
  // The files are on disk: nothing to save.
  void filesChanged() override {}
  void holdErrorReport(const Screen& screen) override { presenter_.holdErrorReport(screen, *this); }
  // The window lives on while a thread waits for a lock: that thread wakes
  // the event loop with an event of its own.
  bool waitsBeside() const override { return wakeEvent_ != static_cast<Uint32>(-1); }
  void wake() override;
  bool waitUntilWoken(const Screen& screen, Nanos deadline) override {
    return presenter_.sleepUntilWoken(screen, deadline, *this, woken_);
  }
  void finish(const Screen& screen) override;
  // Only the recording --record asked for counts; those of Scroll Lock are
  // said on standard error alone.
  bool outputLost() const override { return recordingLost_ || (!recordingByKey_ && presenter_.recordingFailed()); }

 private:
  // The presenter's event loop.
  void takeEvents() override;
  // Without an audio device the tone player runs on the program's clock: it is
  // brought up to `moment` at every wait and every look at the keys, the
  // points where the program next looks at its tones.
  void runTonesTo(Nanos moment) override;
  void waitForEvent(int timeoutMillis) override;
  // The presenter's display: the window, with the present logged when asked.
  void show(const Screen& screen, const ChangedRows& changed) override;

  void drainEvents();
  void handleEvent(const SDL_Event& event);
  void handleKeyDown(const SDL_KeyboardEvent& key);
  void type(Key key);
  void throwIfClosed() const;
  void writeScreenShot() const;
  // Scroll Lock: starts a recording into a new file, or ends the one running.
  void toggleRecording();

  SdlOptions options_;
  SdlSession session_;
  std::unique_ptr<SdlWindow> window_;
  // The tone player belongs to the console, which may end before the
  // platform: finish() closes the device.
  std::unique_ptr<SdlAudio> audio_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::system_clock::time_point startWall_ = std::chrono::system_clock::now();
  Nanos timeOfDayAtStart_ = localTimeOfDay(std::chrono::system_clock::now());
  Presenter presenter_{this, kNanosPerSecond / 60};
  std::vector<Key> textKeys_;
  bool closed_ = false;
  bool logPresents_ = false;
  // Set by wake() from another thread, and the event that wakes the loop.
  std::atomic<bool> woken_{false};
  Uint32 wakeEvent_ = static_cast<Uint32>(-1);
  // The recording was started by its key, and its end is said too.
  bool recordingByKey_ = false;
  // The recording --record asked for could not be started, or failed before
  // a recording of Scroll Lock took its place (exit status 4).
  bool recordingLost_ = false;
};

bool SdlPlatform::open(std::string& error) {
  SDL_SetHint(SDL_HINT_APP_NAME, "racetime");
  // The window's class (X11's WM_CLASS, Wayland's app id) names the desktop
  // entry, so that docks and task bars match the window to its launcher. SDL
  // reads them from the environment as its video starts; one set by the user
  // is kept. (Windows has neither, and no use for them.)
  SDL_setenv("SDL_VIDEO_X11_WMCLASS", RACETIME_APP_ID, 0);
  SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", RACETIME_APP_ID, 0);
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // Without a display SDL would fall back to an invisible offscreen window;
  // only X and Wayland count, unless SDL_VIDEODRIVER names another driver.
  if (!std::getenv("SDL_VIDEODRIVER")) {
    const std::string drivers = desktopVideoDrivers();
    if (drivers.empty()) {
      error = "no display to open the window on (neither X nor Wayland); run with --headless to go without one";
      return false;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  // The X error handler goes first, beneath SDL's.
  passLateWakeUpErrors();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error =
        std::string("no display to open the window on (") + SDL_GetError() + "); run with --headless to go without one";
    return false;
  }
  session_.started = true;
  endOnHangUpAsTerminate();
  if (options_.windowWidth > 0) {
    const std::vector<PixelSize> desktops = desktopSizes();
    const auto largest = windowTooLarge({options_.windowWidth, options_.windowHeight}, desktops);
    if (largest && options_.sizeKept) {
      options_.windowWidth = 0;
      options_.windowHeight = 0;
    } else if (largest) {
      error = "--window-size " + std::to_string(options_.windowWidth) + "x" + std::to_string(options_.windowHeight) +
              " is larger than the largest desktop, " + std::to_string(largest->width) + "x" +
              std::to_string(largest->height);
      return false;
    }
  }
  window_ = SdlWindow::open(options_, error);
  if (!window_) return false;
  presenter_.setFrameInterval(window_->refreshInterval());
  // Only keys and window events wake the program.
  for (Uint32 type : {SDL_KEYUP, SDL_TEXTEDITING, SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP,
                      SDL_MOUSEWHEEL, SDL_FINGERDOWN, SDL_FINGERUP, SDL_FINGERMOTION, SDL_AUDIODEVICEADDED})
    SDL_EventState(type, SDL_IGNORE);
  SDL_StartTextInput();
  wakeEvent_ = SDL_RegisterEvents(1);
  const char* log = std::getenv(kPresentLogVariable);
  logPresents_ = log && *log;
  if (logPresents_) {
    std::cerr << "racetime: renderer " << window_->pathName() << ", picture " << pictureModeName(window_->pictureMode())
              << "\n";
    // Where the clock's 0 lies in Unix time, to time the first picture from
    // the program's start.
    std::cerr << "racetime: clock 0 at "
              << std::chrono::duration_cast<std::chrono::nanoseconds>(startWall_.time_since_epoch()).count()
              << " ns of Unix time\n";
  }
  if (options_.recording.path) {
    auto recording =
        GifRecording::start(*options_.recording.path, options_.recording.scale, GifWriting::inBackground, error);
    if (!recording) {
      std::cerr << "racetime: " << error << "\n";
      recordingLost_ = true;
    }
    error.clear();
    presenter_.startRecording(std::move(recording), now());
  }
  return true;
}

Nanos SdlPlatform::now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_).count();
}

void SdlPlatform::runTonesTo(Nanos moment) {
  if (audio_) audio_->follow(moment);
}

void SdlPlatform::attachSound(Sound& sound) {
  audio_ = std::make_unique<SdlAudio>(sound.player, options_.mute, [this] { return now(); });
}

void SdlPlatform::pumpInput() {
  drainEvents();
  runTonesTo(now());
}

void SdlPlatform::waitForInput(const Screen& screen) { presenter_.waitForInput(screen, *this); }

void SdlPlatform::sleepUntil(const Screen& screen, Nanos deadline) { presenter_.sleepUntil(screen, deadline, *this); }

void SdlPlatform::finish(const Screen&) {
  if (presenter_.recording()) {
    const std::filesystem::path path = presenter_.recording()->path();
    if (presenter_.endRecording(now()) && recordingByKey_)
      std::cerr << "racetime: recording written to " << path.string() << "\n";
  }
  if (audio_) audio_->close(!closed_);
  audio_.reset();
  if (options_.changedIn && window_) *options_.changedIn = window_->changedSettings();
  window_.reset();
}

void SdlPlatform::wake() {
  woken_ = true;
  // The loop's wait ends at the event; it carries nothing, and handleEvent
  // passes it by.
  SDL_Event event{};
  event.type = wakeEvent_;
  SDL_PushEvent(&event);
}

void SdlPlatform::throwIfClosed() const {
  // Tones stop at once: the user who closes the window wants it gone.
  if (closed_) throw QuitRequest{0, false};
}

void SdlPlatform::takeEvents() {
  drainEvents();
  throwIfClosed();
}

void SdlPlatform::show(const Screen& screen, const ChangedRows& changed) {
  const Nanos start = now();
  window_->show(screen, changed);
  if (logPresents_)
    std::cerr << "racetime: present at " << start << " took " << now() - start << " ns, the program's CPU time "
              << processCpuTime() << " ns\n";
}

void SdlPlatform::waitForEvent(int timeoutMillis) {
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, timeoutMillis)) handleEvent(event);
}

void SdlPlatform::drainEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) handleEvent(event);
}

void SdlPlatform::handleEvent(const SDL_Event& event) {
  if (audio_ && audio_->quietEvent() != 0 && event.type == audio_->quietEvent()) {
    audio_->closeIfQuiet();
    return;
  }
  switch (event.type) {
    case SDL_QUIT: closed_ = true; break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
          window_->displayChanged();
          presenter_.setFrameInterval(window_->refreshInterval());
          presenter_.pictureLost();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          window_->sizeChanged();
          presenter_.pictureLost();
          break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: presenter_.pictureLost(); break;
        default: break;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
      window_->texturesLost(false);
      presenter_.pictureLost();
      break;
    case SDL_RENDER_DEVICE_RESET:
      window_->texturesLost(true);
      presenter_.pictureLost();
      break;
    case SDL_AUDIODEVICEREMOVED:
      if (!event.adevice.iscapture && audio_) audio_->deviceRemoved(event.adevice.which, now());
      break;
    case SDL_KEYDOWN: handleKeyDown(event.key); break;
    case SDL_TEXTINPUT:
      textKeys_.clear();
      keysFromText(event.text.text, textKeys_);
      for (Key& key : textKeys_) type(std::move(key));
      break;
    default: break;
  }
}

void SdlPlatform::handleKeyDown(const SDL_KeyboardEvent& key) {
  switch (windowKeyOf(key.keysym)) {
    case WindowKey::toggleFullscreen:
      if (!key.repeat) {
        window_->toggleFullscreen();
        presenter_.pictureLost();
      }
      return;
    case WindowKey::printScreen:
      if (!key.repeat) writeScreenShot();
      return;
    case WindowKey::toggleRecording:
      if (!key.repeat) toggleRecording();
      return;
    case WindowKey::nextPicture:
      if (!key.repeat) {
        window_->setPictureMode(nextPictureMode(window_->pictureMode()));
        presenter_.pictureLost();
        std::cerr << "racetime: picture " << pictureModeName(window_->pictureMode()) << "\n";
      }
      return;
    case WindowKey::none: break;
  }
  if (auto typedKey = keyFromKeyDown(key.keysym)) type(std::move(*typedKey));
}

void SdlPlatform::type(Key key) {
  if (logPresents_) std::cerr << "racetime: key at " << now() << "\n";
  presenter_.type(std::move(key));
}

void SdlPlatform::writeScreenShot() const {
  const std::filesystem::path name = timeStampedName(".png");
  std::string error;
  if (writeScreenPng(presenter_.shown(), name, error))
    std::cerr << "racetime: screen shot written to " << name.string() << "\n";
  else
    std::cerr << "racetime: " << error << "\n";
}

void SdlPlatform::toggleRecording() {
  if (presenter_.recording()) {
    const std::filesystem::path path = presenter_.recording()->path();
    if (presenter_.endRecording(now())) std::cerr << "racetime: recording written to " << path.string() << "\n";
    return;
  }
  const std::filesystem::path name = timeStampedName(".gif");
  std::string error;
  auto recording = GifRecording::start(name, options_.recording.scale, GifWriting::inBackground, error);
  if (!recording) {
    std::cerr << "racetime: " << error << "\n";
    return;
  }
  if (!recordingByKey_ && presenter_.recordingFailed()) recordingLost_ = true;
  recordingByKey_ = true;
  std::cerr << "racetime: recording to " << name.string() << " (Scroll Lock ends it)\n";
  presenter_.startRecording(std::move(recording), now());
}

}  // namespace

std::unique_ptr<Platform> makeSdlPlatform(const SdlOptions& options, std::string& error) {
  auto platform = std::make_unique<SdlPlatform>(options);
  if (!platform->open(error)) return nullptr;
  return platform;
}

}  // namespace racetime
