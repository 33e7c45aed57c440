/*
 * Shows the screen through a chain of textures: changed rows are converted into the screen
 * texture, enlarged into the upscale texture, smoothed into the picture texture and copied to the
 * window. show picks how much of the chain is needed and falls back to a shorter one when a
 * texture cannot be had. Each stage has a flag saying that it still matches the picture shown
 * last; while it is set, only changed rows pass through that stage, otherwise all of them do.
 * Whatever replaces or invalidates a texture must clear its flag and those of the stages fed by
 * it.
 */
#include "platform/sdl/sdl_gpu_picture.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iostream>
#include <vector>

namespace racetime {

namespace {

constexpr std::array<std::uint32_t, 16> argbPalette() {
  std::array<std::uint32_t, 16> argb{};
  for (std::size_t i = 0; i < 16; ++i)
    argb[i] = 0xFF000000u | std::uint32_t{kPalette[i].r} << 16 | std::uint32_t{kPalette[i].g} << 8 | kPalette[i].b;
  return argb;
}
constexpr std::array<std::uint32_t, 16> kArgbPalette = argbPalette();

std::string sdlError(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

// The runs of consecutive rows in `rows`, as (first row, number of rows).
template <typename Visit>
void forEachRun(const ChangedRows& rows, Visit visit) {
  for (int y = 0; y < kScreenHeight;) {
    if (!rows[static_cast<std::size_t>(y)]) {
      ++y;
      continue;
    }
    int end = y + 1;
    while (end < kScreenHeight && rows[static_cast<std::size_t>(end)]) ++end;
    visit(y, end - y);
    y = end;
  }
}

}  // namespace

std::unique_ptr<SdlGpuPicture> SdlGpuPicture::make(SDL_Window* window, PictureMode mode, std::string& error) {
  std::unique_ptr<SdlGpuPicture> self(new SdlGpuPicture());
  self->mode_ = mode;
  self->renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (!self->renderer_) self->renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!self->renderer_) {
    error = sdlError("cannot draw into the window");
    return nullptr;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(self->renderer_, &info);
  // SDL gives 0 when the renderer states no limit; 16384 is then used.
  self->maxTexture_ = {info.max_texture_width > 0 ? info.max_texture_width : 16384,
                       info.max_texture_height > 0 ? info.max_texture_height : 16384};
  self->targetsSupported_ = SDL_RenderTargetSupported(self->renderer_);
  // On failure `self` goes out of scope and its destructor frees the renderer.
  if (!self->makeTextures(error)) return nullptr;
  return self;
}

// Textures go before the renderer, because SDL_DestroyRenderer frees those it still owns and their
// pointers would then dangle.
SdlGpuPicture::~SdlGpuPicture() {
  destroyPicture();
  destroyUpscale();
  if (screenTexture_) SDL_DestroyTexture(screenTexture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
}

std::string SdlGpuPicture::rendererName() const {
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  return info.name ? info.name : "?";
}

// glGetString is looked up at run time through SDL, so the program needs no GL library of its own.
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
  // Opaque: copied, never blended.
  SDL_SetTextureBlendMode(screenTexture_, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(screenTexture_, SDL_ScaleModeNearest);
  // A new texture has no contents yet, so the next show must upload every row, whatever its caller
  // says has changed.
  screenCurrent_ = false;
  upscaleCurrent_ = false;
  return true;
}

void SdlGpuPicture::destroyUpscale() {
  for (SDL_Texture** texture : {&upscaleTexture_, &gapsTexture_}) {
    if (*texture) SDL_DestroyTexture(*texture);
    *texture = nullptr;
  }
  upscaleFactors_ = {};
  upscaleCurrent_ = false;
  // The picture texture is smoothed from the upscale texture, so it has to be made anew with it.
  pictureCurrent_ = false;
}

void SdlGpuPicture::destroyPicture() {
  if (pictureTexture_) SDL_DestroyTexture(pictureTexture_);
  pictureTexture_ = nullptr;
  pictureSize_ = {};
  pictureCurrent_ = false;
}

// The screen texture stays current: it holds plain colours that do not depend on the mode.
void SdlGpuPicture::setMode(PictureMode mode) {
  mode_ = mode;
  upscaleCurrent_ = false;
  pictureCurrent_ = false;
}

// Lost target textures keep their handles but not their contents, so clearing the flags is enough
// to have them redrawn. When all are lost, each is destroyed and the screen texture made again at
// once; the others wait for the next show that needs them.
void SdlGpuPicture::texturesLost(bool all) {
  if (all) {
    pictureTextureRefused_ = false;
    destroyPicture();
    destroyUpscale();
    if (screenTexture_) SDL_DestroyTexture(screenTexture_);
    screenTexture_ = nullptr;
    std::string error;
    if (!makeTextures(error)) std::cerr << "racetime: " << error << "\n";
  }
  upscaleCurrent_ = false;
  pictureCurrent_ = false;
}

void SdlGpuPicture::uploadRows(const Screen& screen, const ChangedRows& rows) {
  if (!screenTexture_) return;
  forEachRun(rows, [&](int first, int count) {
    const SDL_Rect rect{0, first, kScreenWidth, count};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(screenTexture_, &rect, &pixels, &pitch) != 0) return;
    for (int y = 0; y < count; ++y) {
      // Rows are stepped by `pitch`, in bytes, since the locked memory may have rows longer than
      // 640 x 4 = 2560 bytes.
      auto* out = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
      const std::uint8_t* in = screen.row(first + y);
      // The mask keeps the index within the palette's 16 entries.
      for (int x = 0; x < kScreenWidth; ++x) out[x] = kArgbPalette[in[x] & 15];
    }
    SDL_UnlockTexture(screenTexture_);
  });
  screenCurrent_ = true;
}

bool SdlGpuPicture::fitUpscale(PixelSize factors) {
  if (!targetsSupported_) return false;
  const bool gapsWanted = mode_ == PictureMode::scanlines;
  // The textures are kept only if the factors match and a gaps texture exists exactly when scan
  // lines are wanted.
  if (upscaleTexture_ && factors == upscaleFactors_ && (gapsTexture_ != nullptr) == gapsWanted) return true;
  destroyUpscale();
  upscaleTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                      kScreenWidth * factors.width, kScreenHeight * factors.height);
  if (gapsWanted) {
    const std::vector<std::uint8_t> levels = scanlineLevels(factors.height);
    std::vector<std::uint32_t> gaps(static_cast<std::size_t>(kScreenHeight) * levels.size());
    // The levels repeat for each screen row: with a factor of 5, entry 7 belongs to screen row 1
    // and takes level 2. Equal red, green and blue darken without changing the hue.
    for (std::size_t row = 0; row < gaps.size(); ++row) {
      const std::uint32_t level = levels[row % levels.size()];
      gaps[row] = 0xFF000000u | level << 16 | level << 8 | level;
    }
    gapsTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1,
                                     static_cast<int>(gaps.size()));
    if (gapsTexture_) {
      SDL_UpdateTexture(gapsTexture_, nullptr, gaps.data(), sizeof(std::uint32_t));
      SDL_SetTextureScaleMode(gapsTexture_, SDL_ScaleModeNearest);
      // Each row of the upscaled screen times its brightness.
      SDL_SetTextureBlendMode(gapsTexture_, SDL_BLENDMODE_MOD);
    }
  }
  if (!upscaleTexture_ || (gapsWanted && !gapsTexture_)) {
    // Without a target texture the screen is scaled in one step.
    destroyUpscale();
    // Remembered for the life of this object, so later shows go straight to one-step scaling
    // instead of failing again at each.
    targetsSupported_ = false;
    return false;
  }
  SDL_SetTextureBlendMode(upscaleTexture_, SDL_BLENDMODE_NONE);
  // Linear sampling applies when this texture is drawn from, which is the smoothing step; filling
  // it uses the screen texture's nearest-neighbour mode.
  SDL_SetTextureScaleMode(upscaleTexture_, SDL_ScaleModeLinear);
  upscaleFactors_ = factors;
  return true;
}

