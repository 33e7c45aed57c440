// The takeover box after a won race, pixel by pixel. The expected pie is
// worked out here from the ellipse's own points and each pixel's angle about
// the centre, not from the drawing code: every pixel of the disc must have the
// colour its angle gives it, except within a pixel and a half of the slice's
// slanted edge, where the line's rounding decides.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "console/graphics/graphics.h"
#include "console/text/text_output.h"
#include "stages/race/takeover.h"
#include "support/case_name.h"
#include "support/test_console.h"

namespace racetime {
namespace {

constexpr int kBlack = 0, kBlue = 1, kLightBlue = 9, kLightGreen = 10, kYellow = 14;
constexpr int kCx = 550, kCy = 130;
// The pie's box: x radius 30, y radius 13.
constexpr int kLeft = 520, kRight = 580, kTop = 117, kBottom = 143;

// One quadrant of the ellipse of radius 30 at the screen's aspect: for each
// height above the centre, the first and last X of the curve on that row.
struct CurveRow {
  int firstX, lastX;
};
constexpr CurveRow kQuadrant[14] = {
    {30, 30}, {30, 30}, {30, 30}, {29, 29}, {29, 29}, {28, 28}, {26, 27},
    {25, 25}, {23, 24}, {21, 22}, {18, 20}, {14, 17}, {9, 13},  {0, 8},
};

bool onCurve(int dx, int up) {
  const int ax = std::abs(dx), ay = std::abs(up);
  return ay <= 13 && ax >= kQuadrant[ay].firstX && ax <= kQuadrant[ay].lastX;
}
bool insideCurve(int dx, int up) {
  const int ay = std::abs(up);
  return ay <= 13 && std::abs(dx) < kQuadrant[ay].firstX;
}

// The angle of the ellipse's point that lies in the pixel's direction, counted
// counter-clockwise from 12 o'clock, as a share of a full turn (0 to 1).
double turnFromTop(int dx, int up) {
  const double t = std::atan2(up / 13.0, dx / 30.0) - std::numbers::pi / 2;
  const double turn = t / (2 * std::numbers::pi);
  return turn < 0 ? turn + 1 : turn;
}

// The slice's slanted edge: the segment from the centre to the ellipse's
// point at `share` of a turn from the top.
struct SliceEdge {
  explicit SliceEdge(double share)
      : ex(30 * std::cos(std::numbers::pi / 2 + 2 * std::numbers::pi * share)),
        ey(13 * std::sin(std::numbers::pi / 2 + 2 * std::numbers::pi * share)) {}
  // Distance in pixels from (dx, up).
  double distance(int dx, int up) const {
    const double along = std::clamp((dx * ex + up * ey) / (ex * ex + ey * ey), 0.0, 1.0);
    return std::hypot(dx - along * ex, up - along * ey);
  }
  double ex, ey;
};

struct Fixture {
  Fixture() {
    // The race screen's empty takeover box, in the race's text colour.
    drawBox(t.console, 350, 100, 610, 150, kBlue);
    setTextColour(t.console, kLightGreen);
    before = t.console.screen;
  }
  int at(int x, int y) const { return t.console.screen.at(x, y); }
  TestConsole t;
  Screen before;
};

bool inBox(int x, int y, int left, int top, int right, int bottom) {
  return x >= left && x <= right && y >= top && y <= bottom;
}

// Text cells: row and first and last column.
struct Cells {
  int row, first, last;
};
constexpr Cells kTextCells[] = {{15, 47, 54}, {16, 47, 57}, {18, 46, 62}};

bool inText(int x, int y) {
  for (const Cells& c : kTextCells)
    if (inBox(x, y, (c.first - 1) * 8, (c.row - 1) * 8, c.last * 8 - 1, c.row * 8 - 1)) return true;
  return false;
}

bool inYellowMark(int x, int y) { return inBox(x, y, 355, 115, 360, 118); }
bool inLightBlueMark(int x, int y) { return inBox(x, y, 355, 123, 360, 126); }

// Where the takeover draws: the pie's box, the legend marks, the text cells,
// all within rows 15 to 18 and x 352 to 580.
constexpr int kPlacesTop = 112, kPlacesBottom = 143, kPlacesLeft = 352, kPlacesRight = 580;
bool takeoverPlace(int x, int y) {
  return inBox(x, y, kLeft, kTop, kRight, kBottom) || inYellowMark(x, y) || inLightBlueMark(x, y) || inText(x, y);
}

// Pixels that differ between the two screens outside the takeover's places.
int changedElsewhere(const Screen& now, const Screen& before) {
  auto differ = [&](int y, int left, int right) {  // pixels left to right - 1 of row y
    return std::memcmp(now.row(y) + left, before.row(y) + left, static_cast<std::size_t>(right - left)) != 0;
  };
  int changed = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    if (y < kPlacesTop || y > kPlacesBottom) {
      changed += differ(y, 0, kScreenWidth);
      continue;
    }
    changed += differ(y, 0, kPlacesLeft) + differ(y, kPlacesRight + 1, kScreenWidth);
    for (int x = kPlacesLeft; x <= kPlacesRight; ++x)
      changed += !takeoverPlace(x, y) && now.at(x, y) != before.at(x, y);
  }
  return changed;
}

// Everything but the pie, the legend marks and the texts stays as it was; the
// marks are solid; the text cells hold only the text colour on black.
void expectOutsideThePie(const Fixture& f) {
  int badMark = 0, badText = 0;
  for (int y = kPlacesTop; y <= kPlacesBottom; ++y)
    for (int x = kPlacesLeft; x <= kPlacesRight; ++x) {
      const int colour = f.at(x, y);
      if (inYellowMark(x, y))
        badMark += colour != kYellow;
      else if (inLightBlueMark(x, y))
        badMark += colour != kLightBlue;
      else if (inText(x, y))
        badText += colour != kBlack && colour != kLightGreen;
    }
  EXPECT_EQ(changedElsewhere(f.t.console.screen, f.before), 0) << "pixels changed outside the takeover's places";
  EXPECT_EQ(badMark, 0);
  EXPECT_EQ(badText, 0);
  EXPECT_EQ(f.t.row(15).substr(46, 8), "TAKEOVER");
  EXPECT_EQ(f.t.row(16).substr(46, 11), "RACE LENGTH");
}

struct PieCount {
  int wrong = 0;         // pixels of the wrong colour
  int yellowInside = 0;  // yellow pixels inside the curve
};

// Checks the pie's box against the pie of `share`: the curve in blue, the disc
// light blue, the vertical radius yellow, the slice yellow when `filled` (else
// light blue), the slanted edge's band either, black outside the curve.
PieCount checkPie(const Fixture& f, double share, bool filled, double band) {
  PieCount count;
  const SliceEdge edge(share);
  for (int y = kTop; y <= kBottom; ++y)
    for (int x = kLeft; x <= kRight; ++x) {
      const int dx = x - kCx, up = kCy - y, colour = f.at(x, y);
      const bool nearEdge = edge.distance(dx, up) < band;
      if (insideCurve(dx, up) && colour == kYellow) ++count.yellowInside;
      if (nearEdge && colour == kYellow) continue;  // the slanted radius, maybe just off the curve
      int expected;
      if (onCurve(dx, up))
        expected = kBlue;
      else if (!insideCurve(dx, up))
        expected = kBlack;
      else if (dx == 0 && up >= 0)
        expected = kYellow;
      else if (nearEdge)
        expected = kLightBlue;  // or yellow, taken above
      else
        expected = filled && turnFromTop(dx, up) < share ? kYellow : kLightBlue;
      if (colour != expected) {
        ++count.wrong;
        if (count.wrong <= 5)
          ADD_FAILURE() << "share " << share << ": (" << x << "," << y << ") is " << colour << ", not " << expected;
      }
    }
  return count;
}

struct PixelFact {
  int x, y, colour;
};

struct TakeoverCase {
  const char* name;
  float lead;
  float winnerPosition;
  const char* percentage;
  bool sliceFilled;
  double band;         // 0.5 where the slanted edge is a straight pixel line
  PixelFact facts[3];  // worked out by hand
};

const TakeoverCase kCases[] = {
    {"half: the left half, 12 to 6 o'clock",
     320,
     640,
     "TAKEOVER   50.00%",
     true,
     0.5,
     {{540, 125, kYellow}, {540, 135, kYellow}, {560, 125, kLightBlue}}},
    {"a quarter: the upper left quarter",
     160,
     640,
     "TAKEOVER   25.00%",
     true,
     0.5,
     {{540, 125, kYellow}, {540, 135, kLightBlue}, {560, 125, kLightBlue}}},
    {"0.8: a light blue fifth left, 12 back to between 3 and 2 o'clock",
     512,
     640,
     "TAKEOVER   80.00%",
     true,
     1.5,
     {{560, 125, kLightBlue}, {565, 129, kYellow}, {560, 135, kYellow}}},
    {"0.99: all but a thin wedge right of 12",
     633.6f,
     640,
     "TAKEOVER   99.00%",
     true,
     1.5,
     {{540, 125, kYellow}, {560, 125, kYellow}, {560, 135, kYellow}}},
    {"0.999: ends on its start pixel, the whole disc",
     639.36f,
     640,
     "TAKEOVER   99.90%",
     true,
     1.5,
     {{551, 122, kYellow}, {551, 118, kYellow}, {560, 125, kYellow}}},
    {"a lead of 32 on 640",
     32,
     640,
     "TAKEOVER    5.00%",
     true,
     1.5,
     {{548, 119, kYellow}, {540, 125, kLightBlue}, {551, 122, kLightBlue}}},
    {"0.02: a thin slice, filled",
     12.8f,
     640,
     "TAKEOVER    2.00%",
     true,
     1.5,
     {{549, 122, kYellow}, {545, 122, kLightBlue}, {551, 122, kLightBlue}}},
    {"0.012: the outline only",
     7.68f,
     640,
     "TAKEOVER    1.20%",
     false,
     1.5,
     {{547, 122, kLightBlue}, {551, 122, kLightBlue}, {550, 122, kYellow}}},
    {"0.001: one yellow vertical radius",
     0.64f,
     640,
     "TAKEOVER    0.10%",
     false,
     0.5,
     {{549, 122, kLightBlue}, {551, 122, kLightBlue}, {550, 122, kYellow}}},
    {"a winner past the scale's end",
     1.37f,
     642.5f,
     "TAKEOVER    0.21%",
     false,
     0.5,
     {{549, 122, kLightBlue}, {551, 122, kLightBlue}, {550, 122, kYellow}}},
};

void PrintTo(const TakeoverCase& c, std::ostream* out) { *out << c.name; }

class TakeoverCases : public testing::TestWithParam<TakeoverCase> {};

TEST_P(TakeoverCases, DrawsTheLegendThePercentageAndThePie) {
  const TakeoverCase& c = GetParam();
  Fixture f;
  showTakeover(f.t.console, c.lead, c.winnerPosition);

  expectOutsideThePie(f);
  EXPECT_EQ(f.t.row(18).substr(45, 17), c.percentage);
  const double share = static_cast<double>(c.lead) / c.winnerPosition;
  const PieCount count = checkPie(f, share, c.sliceFilled, c.band);
  EXPECT_EQ(count.wrong, 0);
  for (const PixelFact& fact : c.facts)
    EXPECT_EQ(f.at(fact.x, fact.y), fact.colour) << "(" << fact.x << "," << fact.y << ")";
  // The slice's seed, one pixel left of the vertical radius and 8 above the
  // centre: yellow in a filled slice.
  if (c.sliceFilled) {
    EXPECT_EQ(f.at(549, 122), kYellow);
  } else {
    EXPECT_LE(count.yellowInside, 2 * 14) << "more than the two radii";
  }
}

INSTANTIATE_TEST_SUITE_P(Shares, TakeoverCases, testing::ValuesIn(kCases), CaseNamedByName());

TEST(Takeover, ATinyShareIsOneYellowRadiusOnALightBlueDisc) {
  Fixture f;
  showTakeover(f.t.console, 0.64f, 640);
  int yellow = 0, radius = 0;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      yellow += f.at(x, y) == kYellow;
      radius += x == kCx && y >= 118 && y <= kCy && f.at(x, y) == kYellow;
    }
  // The legend's 6 x 4 mark and the radius from just below the rim down to the centre.
  EXPECT_EQ(radius, 13);
  EXPECT_EQ(yellow, 24 + 13);
  EXPECT_EQ(f.at(549, 122), kLightBlue);
  EXPECT_EQ(f.at(551, 122), kLightBlue);
}

