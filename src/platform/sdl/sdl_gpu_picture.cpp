/*
 * Draws the screen through an SDL renderer in steps: palette indexes become an ARGB texture, which
 * is enlarged by whole factors into a second texture, and that one is scaled smoothly into the
 * window. screenCurrent_ and upscaleCurrent_ tell which texture can be used again, so a present
 * without changes can repeat just the last copy. A new upload must clear upscaleCurrent_, or the
 * old picture would be shown. Where target textures cannot be had, the first texture is scaled
 * straight to the window.
 */
#include "platform/sdl/sdl_gpu_picture.h"

#include <array>
#include <cstdint>
#include <iostream>

namespace racetime {

namespace {

// Packs opaque colours at compile time: red 0xAA, green 0x55 and blue 0 would give 0xFFAA5500.
constexpr std::array<std::uint32_t, 16> argbPalette() {
  std::array<std::uint32_t, 16> argb{};
  for (std::size_t i = 0; i < 16; ++i)
    argb[i] = 0xFF000000u | std::uint32_t{kPalette[i].r} << 16 | std::uint32_t{kPalette[i].g} << 8 | kPalette[i].b;
  return argb;
}
constexpr std::array<std::uint32_t, 16> kArgbPalette = argbPalette();

std::string sdlError(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

}  // namespace

// The object holds the renderer as soon as it exists, so a later failure frees it through the
// destructor. The software renderer is tried only when no accelerated one can be made.
std::unique_ptr<SdlGpuPicture> SdlGpuPicture::make(SDL_Window* window, std::string& error) {
  std::unique_ptr<SdlGpuPicture> self(new SdlGpuPicture());
  self->renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (!self->renderer_) self->renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!self->renderer_) {
    error = sdlError("cannot draw into the window");
    return nullptr;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(self->renderer_, &info);
  // A renderer may report 0 as its limit; 16384 then bounds the upscale factors.
  self->maxTexture_ = {info.max_texture_width > 0 ? info.max_texture_width : 16384,
                       info.max_texture_height > 0 ? info.max_texture_height : 16384};
  self->targetsSupported_ = SDL_RenderTargetSupported(self->renderer_);
  if (!self->makeTextures(error)) return nullptr;
  return self;
}

// Textures go first: SDL frees a renderer's textures along with it, so destroying them afterwards
// would touch freed memory.
SdlGpuPicture::~SdlGpuPicture() {
  if (upscaleTexture_) SDL_DestroyTexture(upscaleTexture_);
  if (screenTexture_) SDL_DestroyTexture(screenTexture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
}

std::string SdlGpuPicture::rendererName() const {
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  return info.name ? info.name : "?";
}

std::string SdlGpuPicture::glRenderer() const {
  // The renderer's GL context is the current one while it lives.
  if (!SDL_GL_GetCurrentContext()) return "";
  using GetString = const unsigned char* (*)(unsigned);
  constexpr unsigned kGlRenderer = 0x1F01;
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
  return name ? reinterpret_cast<const char*>(name) : "";
}

bool SdlGpuPicture::makeTextures(std::string& error) {
  screenTexture_ =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
  if (!screenTexture_) {
    error = sdlError("cannot make the screen's texture");
    return false;
  }
  SDL_SetTextureScaleMode(screenTexture_, SDL_ScaleModeNearest);
  screenCurrent_ = false;
  upscaleCurrent_ = false;
  return true;
}

// With `all` false the screen's texture is kept and only the enlarged one is drawn again from it.
// With `all` true both are made anew, and the cleared screenCurrent_ makes the next show() upload
// even if no row changed.
void SdlGpuPicture::texturesLost(bool all) {
  if (all) {
    if (upscaleTexture_) SDL_DestroyTexture(upscaleTexture_);
    if (screenTexture_) SDL_DestroyTexture(screenTexture_);
    upscaleTexture_ = nullptr;
    screenTexture_ = nullptr;
    upscaleFactors_ = {};
    std::string error;
    if (!makeTextures(error)) std::cerr << "racetime: " << error << "\n";
  }
  upscaleCurrent_ = false;
}

void SdlGpuPicture::uploadScreen(const Screen& screen) {
  void* pixels = nullptr;
  int pitch = 0;
  if (!screenTexture_ || SDL_LockTexture(screenTexture_, nullptr, &pixels, &pitch) != 0) return;
  // A locked streaming texture need not hold its old pixels, so every row is written, not just the
  // changed ones.
  for (int y = 0; y < kScreenHeight; ++y) {
    auto* out = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
    const std::uint8_t* in = screen.row(y);
    for (int x = 0; x < kScreenWidth; ++x) out[x] = kArgbPalette[in[x] & 15];
  }
  SDL_UnlockTexture(screenTexture_);
  screenCurrent_ = true;
}

bool SdlGpuPicture::fitUpscale(PixelSize picture) {
  if (!targetsSupported_) return false;
  const PixelSize factors = upscaleFactors(picture, maxTexture_);
  // A resize that keeps the factors keeps the texture. A 1280 x 960 picture has factors 2 and 5: a
  // texture of 1280 x 1000, shrunk smoothly to 960 rows.
  if (upscaleTexture_ && factors == upscaleFactors_) return true;
  if (upscaleTexture_) SDL_DestroyTexture(upscaleTexture_);
  upscaleTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                      kScreenWidth * factors.width, kScreenHeight * factors.height);
  upscaleCurrent_ = false;
  if (!upscaleTexture_) {
    // Without a target texture the screen is scaled in one step.
    targetsSupported_ = false;
    upscaleFactors_ = {};
    return false;
  }
  SDL_SetTextureScaleMode(upscaleTexture_, SDL_ScaleModeLinear);
  upscaleFactors_ = factors;
  return true;
}

void SdlGpuPicture::show(const Screen& screen, const ChangedRows& changed) {
  if (changed.any() || !screenCurrent_) {
    uploadScreen(screen);
    upscaleCurrent_ = false;
  }
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  const PixelRect picture = pictureRect({width, height});
  SDL_Texture* source = screenTexture_;
  if (fitUpscale({picture.width, picture.height})) {
    if (!upscaleCurrent_) {
      SDL_SetRenderTarget(renderer_, upscaleTexture_);
      SDL_RenderCopy(renderer_, screenTexture_, nullptr, nullptr);
      // Back to the window, or the clear and the final copy below would land in the texture.
      SDL_SetRenderTarget(renderer_, nullptr);
      upscaleCurrent_ = true;
    }
    source = upscaleTexture_;
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  // Paints the letterbox bars, which the copy below does not cover; the old frame's content cannot
  // be relied on after a present.
  SDL_RenderClear(renderer_);
  const SDL_Rect target{picture.x, picture.y, picture.width, picture.height};
  SDL_RenderCopy(renderer_, source, nullptr, &target);
  SDL_RenderPresent(renderer_);
}

}  // namespace racetime