bool SdlGpuPicture::fitPicture(PixelSize size) {
  if (!targetsSupported_ || pictureTextureRefused_) return false;
  if (pictureTexture_ && size == pictureSize_) return true;
  // This also clears `pictureCurrent_`, so the new texture is filled whole.
  destroyPicture();
  pictureTexture_ =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, size.width, size.height);
  // Without it the picture is smoothed whole at every present (and no
  // present asks for it again).
  if (!pictureTexture_) {
    pictureTextureRefused_ = true;
    return false;
  }
  pictureSize_ = size;
  SDL_SetTextureBlendMode(pictureTexture_, SDL_BLENDMODE_NONE);
  // The copy into the window is one to one or a whole-number enlargement, which must stay sharp.
  SDL_SetTextureScaleMode(pictureTexture_, SDL_ScaleModeNearest);
  return true;
}

// Example: for a 1440 x 1080 picture with factors 3 x 6, `down` is 1200 and `scale` 0.9. If only
// screen row 10 changed, upscaled rows 59 to 66 are drawn, landing at 53.1 with a height of 7.2.
// The fractional target needs SDL_RenderCopyF; rounding it would shift the rows against their
// neighbours.
void SdlGpuPicture::smoothRows(const ChangedRows& rows) {
  SDL_SetRenderTarget(renderer_, pictureTexture_);
  const int across = kScreenWidth * upscaleFactors_.width;
  const int down = kScreenHeight * upscaleFactors_.height;
  // Picture texture rows to an upscaled row.
  const float scale = static_cast<float>(pictureSize_.height) / static_cast<float>(down);
  forEachRun(rows, [&](int first, int count) {
    // The picture rows whose samples reach an upscaled row of the run lie
    // within a row of it either side: drawn from there, each samples the
    // upscale texture where the whole picture's draw would.
    const int top = std::max(0, first * upscaleFactors_.height - 1);
    const int bottom = std::min(down, (first + count) * upscaleFactors_.height + 1);
    const SDL_Rect from{0, top, across, bottom - top};
    const SDL_FRect to{0, static_cast<float>(top) * scale, static_cast<float>(pictureSize_.width),
                       static_cast<float>(bottom - top) * scale};
    SDL_RenderCopyF(renderer_, upscaleTexture_, &from, &to);
  });
  // Null makes the window the target again, as the drawing at the end of show expects.
  SDL_SetRenderTarget(renderer_, nullptr);
}