TEST(Takeover, HalfATurnIsExactlyTheLeftHalf) {
  Fixture f;
  showTakeover(f.t.console, 320, 640);
  int wrong = 0;
  for (int up = -12; up <= 12; ++up)
    for (int dx = -29; dx <= 29; ++dx)
      if (insideCurve(dx, up)) wrong += f.at(kCx + dx, kCy - up) != (dx <= 0 ? kYellow : kLightBlue);
  EXPECT_EQ(wrong, 0);
  // The lower radius runs from the centre to the rim at 6 o'clock.
  EXPECT_EQ(f.at(kCx, 142), kYellow);
  EXPECT_EQ(f.at(kCx, 143), kBlue);
}

// Whether the slice was filled: a yellow pixel of the slice away from both radii.
bool sliceFilled(const Fixture& f, double share) {
  const SliceEdge edge(share);
  for (int up = -12; up <= 12; ++up)
    for (int dx = -29; dx <= 29; ++dx)
      if (insideCurve(dx, up) && dx != 0 && turnFromTop(dx, up) < share && edge.distance(dx, up) >= 1.5 &&
          f.at(kCx + dx, kCy - up) == kYellow)
        return true;
  return false;
}

// Shares on a grid, finest where slices are thin (steps of 0.0002 up to 0.03,
// then 0.002): the fill never leaves the slice, the rest of the screen never
// changes, a slice that holds the seed well inside is
// filled, and one whose edge passes right of the seed is not.
TEST(Takeover, NoShareSpreadsTheFillBeyondTheSlice) {
  // The seed (-1, 8) relative to the centre lies at this share of a turn.
  const double seedShare = turnFromTop(-1, 8);
  ASSERT_NEAR(seedShare, 0.0086, 0.0001);
  std::vector<float> leads;
  for (int k = 1; k < 150; ++k) leads.push_back(0.128f * static_cast<float>(k));
  for (int k = 15; k < 500; ++k) leads.push_back(1.28f * static_cast<float>(k));
  Fixture f;
  for (const float lead : leads) {
    const double share = static_cast<double>(lead) / 640;
    f.t.console.screen = f.before;
    showTakeover(f.t.console, lead, 640);
    const bool filled = sliceFilled(f, share);
    EXPECT_EQ(checkPie(f, share, filled, 1.5).wrong, 0);
    expectOutsideThePie(f);
    if (share >= 0.02) {
      EXPECT_TRUE(filled);
      EXPECT_EQ(f.at(549, 122), kYellow);
    }
    if (share < seedShare) {
      EXPECT_FALSE(filled);
    }
    if (HasFailure()) FAIL() << "share " << share;
  }
}

TEST(Takeover, LeavesTheRaceTextColour) {
  Fixture f;
  showTakeover(f.t.console, 32, 640);
  EXPECT_EQ(f.t.console.textColour, kLightGreen);
}

}  // namespace
}  // namespace racetime
