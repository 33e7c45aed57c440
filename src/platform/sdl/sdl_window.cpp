#include "platform/sdl/sdl_window.h"

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <vector>

#include "platform/cpu_picture.h"
#include "platform/picture_geometry.h"
#include "platform/sdl/sdl_window_icon.h"
#include "platform/sdl/sdl_x11_errors.h"

namespace racetime {

namespace {

// Assumed when the display does not report its refresh rate.
constexpr int kDefaultRefreshHz = 60;

std::string sdlError(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

// The flags of a window that SDL's renderer takes as it is: GL's (of the
// version and profile SDL's GL renderer asks for, the default ones), unless
// SDL_RENDER_DRIVER asks for its software renderer, or for GL ES, whose
// context is set up here.
Uint32 rendererWindowFlags() {
  const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const std::string driver = asked ? asked : "";
  if (driver == "software") return 0;
  if (driver == "opengles2" || driver == "opengles") {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, driver == "opengles2" ? 2 : 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, driver == "opengles2" ? 0 : 1);
  }
  return SDL_WINDOW_OPENGL;
}

// The CPU time of a whole picture of `screen` made on the CPU for an output
// of `size`.
Nanos cpuPictureCost(PixelSize size, PictureMode mode, const Screen& screen) {
  CpuPicture picture(size, PixelLayout{}, mode);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size.width) * size.height);
  const Nanos start = processCpuTime();
  picture.draw(screen, ChangedRows{}.set(), reinterpret_cast<std::uint8_t*>(pixels.data()), size.width * 4);
  return processCpuTime() - start;
}

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::open(const SdlOptions& options, std::string& error) {
  std::unique_ptr<SdlWindow> self(new SdlWindow());
  self->mode_ = options.picture;
  SDL_Rect usable{0, 0, kPreferredWindowSize.width, kPreferredWindowSize.height};
  SDL_GetDisplayUsableBounds(0, &usable);
  PixelSize size{options.windowWidth, options.windowHeight};
  if (size.width == 0) size = openingWindowSize({usable.w, usable.h});
  self->windowedSize_ = size;
  self->openedSize_ = size;
  self->openedFullscreen_ = options.fullscreen;
  self->openedMode_ = options.picture;

  std::string warning;
  const std::optional<PresentPath> chosen = chosenPresentPath(std::getenv(kPresentPathVariable), warning);
  if (!warning.empty()) std::cerr << "racetime: " << warning << "\n";
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool cpuFirst = chosen ? *chosen == PresentPath::cpu : presentStart(driver ? driver : "") == PresentStart::cpu;

  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // A window for the renderer is made for GL from the start: SDL would
  // otherwise make it again, mapped a second time, as the renderer comes.
  if (!cpuFirst) flags |= rendererWindowFlags();
  auto create = [&](Uint32 with) {
    return SDL_CreateWindow("racetime", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height, with);
  };
  self->window_ = create(flags);
  // A video driver without GL: the renderer draws without it.
  if (!self->window_ && (flags & SDL_WINDOW_OPENGL)) self->window_ = create(flags & ~SDL_WINDOW_OPENGL);
  if (!self->window_) {
    error = sdlError("cannot open the window");
    return nullptr;
  }
  noteWindowConnection(self->window_);
  SDL_SetWindowMinimumSize(self->window_, kMinimumWindowSize.width, kMinimumWindowSize.height);
  setWindowIcon(self->window_);

  if (cpuFirst) {
    std::string why;
    if (self->useCpu(why)) {
      self->displayChanged();
      return self;
    }
    if (chosen)
      std::cerr << "racetime: " << kPresentPathVariable << "=cpu: " << why << "; the renderer draws instead\n";
  }
  self->gpu_ = SdlGpuPicture::make(self->window_, self->mode_, error);
  if (!self->gpu_) return nullptr;
  if (!chosen && !cpuFirst) {
    // The CPU path where the renderer draws on the CPU; measured otherwise.
    std::string why;
    if (!rendererOnCpu(self->gpu_->rendererName(), self->gpu_->glRenderer())) {
      self->measuring_ = true;
    } else if (!self->useCpu(why)) {
      self->gpu_ = SdlGpuPicture::make(self->window_, self->mode_, error);
      if (!self->gpu_) return nullptr;
    }
  }
  self->displayChanged();
  return self;
}

