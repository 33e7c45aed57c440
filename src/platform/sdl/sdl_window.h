#pragma once
// The window and its picture: the screen uploaded to a streaming texture,
// upscaled by whole numbers with nearest-neighbour sampling into a target
// texture, then scaled smoothly into the 4:3 picture rectangle, black around.

#include <SDL.h>

#include <memory>
#include <string>

#include "console/platform.h"
#include "console/screen.h"
#include "platform/picture_geometry.h"
#include "platform/presenter.h"
#include "platform/sdl/sdl_platform.h"

namespace racetime {

class SdlWindow {
 public:
  // Needs SDL's video subsystem. Returns null and sets `error` on failure.
  static std::unique_ptr<SdlWindow> open(const SdlOptions& options, std::string& error);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Shows `screen`, whose rows in `changed` differ from the picture shown
  // before.
  void show(const Screen& screen, const ChangedRows& changed);

  // The renderer lost its target textures, or `all` of them (the picture is
  // drawn again at the next show).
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
  bool screenCurrent_ = false;   // the screen texture holds the picture shown
  bool upscaleCurrent_ = false;  // the upscale texture holds it
  Nanos refreshInterval_ = 0;
};

}  // namespace racetime
