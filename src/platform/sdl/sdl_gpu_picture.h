#pragma once
// The window's picture through SDL's renderer (GL on a GPU), in the geometry
// of platform/picture_geometry: the screen's changed rows uploaded to a
// streaming texture; sharp, and smooth where whole-number factors fill the
// 4:3 picture, drawn from it in one pass with nearest-neighbour sampling;
// otherwise its changed rows upscaled by whole numbers with nearest-neighbour
// sampling into a target texture (and, for the scan lines, darkened there by
// a texture of the gaps' brightness), and the picture rows they reach scaled
// smoothly from there into a target texture of the picture's size, which
// each present copies into the window; black around. A race pass so smooths
// a dozen of the picture's rows, not all of them. Along an axis where a
// whole-number factor fills the picture (across at 1280 x 960, down at
// 1600 x 1200) nothing is smoothed: those two textures keep the screen's
// length there, and the copy into the window upscales it.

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
  static std::unique_ptr<SdlGpuPicture> make(SDL_Window* window, PictureMode mode, std::string& error);
  ~SdlGpuPicture();
  SdlGpuPicture(const SdlGpuPicture&) = delete;
  SdlGpuPicture& operator=(const SdlGpuPicture&) = delete;

  // Shows `screen`, whose rows in `changed` differ from the picture shown
  // before.
  void show(const Screen& screen, const ChangedRows& changed);
  // The next show draws the whole picture in `mode`.
  void setMode(PictureMode mode);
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
  void destroyUpscale();
  void destroyPicture();
  // Converts the `rows` of `screen` into the screen texture.
  void uploadRows(const Screen& screen, const ChangedRows& rows);
  // Makes the upscale texture (and the scan lines' texture) fit `factors`;
  // false without one.
  bool fitUpscale(PixelSize factors);
  // Draws the `rows` of the screen texture into the upscale texture.
  void upscaleRows(const ChangedRows& rows);
  // Makes the picture texture `size`; false without one.
  bool fitPicture(PixelSize size);
  // Draws the picture rows that the `rows` of the screen reach, smoothed from
  // the upscale texture, into the picture texture.
  void smoothRows(const ChangedRows& rows);

  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* screenTexture_ = nullptr;   // 640 x 200, streaming
  SDL_Texture* upscaleTexture_ = nullptr;  // 640·fx x 200·fy, render target
  SDL_Texture* gapsTexture_ = nullptr;     // 1 x 200·fy, the scan lines' brightness
  SDL_Texture* pictureTexture_ = nullptr;  // the picture's size, render target
  PictureMode mode_ = PictureMode::smooth;
  PixelSize upscaleFactors_{};
  PixelSize pictureSize_{};
  PixelSize maxTexture_{};
  bool targetsSupported_ = false;
  bool pictureTextureRefused_ = false;  // a picture texture could not be made
  bool screenCurrent_ = false;          // the screen texture holds the picture shown
  bool upscaleCurrent_ = false;         // the upscale texture holds it, in this mode
  bool pictureCurrent_ = false;         // the picture texture holds it
};

}  // namespace racetime
