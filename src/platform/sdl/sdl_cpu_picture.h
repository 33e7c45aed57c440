#pragma once
// The window's picture made on the CPU (platform/cpu_picture) in the window's
// own surface, and only the rows that changed sent to the window: on X11 by
// shared memory, without a GL driver.

#include <SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/screen.h"
#include "platform/cpu_picture.h"
#include "platform/presenter.h"

namespace racetime {

class SdlCpuPicture {
 public:
  // The surface of `window`, which has no renderer. Returns null and sets
  // `error` when the window has no surface to draw in, or none of 32 bits a
  // pixel.
  static std::unique_ptr<SdlCpuPicture> make(SDL_Window* window, PictureMode mode, std::string& error);

  // Shows `screen`, whose rows in `changed` differ from the picture shown
  // before.
  void show(const Screen& screen, const ChangedRows& changed);
  // The next show draws the whole picture in `mode`.
  void setMode(PictureMode mode) { mode_ = mode; }

 private:
  SdlCpuPicture(SDL_Window* window, PictureMode mode) : window_(window), mode_(mode) {}

  SDL_Window* window_;
  PictureMode mode_;
  // The picture of the surface drawn last; a new surface (the window resized)
  // is drawn whole.
  std::optional<CpuPicture> picture_;
  const SDL_Surface* surface_ = nullptr;
  const void* pixels_ = nullptr;
  std::vector<SDL_Rect> rects_;
};

}  // namespace racetime
