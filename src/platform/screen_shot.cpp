/*
 * Turns a screen into the bytes of a palette PNG in memory, then hands those, or the screen's
 * text, to writeOutputFile. libpng writes through a callback that appends to the caller's string,
 * so a failed encoding returns before the path is touched. Errors come back as false with a
 * message in `error`.
 */
#include "platform/screen_shot.h"

#include <png.h>

#include "console/text/screen_text.h"
#include "system/files/output_file.h"

namespace racetime {

namespace {

void appendPngBytes(png_structp png, png_bytep bytes, png_size_t count) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(bytes), count);
}

void flushNothing(png_structp) {}

}  // namespace

bool encodeScreenPng(const Screen& screen, std::string& png, std::string& error) {
  png.clear();
  png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = writer ? png_create_info_struct(writer) : nullptr;
  // A null `info` stands for either allocation failing; png_destroy_write_struct accepts the null
  // writer of the first case.
  if (!info) {
    png_destroy_write_struct(&writer, nullptr);
    error = "out of memory for the PNG writer";
    return false;
  }
  // No error handler was given above, so libpng reports a failure in the calls below by jumping
  // back to here, where setjmp then returns non-zero. `png` may already hold part of the file by
  // then.
  if (setjmp(png_jmpbuf(writer))) {
    png_destroy_write_struct(&writer, &info);
    error = "the PNG could not be made";
    return false;
  }
  png_set_write_fn(writer, &png, &appendPngBytes, &flushNothing);
  png_set_IHDR(writer, info, kScreenWidth, kScreenHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int i = 0; i < 16; ++i) palette[i] = {kPalette[i].r, kPalette[i].g, kPalette[i].b};
  png_set_PLTE(writer, info, palette, 16);
  png_write_info(writer, info);
  for (int y = 0; y < kScreenHeight; ++y) png_write_row(writer, screen.row(y));
  png_write_end(writer, nullptr);
  png_destroy_write_struct(&writer, &info);
  return true;
}

bool writeScreenPng(const Screen& screen, const std::filesystem::path& path, std::string& error, bool sweepsLeftovers) {
  std::string png;
  if (!encodeScreenPng(screen, png, error)) {
    error = path.string() + ": " + error;
    return false;
  }
  return writeOutputFile(path, png, error, sweepsLeftovers);
}

bool writeScreenTextFile(const Screen& screen, const std::filesystem::path& path, std::string& error,
                         bool sweepsLeftovers) {
  return writeOutputFile(path, readScreenText(screen), error, sweepsLeftovers);
}

}  // namespace racetime
