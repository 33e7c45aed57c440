#pragma once
// How the window's picture is made. Through the renderer (GL on a GPU): the
// screen as a texture, upscaled and smoothed by the GPU, a cheap present
// there. On the CPU: the picture built by the program from the rows that
// changed, and only those rows sent to the window. Where GL itself runs on
// the CPU (Mesa's llvmpipe or softpipe, a virtual machine, remote desktop) or
// SDL gives its software renderer, the renderer's present costs a whole-window
// upscale and smoothing on the CPU at every pass, and the CPU path costs a
// hundredth of it; on X11 the CPU path sends its rows by shared memory and
// spares the program the start of a GL driver, so it is used there whatever
// draws. Elsewhere the renderer's path is kept, measured over its first
// presents, and left for the CPU path when those cost the program more than
// a whole CPU picture. RACETIME_PRESENT=gpu or cpu chooses instead.

#include <optional>
#include <string>
#include <string_view>

#include "console/platform.h"

namespace racetime {

enum class PresentPath { gpu, cpu };

// The environment variable that chooses the path.
constexpr const char* kPresentPathVariable = "RACETIME_PRESENT";

// The path RACETIME_PRESENT chooses: gpu or cpu; nothing when it is unset or
// empty, and also for any other value, which sets `warning` (one line).
std::optional<PresentPath> chosenPresentPath(const char* value, std::string& warning);

// How the path is found at the start, with nothing chosen: on X11 the CPU
// path at once; elsewhere the renderer is made and looked at.
enum class PresentStart { cpu, probeRenderer };
PresentStart presentStart(std::string_view videoDriver);

// Whether the renderer draws on the CPU: SDL's software renderer, or GL of
// Mesa's llvmpipe, softpipe or swrast (`glRenderer`, empty when not GL).
bool rendererOnCpu(std::string_view sdlRenderer, std::string_view glRenderer);

// The CPU time the whole program has used so far, its threads together.
Nanos processCpuTime();

// The renderer's first presents, measured in the CPU time of the whole
// program (a GL driver's threads included). The very first, which makes the
// renderer's textures and programs, is left out.
class PresentCost {
 public:
  static constexpr int kPresentsMeasured = 8;
  // Called with each present's CPU time, the first included, until done().
  void add(Nanos cpu);
  bool done() const { return presents_ == kPresentsMeasured; }
  // Whether the renderer's presents, on average, cost more than
  // `cpuPicture`, the CPU time of a whole picture made on the CPU.
  bool costlierThan(Nanos cpuPicture) const;

 private:
  bool firstSeen_ = false;
  int presents_ = 0;
  Nanos total_ = 0;
};

}  // namespace racetime
