#pragma once
// The window and its picture: the screen uploaded to a streaming texture,
// upscaled by whole numbers with nearest-neighbour sampling into a target
// texture, then scaled smoothly into the 4:3 picture rectangle, black around.

#include <SDL.h>

#include <memory>
#include <string>

#include "console/screen.h"
#include "console/time/nanos.h"
#include "platform/picture_geometry.h"
#include "platform/sdl/sdl_options.h"

namespace racetime {

class SdlWindow {
 public:
  // Needs SDL's video subsystem. Returns null and sets `error` on failure.
  static std::unique_ptr<SdlWindow> open(const SdlOptions& options, std::string& error);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Whether `screen` differs from the picture shown.
  bool changed(const Screen& screen) const;
  // Whether the window needs its picture drawn again though the screen is
  // the same.
  bool stale() const { return windowStale_; }
  // Shows `screen`; `changed` is what changed(screen) said.
  void present(const Screen& screen, bool changed);

  // The screen as last presented: what the user sees.
  const Screen& shown() const { return shown_; }

  // Window events: the picture must be drawn again (exposed, resized, moved
  // to another display); the renderer lost its textures.
  void pictureLost() { windowStale_ = true; }
  void texturesLost(bool all);
  void displayChanged();
  void toggleFullscreen();

  // The time between two display refreshes.
  Nanos refreshInterval() const { return refreshInterval_; }
  std::string rendererName() const;

 private:
  SdlWindow() = default;
  bool makeTextures(std::string& error);
  void uploadScreen(const Screen& screen);
  // Makes the upscale texture fit the current output size; false without one.
  bool fitUpscale(PixelSize picture);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* screenTexture_ = nullptr;   // 640 x 200, streaming
  SDL_Texture* upscaleTexture_ = nullptr;  // 640·fx x 200·fy, render target
  PixelSize upscaleFactors_{};
  PixelSize maxTexture_{};
  bool targetsSupported_ = false;
  bool screenCurrent_ = false;   // the screen texture holds `shown_`
  bool upscaleCurrent_ = false;  // the upscale texture holds `shown_`
  bool windowStale_ = true;
  Screen shown_;
  Nanos refreshInterval_ = 0;
};

}  // namespace racetime
