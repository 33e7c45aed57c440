/*
 * Checks the steps that settle how pictures are presented: the written choice, the video driver's
 * name, the renderer's names and the measured cost of presenting. The first three are checked as
 * plain calls, mostly from tables of cases, while the cost is an object whose result depends on
 * the order of its adds. No window or renderer is opened here.
 */
#include "platform/present_path.h"

#include <gtest/gtest.h>

namespace racetime {
namespace {

TEST(ChosenPresentPath, GpuOrCpuChooseAndAnythingElseIsSaidAndLeftOut) {
  struct Case {
    const char* value;
    std::optional<PresentPath> path;
    bool warned;
  } cases[] = {
      {nullptr, std::nullopt, false},   {"", std::nullopt, false},   {"gpu", PresentPath::gpu, false},
      {"cpu", PresentPath::cpu, false}, {"GPU", std::nullopt, true}, {"auto", std::nullopt, true},
  };
  for (const Case& c : cases) {
    // Declared inside the loop so that each case starts with an empty text; a warning left from
    // "GPU" would otherwise count against a later case.
    std::string warning;
    EXPECT_EQ(chosenPresentPath(c.value, warning), c.path) << (c.value ? c.value : "unset");
    EXPECT_EQ(!warning.empty(), c.warned) << (c.value ? c.value : "unset");
  }
  std::string warning;
  chosenPresentPath("fast", warning);
  EXPECT_EQ(warning, "RACETIME_PRESENT=fast is neither gpu nor cpu: the path is chosen as without it");
}

TEST(PresentStart, X11GoesToTheCpuAtOnceOtherDriversLookAtTheRenderer) {
  EXPECT_EQ(presentStart("x11"), PresentStart::cpu);
  EXPECT_EQ(presentStart("wayland"), PresentStart::probeRenderer);
  EXPECT_EQ(presentStart("kmsdrm"), PresentStart::probeRenderer);
}

TEST(RendererOnCpu, SdlsSoftwareRendererAndMesasCpuDriversDrawOnTheCpu) {
  struct Case {
    const char* sdl;
    const char* gl;
    bool onCpu;
  } cases[] = {
      {"software", "", true},
      {"opengl", "llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"opengles2", "softpipe", true},
      {"opengl", "Software Rasterizer (swrast)", true},
      {"opengl", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"opengl", "NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
      {"opengles2", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(rendererOnCpu(c.sdl, c.gl), c.onCpu) << c.sdl << " / " << c.gl;
}

TEST(PresentCost, TheRenderersFirstPresentsButTheVeryFirstAgainstAWholeCpuPicture) {
  PresentCost cost;
  cost.add(900 * kNanosPerMilli);  // the first: left out
  EXPECT_FALSE(cost.costlierThan(0)) << "nothing measured yet";
  // Presents of 5 ms and 3 ms alternate, starting with 5, so over an even number of them the
  // average is exactly 4 ms. The two limits below, 4 ms less a nanosecond and 4 ms itself, show
  // that the comparison is strict and that neither the 900 ms nor the 1000 ms outlier entered the
  // result.
  for (int i = 0; i < PresentCost::kPresentsMeasured; ++i) {
    EXPECT_FALSE(cost.done());
    cost.add((i % 2 ? 3 : 5) * kNanosPerMilli);
  }
  EXPECT_TRUE(cost.done());
  cost.add(1000 * kNanosPerMilli);  // after the measurement: left out
  EXPECT_TRUE(cost.costlierThan(4 * kNanosPerMilli - 1));
  EXPECT_FALSE(cost.costlierThan(4 * kNanosPerMilli));
}

}  // namespace
}  // namespace racetime
