#pragma once
// The window's picture through SDL's renderer (GL on a GPU): the screen
// uploaded to a streaming texture, upscaled by whole numbers with
// nearest-neighbour sampling into a target texture, then scaled smoothly into
// the 4:3 picture rectangle, black around.

#include <SDL.h>

#include <memory>
#include <string>

#include "console/screen.h"
#include "platform/picture_geometry.h"
#include "platform/presenter.h"

namespace racetime {

class SdlGpuPicture {
 public:
  // A renderer for `window` (accelerated, else SDL's software renderer).
  // Returns null and sets `error` on failure.
  static std::unique_ptr<SdlGpuPicture> make(SDL_Window* window, std::string& error);
  ~SdlGpuPicture();
  SdlGpuPicture(const SdlGpuPicture&) = delete;
  SdlGpuPicture& operator=(const SdlGpuPicture&) = delete;

  // Shows `screen`, whose rows in `changed` differ from the picture shown
  // before.
  void show(const Screen& screen, const ChangedRows& changed);
  // The renderer lost its target textures, or `all` of them.
  void texturesLost(bool all);

  // SDL's name of the renderer ("opengl", "software", ...).
  std::string rendererName() const;
  // The GL driver's name of what draws ("llvmpipe (LLVM 15.0.6, 256 bits)"),
  // or empty when the renderer is not GL.
  std::string glRenderer() const;

 private:
  SdlGpuPicture() = default;
  bool makeTextures(std::string& error);
  void uploadScreen(const Screen& screen);
  // Makes the upscale texture fit the current output size; false without one.
  bool fitUpscale(PixelSize picture);

  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* screenTexture_ = nullptr;   // 640 x 200, streaming
  SDL_Texture* upscaleTexture_ = nullptr;  // 640·fx x 200·fy, render target
  PixelSize upscaleFactors_{};
  PixelSize maxTexture_{};
  bool targetsSupported_ = false;
  bool screenCurrent_ = false;   // the screen texture holds the picture shown
  bool upscaleCurrent_ = false;  // the upscale texture holds it
};

}  // namespace racetime
