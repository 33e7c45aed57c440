// The floor of the window's renderer path during a race: a window made for
// GL from the start, a 640 x 200 streaming texture of which a dozen rows
// change at each pass (as in a race), uploaded alone, and one smoothed draw
// of it into the 4:3 picture, at one pass per clock tick (65536 / 1193180 s).
// Its picture is not racetime's (one smooth scale is blurrier); it is the
// least work any picture of the screen through SDL's renderer takes.
// bench/window_race.sh runs it beside racetime, in the same rounds.
// Usage: window_floor WIDTHxHEIGHT SECONDS
// Prints: the CPU time of the whole program (the GL driver's threads with
// it) as a share of one core, the presents and their average length.

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 200;
// One race pass: a clock tick.
constexpr long long kPassNanos = 65536LL * 1'000'000'000LL / 1193180;

long long nanosOf(clockid_t clock) {
  timespec time{};
  clock_gettime(clock, &time);
  return time.tv_sec * 1'000'000'000LL + time.tv_nsec;
}

}  // namespace

int main(int argc, char** argv) {
  int width = 0, height = 0;
  double seconds = 0;
  if (argc != 3 || std::sscanf(argv[1], "%dx%d", &width, &height) != 2 || std::sscanf(argv[2], "%lf", &seconds) != 1) {
    std::fprintf(stderr, "usage: window_floor WIDTHxHEIGHT SECONDS\n");
    return 2;
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "window_floor: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("window_floor", 0, 0, width, height, SDL_WINDOW_OPENGL);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  SDL_Texture* texture =
      renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight)
               : nullptr;
  if (!texture) {
    std::fprintf(stderr, "window_floor: %s\n", SDL_GetError());
    return 1;
  }
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer, &info);

  // The 4:3 picture, centred.
  int pictureWidth = width, pictureHeight = width * 3 / 4;
  if (pictureHeight > height) {
    pictureHeight = height;
    pictureWidth = height * 4 / 3;
  }
  const SDL_Rect picture{(width - pictureWidth) / 2, (height - pictureHeight) / 2, pictureWidth, pictureHeight};

  std::vector<std::uint32_t> rows(static_cast<std::size_t>(kWidth) * kHeight, 0xFF000000u);
  SDL_UpdateTexture(texture, nullptr, rows.data(), kWidth * 4);
  // The dozen rows a pass changes: two bars growing, and the readouts' row.
  constexpr int kFirstChanged = 150;
  constexpr int kChanged = 12;

  const long long passes = static_cast<long long>(seconds * 1e9 / kPassNanos);
  const long long start = nanosOf(CLOCK_MONOTONIC);
  const long long cpuStart = nanosOf(CLOCK_PROCESS_CPUTIME_ID);
  long long presentNanos = 0;
  for (long long pass = 0; pass < passes; ++pass) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    const long long before = nanosOf(CLOCK_MONOTONIC);
    const int end = static_cast<int>(pass % kWidth);
    for (int y = kFirstChanged; y < kFirstChanged + kChanged; ++y)
      rows[static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(end)] = 0xFF55FF55u;
    const SDL_Rect changed{0, kFirstChanged, kWidth, kChanged};
    SDL_UpdateTexture(texture, &changed, &rows[static_cast<std::size_t>(kFirstChanged) * kWidth], kWidth * 4);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, &picture);
    SDL_RenderPresent(renderer);
    presentNanos += nanosOf(CLOCK_MONOTONIC) - before;
    const long long due = start + (pass + 1) * kPassNanos;
    const timespec wake{static_cast<time_t>(due / 1'000'000'000LL), static_cast<long>(due % 1'000'000'000LL)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) != 0) {
    }
  }
  const double cpu = static_cast<double>(nanosOf(CLOCK_PROCESS_CPUTIME_ID) - cpuStart);
  const double wall = static_cast<double>(nanosOf(CLOCK_MONOTONIC) - start);
  std::printf("%dx%d, the one-pass floor (%s): the program %.1f%% of one core; %lld presents of %.2f ms\n", width,
              height, info.name, cpu / wall * 100, passes, static_cast<double>(presentNanos) / passes / 1e6);
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
