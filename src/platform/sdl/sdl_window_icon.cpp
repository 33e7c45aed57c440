/*
 * Decodes a PNG compiled into the program to RGBA pixels with libpng's simplified API and hands
 * them to SDL as the window's icon.
 */
#include "platform/sdl/sdl_window_icon.h"

#include <png.h>

#include <cstdint>
#include <vector>

namespace racetime {

namespace {

constexpr unsigned char kIconPng[] = {
#include "window_icon_png.inc"
};

}  // namespace

void setWindowIcon(SDL_Window* window) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, kIconPng, sizeof kIconPng)) return;
  // Set before PNG_IMAGE_SIZE, which works out the buffer's bytes from it: 64 x 64 at 4 bytes is
  // 16384.
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return;
  }
  const int width = static_cast<int>(image.width), height = static_cast<int>(image.height);
  // The surface borrows `pixels` rather than copying them, so the vector must outlive it.
  SDL_Surface* icon =
      SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!icon) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

}  // namespace racetime
