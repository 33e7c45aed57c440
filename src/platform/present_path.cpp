/*
 * Gathers what a choice between presenting by gpu or cpu can rest on: a user's setting, the driver
 * and renderer names, and measured processor time. Only PresentCost keeps state, fed one present
 * at a time.
 */
#include "platform/present_path.h"

#include <ctime>

namespace racetime {

std::optional<PresentPath> chosenPresentPath(const char* value, std::string& warning) {
  if (!value || !*value) return std::nullopt;
  const std::string_view name(value);
  if (name == "gpu") return PresentPath::gpu;
  if (name == "cpu") return PresentPath::cpu;
  warning =
      std::string(kPresentPathVariable) + "=" + value + " is neither gpu nor cpu: the path is chosen as without it";
  return std::nullopt;
}

PresentStart presentStart(std::string_view videoDriver) {
  return videoDriver == "x11" ? PresentStart::cpu : PresentStart::probeRenderer;
}

bool rendererOnCpu(std::string_view sdlRenderer, std::string_view glRenderer) {
  if (sdlRenderer == "software") return true;
  for (const std::string_view mesaOnCpu : {"llvmpipe", "softpipe", "swrast"})
    if (glRenderer.find(mesaOnCpu) != std::string_view::npos) return true;
  return false;
}

Nanos processCpuTime() {
  timespec time{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
  return time.tv_sec * kNanosPerSecond + time.tv_nsec;
}

void PresentCost::add(Nanos cpu) {
  // The first present is left out of the total and the count.
  if (!firstSeen_) {
    firstSeen_ = true;
    return;
  }
  if (done()) return;
  ++presents_;
  total_ += cpu;
}

// Multiplying instead of dividing keeps the fraction: 3 presents totalling 10 cost more than 3
// each, though 10 / 3 is 3 in integers.
bool PresentCost::costlierThan(Nanos cpuPicture) const { return presents_ > 0 && total_ > cpuPicture * presents_; }

}  // namespace racetime
