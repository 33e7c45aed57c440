// screenshot_picture: a screen shot of racetime (the 640 x 200 PNG of
// --shots) as the window shows it, a 4:3 picture of the smooth mode made by
// the window's own picture code on the CPU. The build makes the software
// centres' screenshots with it; it is not installed.
// Usage: screenshot_picture SHOT.png PICTURE.png WIDTHxHEIGHT

#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/screen.h"
#include "platform/cpu_picture.h"
#include "system/files/output_file.h"

namespace {

using namespace racetime;

// The screen a shot shows: each pixel's colour number, found by its colour.
bool readShot(const char* path, Screen& screen, std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) {
    error = image.message;
    return false;
  }
  image.format = PNG_FORMAT_RGB;
  if (image.width != kScreenWidth || image.height != kScreenHeight) {
    png_image_free(&image);
    error = "not a 640 x 200 screen shot";
    return false;
  }
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    error = image.message;
    return false;
  }
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      const std::uint8_t* pixel = &rgb[(static_cast<std::size_t>(y) * kScreenWidth + x) * 3];
      int colour = 0;
      while (colour < 16 &&
             (kPalette[colour].r != pixel[0] || kPalette[colour].g != pixel[1] || kPalette[colour].b != pixel[2]))
        ++colour;
      if (colour == 16) {
        error = "a colour at " + std::to_string(x) + "," + std::to_string(y) + " is none of the palette's";
        return false;
      }
      screen.set(x, y, colour);
    }
  return true;
}

bool writePicture(const Screen& screen, PixelSize size, const char* path, std::string& error) {
  // Red, green, blue and a byte left over, which the PNG leaves out.
  const PixelLayout layout{0, 8, 16, 0};
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size.width) * size.height);
  CpuPicture(size, layout)
      .draw(screen, ChangedRows{}.set(), reinterpret_cast<std::uint8_t*>(pixels.data()), size.width * 4);
  std::vector<std::uint8_t> rgb;
  rgb.reserve(pixels.size() * 3);
  for (const std::uint32_t pixel : pixels)
    for (const int shift : {0, 8, 16}) rgb.push_back(static_cast<std::uint8_t>(pixel >> shift));
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size.width);
  image.height = static_cast<png_uint_32>(size.height);
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t bytes = 0;
  if (!png_image_write_get_memory_size(image, bytes, 0, rgb.data(), 0, nullptr)) {
    error = image.message;
    return false;
  }
  std::string png(bytes, '\0');
  if (!png_image_write_to_memory(&image, png.data(), &bytes, 0, rgb.data(), 0, nullptr)) {
    error = image.message;
    return false;
  }
  png.resize(bytes);
  return writeOutputFile(path, png, error);
}

}  // namespace

int main(int argc, char** argv) {
  PixelSize size;
  if (argc != 4 || std::sscanf(argv[3], "%dx%d", &size.width, &size.height) != 2 || size.width < kScreenWidth ||
      size.height < kScreenHeight) {
    std::fprintf(stderr, "usage: screenshot_picture SHOT.png PICTURE.png WIDTHxHEIGHT\n");
    return 2;
  }
  Screen screen;
  std::string error;
  if (!readShot(argv[1], screen, error)) {
    std::fprintf(stderr, "screenshot_picture: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  if (!writePicture(screen, size, argv[2], error)) {
    std::fprintf(stderr, "screenshot_picture: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
