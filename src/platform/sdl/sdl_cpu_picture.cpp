/*
 * Draws the screen straight into the window's surface and tells SDL which parts to send. The
 * surface is fetched anew at every show, because a resize replaces it; a CpuPicture is kept for as
 * long as surface, layout and mode stay the same, and it returns the runs of rows it drew.
 */
#include "platform/sdl/sdl_cpu_picture.h"

#include <cstring>
#include <iostream>

namespace racetime {

namespace {

bool layoutOf(const SDL_Surface& surface, PixelLayout& layout) {
  const SDL_PixelFormat& format = *surface.format;
  // The drawing writes whole 32-bit pixels, so other depths are refused.
  if (format.BytesPerPixel != 4) return false;
  layout = {format.Rshift, format.Gshift, format.Bshift, format.Amask};
  return true;
}

}  // namespace

std::unique_ptr<SdlCpuPicture> SdlCpuPicture::make(SDL_Window* window, PictureMode mode, std::string& error) {
  // On X11 the surface is the window's own shared-memory image, unless SDL
  // is let to put a renderer behind it.
  const char* driver = SDL_GetCurrentVideoDriver();
  // The hint must be set before the first SDL_GetWindowSurface, which decides how the surface is
  // backed.
  if (driver && std::strcmp(driver, "x11") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface) {
    error = std::string("the window has no surface to draw in: ") + SDL_GetError();
    return nullptr;
  }
  PixelLayout layout;
  if (!layoutOf(*surface, layout)) {
    error = std::string("the window's surface is ") + SDL_GetPixelFormatName(surface->format->format) +
            ", not of 32 bits a pixel";
    return nullptr;
  }
  return std::unique_ptr<SdlCpuPicture>(new SdlCpuPicture(window, mode));
}

void SdlCpuPicture::show(const Screen& screen, const ChangedRows& changed) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  PixelLayout layout;
  if (!surface || !layoutOf(*surface, layout)) return;
  const PixelSize size{surface->w, surface->h};
  // The pixel pointer is compared too, since a new surface can have the old one's address. A fresh
  // CpuPicture starts without knowledge of earlier rows.
  if (!picture_ || surface != surface_ || surface->pixels != pixels_ || picture_->output() != size ||
      picture_->layout() != layout || picture_->mode() != mode_) {
    picture_.emplace(size, layout, mode_);
    surface_ = surface;
    pixels_ = surface->pixels;
  }
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  const std::vector<RowRun>& runs =
      picture_->draw(screen, changed, static_cast<std::uint8_t*>(surface->pixels), surface->pitch);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (runs.empty()) return;
  // One run as high as the surface means everything was drawn, so the whole window is sent, bars
  // at the sides included; the rectangles below cover only the picture's width.
  if (runs.size() == 1 && runs.front().height == size.height) {
    SDL_UpdateWindowSurface(window_);
    return;
  }
  // All of them in one update: the window never shows half a pass.
  rects_.clear();
  const PixelRect& picture = picture_->picture();
  for (const RowRun& run : runs) rects_.push_back({picture.x, run.y, picture.width, run.height});
  SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
}

}  // namespace racetime
