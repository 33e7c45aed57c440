#pragma once
// The window and how its picture is made (see platform/present_path): on
// the CPU from the rows that changed, or through SDL's renderer.

#include <SDL.h>

#include <memory>
#include <string>

#include "console/screen.h"
#include "platform/present_path.h"
#include "platform/presenter.h"
#include "platform/sdl/sdl_cpu_picture.h"
#include "platform/sdl/sdl_gpu_picture.h"
#include "platform/sdl/sdl_options.h"
#include "system/time/nanos.h"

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
  // The picture drawn from the next show on.
  void setPictureMode(PictureMode mode);
  PictureMode pictureMode() const { return mode_; }
  // Called as the window's size changes: a size out of full screen is the
  // one to keep.
  void sizeChanged();
  // What the window's user has changed since it opened (its size out of full
  // screen, full screen, its picture mode), as it is now; the rest absent.
  WindowSettings changedSettings() const;

  // The time between two display refreshes.
  Nanos refreshInterval() const { return refreshInterval_; }
  // How the picture is made, in words (for the present log).
  std::string pathName() const;

 private:
  SdlWindow() = default;
  // The CPU path from here on, instead of the renderer's; false when the
  // window has no surface for it (`error` says why).
  bool useCpu(std::string& error);

  SDL_Window* window_ = nullptr;
  PictureMode mode_ = PictureMode::smooth;
  // The window's last size out of full screen.
  PixelSize windowedSize_;
  // How it opened.
  PixelSize openedSize_;
  bool openedFullscreen_ = false;
  PictureMode openedMode_ = PictureMode::smooth;
  // One of the two makes the picture.
  std::unique_ptr<SdlGpuPicture> gpu_;
  std::unique_ptr<SdlCpuPicture> cpu_;
  // The renderer's first presents, while they are measured against the CPU
  // path's.
  bool measuring_ = false;
  PresentCost gpuCost_;
  Nanos refreshInterval_ = 0;
};

}  // namespace racetime