void SdlGpuPicture::upscaleRows(const ChangedRows& rows) {
  SDL_SetRenderTarget(renderer_, upscaleTexture_);
  const PixelSize f = upscaleFactors_;
  forEachRun(rows, [&](int first, int count) {
    const SDL_Rect from{0, first, kScreenWidth, count};
    // With a height factor of 6, a run of 2 rows from row 10 fills upscaled rows 60 to 71.
    const SDL_Rect to{0, first * f.height, kScreenWidth * f.width, count * f.height};
    SDL_RenderCopy(renderer_, screenTexture_, &from, &to);
    if (gapsTexture_) {
      const SDL_Rect gaps{0, to.y, 1, to.h};
      // The one-pixel-wide gaps are stretched across the row and multiplied into it. The copy
      // above has just overwritten these rows, so darkening does not build up from show to show.
      SDL_RenderCopy(renderer_, gapsTexture_, &gaps, &to);
    }
  });
  SDL_SetRenderTarget(renderer_, nullptr);
}

void SdlGpuPicture::show(const Screen& screen, const ChangedRows& changed) {
  // `changed` is relative to the last picture, so it is of use only if the texture still holds
  // that one.
  const ChangedRows uploaded = screenCurrent_ ? changed : ChangedRows{}.set();
  if (uploaded.any()) uploadRows(screen, uploaded);
  PixelSize output;
  SDL_GetRendererOutputSize(renderer_, &output.width, &output.height);
  PixelRect picture;
  SDL_Texture* source = screenTexture_;
  if (mode_ == PictureMode::sharp) {
    picture = sharpRect(output);
  } else {
    picture = pictureRect(output);
    const PixelSize factors = upscaleFactors({picture.width, picture.height}, maxTexture_);
    // Along an axis where a whole-number factor fills the picture there is
    // nothing to smooth: the last copy upscales it, with nearest-neighbour
    // sampling. The scan lines' gaps lie in the upscaled rows.
    const bool wholeAcross = picture.width == kScreenWidth * factors.width;
    const bool wholeDown = picture.height == kScreenHeight * factors.height && mode_ != PictureMode::scanlines;
    if (!wholeAcross || !wholeDown) {
      const PixelSize smoothed{wholeAcross ? kScreenWidth : picture.width, wholeDown ? kScreenHeight : picture.height};
      const bool viaPicture = fitPicture(smoothed);
      // Without a picture texture the upscale texture goes to the window with linear sampling, so
      // it needs the full factors; a factor of 1 would blur the pixels there.
      const PixelSize upscale =
          viaPicture ? PixelSize{wholeAcross ? 1 : factors.width, wholeDown ? 1 : factors.height} : factors;
      // This must come before `upscaleCurrent_` is read, as replacing the texture clears the flag.
      // fitPicture above does the same for `pictureCurrent_`.
      if (fitUpscale(upscale)) {
        upscaleRows(upscaleCurrent_ ? uploaded : ChangedRows{}.set());
        source = upscaleTexture_;
        if (viaPicture) {
          // An upscale texture redrawn whole can differ in any row, so the picture is then
          // smoothed whole as well.
          smoothRows(pictureCurrent_ && upscaleCurrent_ ? uploaded : ChangedRows{}.set());
          source = pictureTexture_;
        }
      }
    }
  }
  // A stage skipped in this show has missed its changed rows, so its flag falls and its next use
  // redraws it whole.
  upscaleCurrent_ = source != screenTexture_ && upscaleTexture_ != nullptr;
  pictureCurrent_ = source == pictureTexture_ && pictureTexture_ != nullptr;
  // Black bars around the picture, and not under it: each pixel is drawn
  // once.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  const int right = picture.x + picture.width, bottom = picture.y + picture.height;
  // The window is drawn in full each time, since its contents are not kept after a present. For a
  // 1440 x 1080 picture centred in 1920 x 1080, the side bars are 240 wide and the top and bottom
  // ones, of no height, are skipped.
  const SDL_Rect bars[] = {{0, 0, output.width, picture.y},
                           {0, bottom, output.width, output.height - bottom},
                           {0, picture.y, picture.x, picture.height},
                           {right, picture.y, output.width - right, picture.height}};
  for (const SDL_Rect& bar : bars)
    if (bar.w > 0 && bar.h > 0) SDL_RenderFillRect(renderer_, &bar);
  const SDL_Rect target{picture.x, picture.y, picture.width, picture.height};
  // The whole source is stretched to the picture's rectangle, whichever stage it comes from; its
  // scale mode decides between sharp and smooth.
  SDL_RenderCopy(renderer_, source, nullptr, &target);
  SDL_RenderPresent(renderer_);
}

}  // namespace racetime
