// Lines, boxes, ellipses, arcs, pie slices and the flood fill, pixel for pixel.

#include "console/graphics/graphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "console/text/text_output.h"
#include "support/test_console.h"
#include "system/runtime_error.h"

namespace racetime {
namespace {

using Pixel = std::pair<int, int>;
using Pixels = std::set<Pixel>;
constexpr double kPi = std::numbers::pi;

// Every pixel that is not black.
Pixels litPixels(const Screen& screen) {
  Pixels lit;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (screen.at(x, y) != 0) lit.insert({x, y});
  return lit;
}

// Counts over the whole screen, so a stray pixel far from the shape still changes the result.
int countColour(const Screen& screen, int colour) {
  int count = 0;
  for (auto pixel : screen.pixels) count += pixel == colour;
  return count;
}

// The error number a drawing call fails with, or 0.
int errorOf(const std::function<void()>& draw) {
  try {
    draw();
  } catch (const RuntimeError& e) {
    // This check does not end the function, so the error number is still returned when the place
    // is wrong. Exceptions of other types are not caught and fail the test themselves.
    EXPECT_EQ(e.place, place::graphics);
    return e.errorNumber;
  }
  return 0;
}

// GoogleTest builds a new fixture for each test, so no pixels or last point carry over between
// tests. The references must stay below the console they refer to, because members are initialised
// in the order they are declared.
struct GraphicsTest : testing::Test {
  TestConsole test;
  Console& console = test.console;
  Screen& screen = console.screen;
};

// --- Rounding, range and lastPoint -----------------------------------------

TEST_F(GraphicsTest, CoordinatesRoundHalfToEven) {
  struct Case {
    double x, y;
    Pixel pixel;
  };
  // A tie goes to the even neighbour: 2.5 gives 2 but 3.5 gives 4, and 638.5 gives 638. Rounding
  // halves up would give 3 and 639. A line whose two ends are equal lights one pixel, which shows
  // the rounded point directly.
  const Case cases[] = {
      {2.5, 3.5, {2, 4}},   {3.5, 0.5, {4, 0}},     {1.4999, 198.5, {1, 198}},
      {-0.5, -0.5, {0, 0}}, {638.5, 1.5, {638, 2}}, {10.51, 20.49, {11, 20}},
  };
  for (const auto& c : cases) {
    // Pixels from the case before would be collected too, so tables that compare the lit pixels
    // clear the screen for each case.
    clearScreen(console);
    drawLine(console, c.x, c.y, c.x, c.y, 7);
    EXPECT_EQ(litPixels(screen), Pixels{c.pixel}) << c.x << ", " << c.y;
  }
}

// clang-format off
TEST_F(GraphicsTest, RoundedValuesOutsideSixteenBitsFailWithErrorSix) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Value {
    double v;
    int error;
  };
  // The range is tested after rounding. 32767.4 becomes 32767 and fits, while 32767.5 is a tie
  // that goes to the even 32768 and fails. At the other end -32768.5 becomes -32768 and fits, and
  // -32768.6 becomes -32769 and fails.
  const Value values[] = {{32767.4, 0}, {32767.5, 6}, {-32768.5, 0}, {-32768.6, 6},
                          {1e9, 6},     {nan, 6},     {-inf, 6}};
  // Each entry puts the tested value into one argument and keeps the others in range, so an error
  // can only come from that argument. Values that fit are far off the screen and must still be
  // accepted.
  const std::vector<std::pair<std::string, std::function<void(double)>>> primitives = {
      {"line x1", [&](double v) { drawLine(console, v, 0, 5, 5, 1); }},
      {"line y2", [&](double v) { drawLine(console, 0, 0, 5, v, 1); }},
      {"box x2", [&](double v) { drawBox(console, 0, 0, v, 5, 1); }},
      {"fill box y1", [&](double v) { fillBox(console, 0, v, 5, 5, 1); }},
      {"ellipse cx", [&](double v) { drawEllipse(console, v, 100, 10, 1); }},
      {"ellipse cy", [&](double v) { drawEllipse(console, 320, v, 10, 1, ArcAngles{1, 2}); }},
      {"ellipse r", [&](double v) { drawEllipse(console, 320, 100, v, 1); }},
      {"fill seed y", [&](double v) { fillArea(console, 320, v, 1, 1); }},
  };
  for (const auto& primitive : primitives)
    for (const auto& value : values)
      EXPECT_EQ(errorOf([&] { primitive.second(value.v); }), value.error) << primitive.first << " " << value.v;
}
// clang-format on

TEST_F(GraphicsTest, EllipseRadiusAfterAspectIsRangeChecked) {
  // Above 1 the aspect divides the x radius: 100 / 1e6 rounds to 0, which fits. An aspect of -1e6
  // is not above 1, so it multiplies the y radius to -1e8, far outside sixteen bits.
  EXPECT_EQ(errorOf([&] { drawEllipse(console, 320, 100, 100, 1, {}, 1e6); }), 0);
  EXPECT_EQ(errorOf([&] { drawEllipse(console, 320, 100, 100, 1, {}, -1e6); }), 6);
  EXPECT_EQ(errorOf([&] { drawEllipse(console, 320, 100, 100, 1, {}, std::nan("")); }), 6);
  // The angles are checked as well as the radii: one that is not a number fails with the same
  // error.
  EXPECT_EQ(errorOf([&] { drawEllipse(console, 320, 100, 10, 1, ArcAngles{std::nan(""), 1}); }), 6);
}

TEST_F(GraphicsTest, EachPrimitiveSetsLastPoint) {
  struct Case {
    std::string name;
    std::function<void()> draw;
    Point expected;
  };
  const std::vector<Case> cases = {
      {"line: its second end, uncut", [&] { drawLine(console, 1, 2, 700.4, -3.5, 1); }, {700, -4}},
      {"box: the second corner as given", [&] { drawBox(console, 50, 60, 10.5, 20, 1); }, {10, 20}},
      {"filled box off the screen", [&] { fillBox(console, -9, -9, -20, -30, 1); }, {-20, -30}},
      {"ellipse: the centre",
       [&] {
         drawEllipse(console, 550.5, 129.5, 30, 1, ArcAngles{-1, -2});
       },
       {550, 130}},
      {"fill: the seed", [&] { fillArea(console, 100.5, 50.5, 3, 3); }, {100, 50}},
      {"fill seeded off the screen", [&] { fillArea(console, -5, 300, 3, 3); }, {-5, 300}},
  };
  for (const auto& c : cases) {
    // Neither coordinate of this start value equals the expected one in any case, so a call that
    // sets only x, only y or nothing is caught.
    console.lastPoint = {320, 100};
    c.draw();
    EXPECT_EQ(console.lastPoint.x, c.expected.x) << c.name;
    EXPECT_EQ(console.lastPoint.y, c.expected.y) << c.name;
  }
}

// 33 is 2 * 16 + 1 and draws in 1. The remainder is not negative: -1 gives 15, where the C++ %
// operator would give -1.
TEST_F(GraphicsTest, ColoursAreTakenModuloSixteen) {
  drawLine(console, 0, 0, 0, 0, 33);
  fillBox(console, 2, 0, 2, 0, 16 + 14);
  drawLine(console, 4, 0, 4, 0, -1);
  EXPECT_EQ(screen.at(0, 0), 1);
  EXPECT_EQ(screen.at(2, 0), 14);
  EXPECT_EQ(screen.at(4, 0), 15);
}

// --- Lines -------------------------------------------------------------------

struct LineCase {
  std::string name;
  double x1, y1, x2, y2;
  Pixels expected;
};

// The decision value starts at 2 * minor - major and the line steps sideways when it is 0 or more.
// For (0, 0) to (4, 2) it starts at 4 - 4 = 0, so the first move already steps to (1, 1); it then
// goes to -4, back to 0 and to -4, giving (2, 1), (3, 2) and (4, 2). The start matters at such
// ties: the rising line walked from (4, 0) would pass (3, 1) and (1, 2) instead of (3, 0) and (1,
// 1).
TEST_F(GraphicsTest, LinesFollowTheBresenhamRuleFromTheEndWithTheSmallerX) {
  const std::vector<LineCase> cases = {
      {"one pixel", 10, 10, 10, 10, {{10, 10}}},
      {"decision 0 at the start steps", 0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
      {"the same line backwards", 4, 2, 0, 0, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
      {"rising, walked from the left", 4, 0, 0, 2, {{0, 2}, {1, 1}, {2, 1}, {3, 0}, {4, 0}}},
      {"steep: y is the major axis", 0, 0, 2, 4, {{0, 0}, {1, 1}, {1, 2}, {2, 3}, {2, 4}}},
      {"steep and rising", 2, 0, 0, 4, {{0, 4}, {1, 3}, {1, 2}, {2, 1}, {2, 0}}},
      {"equal extents: 45 degrees", 3, 3, 0, 0, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {"flat with a late step", 0, 0, 5, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 1}}},
      {"horizontal", 7, 5, 3, 5, {{3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}}},
      {"vertical", 1, 9, 1, 6, {{1, 6}, {1, 7}, {1, 8}, {1, 9}}},
  };
  for (const auto& c : cases) {
    clearScreen(console);
    drawLine(console, c.x1, c.y1, c.x2, c.y2, 12);
    EXPECT_EQ(litPixels(screen), c.expected) << c.name;
  }
}

TEST_F(GraphicsTest, LinesAreCutAtTheScreenEdges) {
  Pixels row50, column320;
  for (int x = 0; x < kScreenWidth; ++x) row50.insert({x, 50});
  for (int y = 100; y < kScreenHeight; ++y) column320.insert({320, y});
  // A line is first cut to the screen, the cut point is rounded half to even, and the walk then
  // runs between the new ends. From (-1, 0) to (1, 1) it meets x = 0 at y 0.5, so it starts at (0,
  // 0). From (-2, 1) to (1, -2) it meets x = 0 at y -1, already above the screen, so nothing is
  // drawn.
  const std::vector<LineCase> cases = {
      {"the on-screen part of a line through a whole pixel", -4, -2, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
      {"45 degrees, both ends off", -10, -10, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {"cut at y 0.5 rounds to 0", -1, 0, 1, 1, {{0, 0}, {1, 1}}},
      {"cut at y 1.5 rounds to 2", -1, 1, 1, 2, {{0, 2}, {1, 2}}},
      {"through the bottom right corner", 638, 198, 641, 201, {{638, 198}, {639, 199}}},
      {"only the corner pixel", -1, 1, 1, -1, {{0, 0}}},
      {"passing outside the corner", -2, 1, 1, -2, {}},
      {"wholly above the screen", -5, -1, 700, -1, {}},
      {"wholly right of the screen", 640, 0, 900, 199, {}},
      {"both ends off, across", -100, 50, 800, 50, row50},
      {"down past the bottom", 320, 100, 320, 500, column320},
  };
  for (const auto& c : cases) {
    clearScreen(console);
    drawLine(console, c.x1, c.y1, c.x2, c.y2, 3);
    EXPECT_EQ(litPixels(screen), c.expected) << c.name;
  }
}

TEST_F(GraphicsTest, ALineCutAtTheRightEdgeIsTheLineToItsCutPoint) {
  // 100 * 639 / 700 = 91.29: the cut point is (639, 91).
  drawLine(console, 0, 0, 700, 100, 5);
  const Pixels cut = litPixels(screen);
  clearScreen(console);
  drawLine(console, 0, 0, 639, 91, 5);
  EXPECT_EQ(cut, litPixels(screen));
  // The line is flatter than 45 degrees, so it has one pixel in each of the 640 columns.
  EXPECT_EQ(cut.size(), 640u);
  EXPECT_TRUE(cut.contains({639, 91}));

  // The cut end has the larger x here, so the walk starts at the same end
  // either way round.
  clearScreen(console);
  drawLine(console, 700, 100, 0, 0, 5);
  EXPECT_EQ(cut, litPixels(screen));
}

TEST_F(GraphicsTest, ALineCutAtTheLeftEdgeIsWalkedFromItsCutPoint) {
  // (-30, 0) to (60, 30) meets x = 0 at the whole pixel (0, 10).
  drawLine(console, 60, 30, -30, 0, 9);
  const Pixels cut = litPixels(screen);
  clearScreen(console);
  drawLine(console, 0, 10, 60, 30, 9);
  EXPECT_EQ(cut, litPixels(screen));
  // Steep, cut at the top and the bottom: (10, -100)-(11, 300) crosses y = 0
  // at x 10.25 and y = 199 at x 10.7475.
  clearScreen(console);
  drawLine(console, 11, 300, 10, -100, 9);
  const Pixels steep = litPixels(screen);
  clearScreen(console);
  // The two crossings round to x 10 and x 11, which gives the ends of this comparison line.
  drawLine(console, 10, 0, 11, 199, 9);
  EXPECT_EQ(steep, litPixels(screen));
}

// --- Boxes -------------------------------------------------------------------

TEST_F(GraphicsTest, BoxOutlineIncludesItsCornersInAnyCornerOrder) {
  // The same box by each pair of opposite corners, in both orders.
  const double corners[][4] = {{312, 82, 318, 84}, {318, 82, 312, 84}, {312, 84, 318, 82}, {318, 84, 312, 82}};
  for (const auto& c : corners) {
    clearScreen(console);
    drawBox(console, c[0], c[1], c[2], c[3], 4);
    // The window reaches four pixels past the box on each side, so a corner or side drawn too far
    // shows up with its position.
    for (int y = 78; y <= 88; ++y)
      for (int x = 308; x <= 322; ++x) {
        const bool inside = x >= 312 && x <= 318 && y >= 82 && y <= 84;
        const bool edge = inside && (x == 312 || x == 318 || y == 82 || y == 84);
        EXPECT_EQ(screen.at(x, y), edge ? 4 : 0) << x << ", " << y << " corners " << c[0] << "," << c[1];
      }
    // Top and bottom rows have 7 pixels each, and the one row between them adds a pixel on each
    // side, 16 in all. Corners drawn twice count once.
    EXPECT_EQ(countColour(screen, 4), 7 + 7 + 1 + 1);
  }
}

TEST_F(GraphicsTest, BoxEdgesOffTheScreenAreClipped) {
  drawBox(console, -5, 10, 10, 20, 2);
  // The left side lies at x = -5 and is dropped, not moved to the edge: at x = 0 only the pixels
  // of the top and bottom rows are lit.
  Pixels expected;
  for (int x = 0; x <= 10; ++x) expected.insert({{x, 10}, {x, 20}});
  for (int y = 10; y <= 20; ++y) expected.insert({10, y});
  EXPECT_EQ(litPixels(screen), expected);

  // A box of no width is a vertical line.
  clearScreen(console);
  drawBox(console, 120, 0, 120, 85, 1);
  EXPECT_EQ(countColour(screen, 1), 86);
  EXPECT_EQ(screen.at(120, 0), 1);
  EXPECT_EQ(screen.at(120, 85), 1);
}

TEST_F(GraphicsTest, FilledBoxSetsExactlyItsPixelsOnTheScreen) {
  struct Case {
    std::string name;
    double x1, y1, x2, y2;
    int left, top, right, bottom;  // the expected pixels; left > right for none
  };
  const std::vector<Case> cases = {
      {"off the top left", -10, -10, 5, 5, 0, 0, 5, 5},
      {"corners reversed", 9, 7, 2, 3, 2, 3, 9, 7},
      {"one pixel", 639, 199, 639, 199, 639, 199, 639, 199},
      {"beyond every side", -100, -100, 1000, 1000, 0, 0, 639, 199},
      {"off the bottom right", 630, 190, 700, 250, 630, 190, 639, 199},
      {"wholly off to the left", -20, 5, -1, 50, 1, 0, 0, 0},
      {"wholly below", 5, 200, 50, 260, 1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    clearScreen(console);
    fillBox(console, c.x1, c.y1, c.x2, c.y2, 6);
    int expectedCount = 0;
    if (c.left <= c.right) {
      // Both ends are included. With corners (9, 7) and (2, 3) the box covers 8 columns and 5
      // rows, 40 pixels. The corner checks catch a shifted box, the count one that is too large or
      // has holes.
      expectedCount = (c.right - c.left + 1) * (c.bottom - c.top + 1);
      EXPECT_EQ(screen.at(c.left, c.top), 6) << c.name;
      EXPECT_EQ(screen.at(c.right, c.bottom), 6) << c.name;
      EXPECT_EQ(screen.at(c.left, c.bottom), 6) << c.name;
      EXPECT_EQ(screen.at(c.right, c.top), 6) << c.name;
    }
    EXPECT_EQ(countColour(screen, 6), expectedCount) << c.name;
  }
}

// --- Ellipses ----------------------------------------------------------------

// The upper-right quarter of the radius-30 ellipse with the default aspect
// (rx 30, ry 13) as (X, Y) from the centre, Y upwards.
std::vector<Pixel> radius30Quadrant() {
  std::vector<Pixel> points;
  // Adds the pixels of one row, both ends included. The flat top of the curve is given in such
  // runs, the steep side point by point.
  auto run = [&](int from, int to, int y) {
    for (int x = from; x <= to; ++x) points.push_back({x, y});
  };
  run(0, 8, 13);
  run(9, 13, 12);
  run(14, 17, 11);
  run(18, 20, 10);
  run(21, 22, 9);
  run(23, 24, 8);
  for (Pixel p : {Pixel{25, 7}, {26, 6}, {27, 6}, {28, 5}, {29, 4}, {29, 3}, {30, 2}, {30, 1}, {30, 0}})
    points.push_back(p);
  return points;
}

// Reflects the quarter into all four. Y points upwards in the quarter and downwards on the screen,
// hence cy - y for the upper half. Points on an axis fall on their own mirror image, and the set
// keeps them once: (0, 13) about (550, 130) gives just (550, 117) and (550, 143).
Pixels mirrored(const std::vector<Pixel>& quadrant, int cx, int cy) {
  Pixels all;
  for (auto [x, y] : quadrant) all.insert({{cx + x, cy - y}, {cx - x, cy - y}, {cx - x, cy + y}, {cx + x, cy + y}});
  return all;
}

// Draws on a console of its own, so the screen under test is untouched. The line tests above check
// drawLine pixel by pixel; the tests that use this check which lines an ellipse adds.
Pixels linePixels(double x1, double y1, double x2, double y2) {
  TestConsole scratch;
  drawLine(scratch.console, x1, y1, x2, y2, 15);
  return litPixels(scratch.console.screen);
}

Pixels unite(Pixels a, const Pixels& b) {
  a.insert(b.begin(), b.end());
  return a;
}

TEST_F(GraphicsTest, DefaultAspectIsFiveTwelfthsInSinglePrecision) {
  // The constant has to lie just above 5/12. For radius 30 the y radius is then slightly more than
  // 12.5 and rounds to 13, as the quarter above expects. 5.0f / 12.0f lies just below 5/12 and
  // would give 12.
  EXPECT_GT(static_cast<double>(kDefaultAspect), 5.0 / 12.0);
  EXPECT_EQ(std::nextafter(kDefaultAspect, 0.0f), 5.0f / 12.0f);
}

TEST_F(GraphicsTest, Radius30EllipseIsTracedPointForPoint) {
  drawEllipse(console, 550, 130, 30, 9);
  EXPECT_EQ(litPixels(screen), mirrored(radius30Quadrant(), 550, 130));
  for (Pixel extreme : {Pixel{580, 130}, {520, 130}, {550, 117}, {550, 143}})
    EXPECT_EQ(screen.at(extreme.first, extreme.second), 9);
  // The pixels one step beyond the right and top extremes must stay black.
  EXPECT_EQ(screen.at(581, 130), 0);
  EXPECT_EQ(screen.at(550, 116), 0);
  EXPECT_EQ(console.lastPoint.x, 550);
  EXPECT_EQ(console.lastPoint.y, 130);
}

TEST_F(GraphicsTest, EllipseRadiiFollowTheAspect) {
  struct Case {
    std::string name;
    double r;
    std::optional<double> aspect;
    int rx, ry;  // expected extreme offsets
  };
  // Up to aspect 1 the radius given is the x radius and the y radius is r * aspect; above 1 it is
  // the y radius and the x radius is r / aspect, so 10 with aspect 2 gives 5 and 10. A result that
  // rounds to 0 becomes 1: 2 * 0.2 = 0.4 gives a y radius of 1.
  const std::vector<Case> cases = {
      {"aspect 2: r is the y radius", 10, 2.0, 5, 10},
      {"aspect 1: a circle", 7, 1.0, 7, 7},
      {"aspect 0.5", 12, 0.5, 12, 6},
      {"radius 0 counts as 1", 0, std::nullopt, 1, 1},
      {"y radius 0 counts as 1", 2, 0.2, 2, 1},
      {"12 * 5/12 is 5.0000002: rounds to 5", 12, std::nullopt, 12, 5},
      {"a negative radius draws as its size", -12, std::nullopt, 12, 5},
  };
  for (const auto& c : cases) {
    clearScreen(console);
    drawEllipse(console, 300, 100, c.r, 10, {}, c.aspect);
    const Pixels lit = litPixels(screen);
    for (Pixel extreme : {Pixel{300 + c.rx, 100}, {300 - c.rx, 100}, {300, 100 - c.ry}, {300, 100 + c.ry}})
      EXPECT_TRUE(lit.contains(extreme)) << c.name << " " << extreme.first << "," << extreme.second;
    // The start values lie outside the screen, so the first lit pixel replaces them. If nothing
    // was drawn the differences come out negative and the checks fail.
    int minX = 1000, maxX = -1, minY = 1000, maxY = -1;
    for (auto [x, y] : lit) {
      minX = std::min(minX, x), maxX = std::max(maxX, x);
      minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    EXPECT_EQ(maxX - minX, 2 * c.rx) << c.name;
    EXPECT_EQ(maxY - minY, 2 * c.ry) << c.name;
  }
  // Radius 1 both ways: the four neighbours of the centre.
  clearScreen(console);
  drawEllipse(console, 5, 5, 0.4, 1);
  EXPECT_EQ(litPixels(screen), (Pixels{{4, 5}, {6, 5}, {5, 4}, {5, 6}}));
}

TEST_F(GraphicsTest, EllipsePointsOffTheScreenAreSkipped) {
  drawEllipse(console, 0, 199, 30, 9);
  Pixels expected;
  for (auto [x, y] : mirrored(radius30Quadrant(), 0, 199))
    if (x >= 0 && y <= 199) expected.insert({x, y});
  EXPECT_EQ(litPixels(screen), expected);
}

TEST_F(GraphicsTest, RadiiBeyondThirtyTwoBitTracesDrawNoCurve) {
  // Radius 4634 (y radius 1931) is the largest with 100 * r^2 in 32 bits; the
  // top of the curve is placed on the screen at (320, 100).
  drawEllipse(console, 320, 2031, 4634, 14);
  EXPECT_EQ(screen.at(320, 100), 14);
  clearScreen(console);
  drawEllipse(console, 320, 2031, 4635, 14);
  EXPECT_EQ(countColour(screen, 14), 0);
  // M fits, but 2 * Q * ry does not once ry is 1.
  drawEllipse(console, 320, 100, 4634, 14, {}, 1e-9);
  EXPECT_EQ(countColour(screen, 14), 0);
  // The radius lines are drawn all the same.
  drawEllipse(console, 320, 100, 20000, 14, ArcAngles{-kPi / 2, 1});
  // The upper end of the radius lies at 100 - 8333, so the line is cut at y = 0. The second angle
  // is positive and adds no line.
  EXPECT_EQ(litPixels(screen), linePixels(320, 100, 320, 0));
}

// --- Arcs and pie slices -----------------------------------------------------

TEST_F(GraphicsTest, PieSliceOfAQuarter) {
  // Angles run counter-clockwise from the right, so this goes from the top to the left. The minus
  // signs only ask for the two radii; the sizes give the angles.
  drawEllipse(console, 550, 130, 30, 14, ArcAngles{-kPi / 2, -kPi});
  Pixels quarter;
  for (auto [x, y] : mirrored(radius30Quadrant(), 550, 130))
    if (x <= 550 && y <= 130) quarter.insert({x, y});
  EXPECT_TRUE(quarter.contains({550, 117}));
  EXPECT_TRUE(quarter.contains({520, 130}));
  const Pixels radii = unite(linePixels(550, 130, 550, 117), linePixels(550, 130, 520, 130));
  EXPECT_EQ(litPixels(screen), unite(quarter, radii));
}

// The radius-30 ellipse about (550, 130) without the upper-right points from
// X = 1 to X = 28: the arc from the top round to the point (29, 4).
Pixels arcFromTopToTenthOfPi() {
  // X = 0 is the arc's start and X = 29 its end, so both stay. The end is at 30 * cos(0.1 pi) =
  // 28.5 and 13 * sin(0.1 pi) = 4.02, which round to (29, 4).
  std::vector<Pixel> missing;
  for (Pixel p : radius30Quadrant())
    if (p.first >= 1 && p.first <= 28) missing.push_back(p);
  Pixels arc = mirrored(radius30Quadrant(), 550, 130);
  for (auto [x, y] : missing) arc.erase({550 + x, 130 - y});
  return arc;
}

TEST_F(GraphicsTest, PieSliceOfFourFifthsRunsPastTheFullTurn) {
  const double end = kPi / 2 + 2 * kPi * 0.8;  // 2.1 pi: its point is at 0.1 pi, (579, 126)
  drawEllipse(console, 550, 130, 30, 14, ArcAngles{-kPi / 2, -end});
  const Pixels radii = unite(linePixels(550, 130, 550, 117), linePixels(550, 130, 579, 126));
  EXPECT_EQ(litPixels(screen), unite(arcFromTopToTenthOfPi(), radii));
}

TEST_F(GraphicsTest, ArcsWithPositiveAnglesDrawNoRadii) {
  drawEllipse(console, 550, 130, 30, 14, ArcAngles{kPi / 2, kPi / 2 + 2 * kPi * 0.8});
  EXPECT_EQ(litPixels(screen), arcFromTopToTenthOfPi());

  // Start beyond the end: from the left (pi) counter-clockwise to the top.
  clearScreen(console);
  drawEllipse(console, 550, 130, 30, 14, ArcAngles{kPi, kPi / 2});
  Pixels expected;
  for (auto [x, y] : mirrored(radius30Quadrant(), 550, 130))
    if (!(x < 550 && y < 130)) expected.insert({x, y});
  EXPECT_EQ(litPixels(screen), expected);

  // Only the negative angle draws its radius.
  clearScreen(console);
  drawEllipse(console, 550, 130, 30, 14, ArcAngles{-kPi / 2, kPi});
  Pixels quarter;
  for (auto [x, y] : mirrored(radius30Quadrant(), 550, 130))
    if (x <= 550 && y <= 130) quarter.insert({x, y});
  EXPECT_EQ(litPixels(screen), unite(quarter, linePixels(550, 130, 550, 117)));
}

TEST_F(GraphicsTest, ArcEndsOnTheSamePixelGiveOnePixelOrTheWholeCurve) {
  const Pixels whole = mirrored(radius30Quadrant(), 550, 130);
  const Pixels top{{550, 117}};
  struct Case {
    std::string name;
    double start, end;
    Pixels expected;
  };
  const double top1 = kPi / 2;
  // The sweep is the end minus the start, plus a full turn when the start is larger. Ends on one
  // pixel then leave two results: a sweep near 0 gives that pixel, one near a full turn the whole
  // curve. A start 0.001 past the end sweeps 2 pi - 0.001 and draws everything; a start a full
  // turn past it sweeps 0.
  const std::vector<Case> cases = {
      {"equal angles", top1, top1, top},
      {"a thousandth further", top1, top1 + 0.001, top},
      {"a full turn further", top1, top1 + 2 * kPi, whole},
      {"start a thousandth past the end", top1 + 0.001, top1, whole},
      {"start a full turn past the end", top1 + 2 * kPi, top1, top},
  };
  for (const auto& c : cases) {
    clearScreen(console);
    drawEllipse(console, 550, 130, 30, 14, ArcAngles{c.start, c.end});
    EXPECT_EQ(litPixels(screen), c.expected) << c.name;
  }
}

TEST_F(GraphicsTest, ThinPieSliceIsTheRadiusAndOnePixel) {
  // A share of 0.001: both ends at (550, 117).
  drawEllipse(console, 550, 130, 30, 14, ArcAngles{-kPi / 2, -(kPi / 2 + 2 * kPi * 0.001)});
  // The end moves only 30 * sin(0.002 pi) = 0.19 pixels sideways, so the arc is one pixel, and
  // that pixel is already the radius's outer end.
  EXPECT_EQ(litPixels(screen), linePixels(550, 130, 550, 117));
}

TEST_F(GraphicsTest, ArcEndsOffTheScreenAreClipped) {
  drawEllipse(console, 10, 10, 30, 2, ArcAngles{-kPi, -3 * kPi / 2});
  // The arc runs from the left to the bottom. Its left radius would reach x = -20 and is cut at 0,
  // while the lower one ends on the screen at 10 + 13 = 23.
  Pixels expected = linePixels(10, 10, 0, 10);
  expected = unite(expected, linePixels(10, 10, 10, 23));
  for (auto [x, y] : mirrored(radius30Quadrant(), 10, 10))
    if (x <= 10 && y >= 10 && x >= 0) expected.insert({x, y});
  EXPECT_EQ(litPixels(screen), expected);
}

// --- Flood fill ----------------------------------------------------------------

TEST_F(GraphicsTest, FillInsideAnEllipseOutlineStaysInside) {
  drawEllipse(console, 550, 130, 30, 9);
  const Pixels outline = litPixels(screen);
  fillArea(console, 550, 130, 9, 9);
  for (int y = 0; y < kScreenHeight; ++y) {
    // A row the outline does not touch keeps left at 640 and right at -1, so every pixel in it is
    // expected to be black.
    int left = kScreenWidth, right = -1;
    for (auto [x, oy] : outline)
      if (oy == y) left = std::min(left, x), right = std::max(right, x);
    for (int x = 0; x < kScreenWidth; ++x)
      ASSERT_EQ(screen.at(x, y), x >= left && x <= right ? 9 : 0) << x << ", " << y;
  }
}

TEST_F(GraphicsTest, FillSeededOnItsBorderChangesNothing) {
  drawEllipse(console, 550, 130, 30, 9);
  const Screen before = screen;
  // (580, 130) is the outline's rightmost pixel. The two later seeds lie one pixel off either side
  // of the screen.
  fillArea(console, 580, 130, 9, 9);
  EXPECT_EQ(screen.pixels, before.pixels);
  fillArea(console, -1, 130, 9, 9);
  fillArea(console, 640, 130, 9, 9);
  EXPECT_EQ(screen.pixels, before.pixels);
}

TEST_F(GraphicsTest, FillCoversTheWholeEmptyScreen) {
  fillArea(console, 320, 100, 13, 13);
  EXPECT_EQ(countColour(screen, 13), kScreenWidth * kScreenHeight);
  // And again from a corner, over a screen with other colours and a closed
  // box it cannot enter.
  fillBox(console, 100, 50, 200, 80, 3);
  drawBox(console, 300, 20, 400, 120, 7);
  fillArea(console, 639, 199, 7, 7);
  // The box's sides are at 300 and 400 and at 20 and 120, so 99 columns and 99 rows inside keep
  // the old colour. The block of colour 3 is not the border colour, so the fill paints over it.
  EXPECT_EQ(countColour(screen, 13), 99 * 99);
  EXPECT_EQ(countColour(screen, 3), 0);
}

TEST_F(GraphicsTest, FillDoesNotLeakThroughADiagonalGap) {
  // The pixels of this 45 degree line touch only at their corners. The fill moves sideways, up and
  // down but not diagonally, so it cannot slip between them.
  drawLine(console, 0, 20, 20, 0, 4);
  fillArea(console, 0, 0, 4, 4);
  for (int y = 0; y <= 40; ++y)
    for (int x = 0; x <= 40; ++x) EXPECT_EQ(screen.at(x, y), x + y <= 20 ? 4 : 0) << x << ", " << y;
}

TEST_F(GraphicsTest, FillReachesRoundCornersAndIntoPockets) {
  // A spiral-like wall: runs above and below must both be followed, on both
  // sides of the run each was found from.
  drawBox(console, 10, 10, 60, 40, 5);
  drawLine(console, 20, 10, 20, 30, 5);
  drawLine(console, 20, 30, 50, 30, 5);
  drawLine(console, 50, 30, 50, 20, 5);
  drawLine(console, 30, 20, 50, 20, 5);
  // The seed lies below the inner walls. The fill has to go up beside them, along the top and down
  // through the gap from x 21 to 29 in the wall at y = 20 to reach the pocket.
  fillArea(console, 15, 38, 5, 5);
  for (int y = 11; y <= 39; ++y)
    for (int x = 11; x <= 59; ++x) EXPECT_EQ(screen.at(x, y), 5) << x << ", " << y;
  EXPECT_EQ(screen.at(9, 10), 0);
  EXPECT_EQ(screen.at(61, 40), 0);
}

TEST_F(GraphicsTest, FillOfAnotherColourPassesThroughThatColour) {
  drawBox(console, 10, 10, 40, 20, 4);
  drawLine(console, 25, 11, 25, 19, 2);  // already the fill colour: no wall
  screen.set(30, 15, 4);                 // an island of the border colour
  fillArea(console, 12, 15, 2, 4);
  for (int y = 11; y <= 19; ++y)
    for (int x = 11; x <= 39; ++x) EXPECT_EQ(screen.at(x, y), x == 30 && y == 15 ? 4 : 2) << x << ", " << y;
  // Two rows of 31, two sides of 9 between them and the island make 81, so the fill has painted
  // over no border pixel.
  EXPECT_EQ(countColour(screen, 4), 2 * 31 + 2 * 9 + 1);
  EXPECT_EQ(screen.at(5, 5), 0);
}

TEST_F(GraphicsTest, FillOfAPieSliceStaysInTheSlice) {
  // The takeover pie: a light blue disc, then a yellow slice of 0.3 filled
  // from just left of its vertical radius.
  drawEllipse(console, 550, 130, 30, 9);
  fillArea(console, 550, 130, 9, 9);
  drawEllipse(console, 550, 130, 30, 14, ArcAngles{-kPi / 2, -(kPi / 2 + 2 * kPi * 0.3)});
  // The disc's colour is not the border colour of this fill, so only the yellow arc and the two
  // radii hold it in.
  fillArea(console, 549, 122, 14, 14);
  EXPECT_EQ(screen.at(540, 125), 14);
  EXPECT_EQ(screen.at(540, 140), 9);
  // The vertical radius is at x = 550, so yellow to the right of it would mean that the fill
  // crossed it.
  for (int y = 117; y <= 143; ++y)
    for (int x = 551; x <= 580; ++x) EXPECT_NE(screen.at(x, y), 14) << x << ", " << y;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (x < 520 || x > 580 || y < 117 || y > 143) {
        ASSERT_EQ(screen.at(x, y), 0) << x << ", " << y;
      }
}

TEST_F(GraphicsTest, FillFailsWithError201WhenItsWorkSpaceRunsOut) {
  // Every other row a comb of border pixels: each comb row leaves hundreds of
  // pending runs below every open row.
  for (int y = 1; y < kScreenHeight; y += 2)
    for (int x = 1; x < kScreenWidth; x += 2) screen.set(x, y, 8);
  // Each odd row has 320 border pixels with 320 single open pixels between them, so each is a run
  // of its own to remember. The fill must report the lack of space as an error instead of writing
  // past it.
  EXPECT_EQ(errorOf([&] { fillArea(console, 0, 0, 8, 8); }), error::outOfFillSpace);
}

}  // namespace
}  // namespace racetime