SdlWindow::~SdlWindow() {
  // Both makers work on the window, so they go before it does.
  gpu_.reset();
  cpu_.reset();
  if (window_) SDL_DestroyWindow(window_);
}

bool SdlWindow::useCpu(std::string& error) {
  // A window that has a renderer has no surface of its own.
  gpu_.reset();
  measuring_ = false;
  cpu_ = SdlCpuPicture::make(window_, mode_, error);
  return cpu_ != nullptr;
}

void SdlWindow::show(const Screen& screen, const ChangedRows& changed) {
  if (cpu_) {
    cpu_->show(screen, changed);
    return;
  }
  if (!measuring_) {
    gpu_->show(screen, changed);
    return;
  }
  const Nanos start = processCpuTime();
  gpu_->show(screen, changed);
  gpuCost_.add(processCpuTime() - start);
  if (!gpuCost_.done()) return;
  measuring_ = false;
  PixelSize size;
  SDL_GetWindowSizeInPixels(window_, &size.width, &size.height);
  if (!gpuCost_.costlierThan(cpuPictureCost(size, mode_, screen))) return;
  std::string error;
  if (useCpu(error)) {
    cpu_->show(screen, ChangedRows{}.set());
    return;
  }
  gpu_ = SdlGpuPicture::make(window_, mode_, error);
  if (!gpu_) std::cerr << "racetime: " << error << "\n";
}

void SdlWindow::texturesLost(bool all) {
  if (gpu_) gpu_->texturesLost(all);
}

void SdlWindow::displayChanged() {
  SDL_DisplayMode mode{};
  int hz = kDefaultRefreshHz;
  const int display = SDL_GetWindowDisplayIndex(window_);
  // The default stays when the display is unknown or reports a rate of 0. At 60 Hz the interval
  // comes to 16,666,666 ns, rounded down.
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) hz = mode.refresh_rate;
  refreshInterval_ = kNanosPerSecond / hz;
}

void SdlWindow::setPictureMode(PictureMode mode) {
  mode_ = mode;
  if (gpu_) gpu_->setMode(mode);
  if (cpu_) cpu_->setMode(mode);
}

void SdlWindow::sizeChanged() {
  if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) return;
  PixelSize size;
  SDL_GetWindowSize(window_, &size.width, &size.height);
  // The display's whole size is full screen's, which SDL may still report
  // as the window leaves it (before the window manager has given the window
  // its size back, or for ever without one).
  SDL_Rect display{};
  if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &display) == 0 &&
      size == PixelSize{display.w, display.h})
    return;
  windowedSize_ = size;
}

WindowSettings SdlWindow::changedSettings() const {
  WindowSettings settings;
  const bool keepable =
      windowedSize_.width >= kMinimumWindowSize.width && windowedSize_.height >= kMinimumWindowSize.height &&
      windowedSize_.width <= kLargestWindowSize.width && windowedSize_.height <= kLargestWindowSize.height;
  if (keepable && windowedSize_ != openedSize_) settings.size = windowedSize_;
  const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  if (fullscreen != openedFullscreen_) settings.fullscreen = fullscreen;
  if (mode_ != openedMode_) settings.picture = mode_;
  return settings;
}

void SdlWindow::toggleFullscreen() {
  // SDL_WINDOW_FULLSCREEN_DESKTOP includes this bit, so the test also finds the desktop mode set
  // here.
  const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

std::string SdlWindow::pathName() const {
  if (cpu_) return "cpu (rows into the window's surface)";
  if (!gpu_) return "none";
  const std::string gl = gpu_->glRenderer();
  return "gpu (" + gpu_->rendererName() + (gl.empty() ? "" : ", " + gl) + (measuring_ ? ", measured" : "") + ")";
}

}  // namespace racetime
