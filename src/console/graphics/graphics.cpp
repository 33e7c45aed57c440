// Lines, boxes and ellipses.

#include "console/graphics/graphics.h"
#include "console/console.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numbers>
#include <utility>

#include "console/screen.h"
#include "system/numbers.h"
#include "system/runtime_error.h"

namespace racetime {
namespace {

constexpr int kLastX = kScreenWidth - 1;
constexpr int kLastY = kScreenHeight - 1;

bool onScreen(int x, int y) { return x >= 0 && x <= kLastX && y >= 0 && y <= kLastY; }

std::uint8_t colourNumber(int colour) { return static_cast<std::uint8_t>(colour & 15); }

// The Bresenham walk between two on-screen pixels, from the end with the
// smaller x. The minor axis steps whenever the decision value is 0 or more.
void walkLine(Screen& screen, int x1, int y1, int x2, int y2, std::uint8_t colour) {
  if (x2 < x1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int dx = x2 - x1;
  const int dy = std::abs(y2 - y1);
  if (dy == 0) {
    std::memset(screen.row(y1) + x1, colour, static_cast<std::size_t>(dx) + 1);
    return;
  }
  const std::ptrdiff_t stepY = y2 >= y1 ? kScreenWidth : -kScreenWidth;
  const bool xMajor = dx >= dy;
  const int major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
  const std::ptrdiff_t majorStep = xMajor ? 1 : stepY, minorStep = xMajor ? stepY : 1;
  std::uint8_t* pixel = screen.row(y1) + x1;
  *pixel = colour;
  int decision = 2 * minor - major;
  for (int step = 0; step < major; ++step) {
    const bool stepMinor = decision >= 0;
    pixel += majorStep + (stepMinor ? minorStep : 0);
    decision += stepMinor ? 2 * (minor - major) : 2 * minor;
    *pixel = colour;
  }
}

// A parameter t along the line, as an exact fraction (den > 0).
struct Fraction {
  std::int64_t num;
  std::int64_t den;
};
bool less(Fraction a, Fraction b) { return a.num * b.den < b.num * a.den; }

enum class Edge { none, left, right, top, bottom };

// The pixel where the line from (x1, y1) to (x2, y2) crosses an edge: the
// crossing exactly in floating point (one division of whole numbers), then
// rounded half to even.
Point crossing(Edge edge, std::int64_t x1, std::int64_t y1, std::int64_t dx, std::int64_t dy) {
  if (edge == Edge::left || edge == Edge::right) {
    const std::int64_t x = edge == Edge::left ? 0 : kLastX;
    const double y = static_cast<double>(y1 * dx + dy * (x - x1)) / static_cast<double>(dx);
    return {static_cast<int>(x), static_cast<int>(roundHalfEven(y))};
  }
  const std::int64_t y = edge == Edge::top ? 0 : kLastY;
  const double x = static_cast<double>(x1 * dy + dx * (y - y1)) / static_cast<double>(dy);
  return {static_cast<int>(roundHalfEven(x)), static_cast<int>(y)};
}

// Cuts the line to the screen (Liang-Barsky with exact fractions, so a line
// through a corner or along an edge is decided exactly). False when no part of
// it lies on the screen; ends already on the screen stay as they are.
bool clipToScreen(int& x1, int& y1, int& x2, int& y2) {
  const std::int64_t dx = x2 - x1;
  const std::int64_t dy = y2 - y1;
  Fraction enter{0, 1}, leave{1, 1};
  Edge enterEdge = Edge::none, leaveEdge = Edge::none;
  // Each edge keeps the points with p * t <= q.
  const struct {
    std::int64_t p, q;
    Edge edge;
  } limits[] = {
      {-dx, x1, Edge::left},
      {dx, kLastX - x1, Edge::right},
      {-dy, y1, Edge::top},
      {dy, kLastY - y1, Edge::bottom},
  };
  for (const auto& [p, q, edge] : limits) {
    if (p == 0) {
      if (q < 0) return false;
    } else if (p < 0) {
      const Fraction t{-q, -p};
      if (less(enter, t)) {
        enter = t;
        enterEdge = edge;
      }
    } else {
      const Fraction t{q, p};
      if (less(t, leave)) {
        leave = t;
        leaveEdge = edge;
      }
    }
  }
  if (less(leave, enter)) return false;
  const Point first = enterEdge == Edge::none ? Point{x1, y1} : crossing(enterEdge, x1, y1, dx, dy);
  const Point second = leaveEdge == Edge::none ? Point{x2, y2} : crossing(leaveEdge, x1, y1, dx, dy);
  x1 = first.x;
  y1 = first.y;
  x2 = second.x;
  y2 = second.y;
  return true;
}

// A line between whole-pixel ends, which may lie far off the screen.
void drawClippedLine(Screen& screen, int x1, int y1, int x2, int y2, std::uint8_t colour) {
  if (clipToScreen(x1, y1, x2, y2)) walkLine(screen, x1, y1, x2, y2, colour);
}

void setIfOnScreen(Screen& screen, int x, int y, std::uint8_t colour) {
  if (onScreen(x, y)) screen.row(y)[x] = colour;
}

struct Corners {
  int x1, y1, x2, y2;
};

Corners sortedCorners(double x1, double y1, double x2, double y2) {
  const int ax = wholeCoordinate(x1), ay = wholeCoordinate(y1);
  const int bx = wholeCoordinate(x2), by = wholeCoordinate(y2);
  return {std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
}

// The ellipse's trace: the four start values of the whole-number walk. The
// walk's products must fit 32 bits; its sums are carried in 64 bits, so they
// never wrap.
struct Trace {
  std::int64_t rx, ry, p, q, e, t;
};

std::optional<Trace> startTrace(std::int64_t rx, std::int64_t ry) {
  constexpr std::int64_t kMax32 = std::numeric_limits<std::int32_t>::max();
  // Radii here are at most 32768, so the 64-bit products below cannot overflow.
  const std::int64_t largest = std::max(rx, ry);
  const std::int64_t m = 100 * largest * largest;
  if (m > kMax32) return std::nullopt;
  const std::int64_t p = m / (rx * rx);
  const std::int64_t q = m / (ry * ry);
  const std::int64_t qry2 = q * ry * ry;
  const std::int64_t t = 2 * q * ry;
  if (qry2 > kMax32 || t > kMax32) return std::nullopt;
  return Trace{rx, ry, p, q, qry2 - m, t};
}

// Calls plot(X, Y) for every point of one quadrant of the curve, from (0, ry)
// to (rx, 0).
// The midpoint ellipse walk, in whole numbers: the curve is p x^2 + q y^2 = m
// (m, p and q as startTrace makes them), e is p x^2 + q y^2 - m at the current
// point, s = 2 p x and t = 2 q y its slopes along x and y, u and v the changes
// of e for the next step in x and in y. While the curve is flatter than 45
// degrees (s < t) each step goes one in x and, when the midpoint lies outside,
// one down in y; after that one down in y and, when it lies inside, one in x.
template <class Plot>
void traceQuadrant(const Trace& start, Plot&& plot) {
  const std::int64_t p = start.p, q = start.q;
  std::int64_t x = 0, y = start.ry, e = start.e, s = 0, t = start.t;
  do {
    plot(static_cast<int>(x), static_cast<int>(y));
    const std::int64_t u = s + p, v = t - q;
    if (2 * e + 2 * u >= v) {
      --y;
      e -= v;
      t = v - q;
    }
    ++x;
    e += u;
    s = u + p;
  } while (s < t);
  do {
    plot(static_cast<int>(x), static_cast<int>(y));
    const std::int64_t u = s + p, v = t - q;
    if (e + u / 2 <= v) {
      ++x;
      e += u;
      s = u + p;
    }
    --y;
    e -= v;
    t = v - q;
  } while (y >= 0);
}

// Position of a point (dx, dy; dy counted upwards) around the centre,
// increasing counter-clockwise from the positive x axis, one quadrant per 2000.
int pseudoAngle(int dx, int dy) {
  if (dy >= 0) return dx >= 0 ? dy - dx : 2000 - dx - dy;
  return dx < 0 ? 4000 + dx - dy : 6000 + dx + dy;
}

Point arcEnd(int cx, int cy, int rx, int ry, double angle) {
  if (!std::isfinite(angle)) throw RuntimeError{error::overflow, place::graphics};
  const double a = std::abs(angle);
  return {static_cast<int>(roundHalfEven(cx + rx * std::cos(a))),
          static_cast<int>(roundHalfEven(cy - ry * std::sin(a)))};
}

// When both ends of an arc are the same pixel: the whole curve if the arc
// would run more than half a turn, else that pixel alone.
bool sameEndsGiveWholeCurve(double startAngle, double endAngle) {
  const double a = std::abs(startAngle), b = std::abs(endAngle);
  if (a < b) return b - a > std::numbers::pi;
  if (a > b) return a - b <= std::numbers::pi;
  return false;
}

}  // namespace

int wholeCoordinate(double value) {
  const double rounded = roundHalfEven(value);
  if (!fitsInt16(rounded)) throw RuntimeError{error::overflow, place::graphics};
  return static_cast<int>(rounded);
}

void drawLine(Console& console, double x1, double y1, double x2, double y2, int colour) {
  const int ax = wholeCoordinate(x1), ay = wholeCoordinate(y1);
  const int bx = wholeCoordinate(x2), by = wholeCoordinate(y2);
  drawClippedLine(console.screen, ax, ay, bx, by, colourNumber(colour));
  console.lastPoint = {bx, by};
}

void drawBox(Console& console, double x1, double y1, double x2, double y2, int colour) {
  const Corners c = sortedCorners(x1, y1, x2, y2);
  const std::uint8_t number = colourNumber(colour);
  drawClippedLine(console.screen, c.x1, c.y1, c.x2, c.y1, number);
  drawClippedLine(console.screen, c.x2, c.y1, c.x2, c.y2, number);
  drawClippedLine(console.screen, c.x1, c.y2, c.x2, c.y2, number);
  drawClippedLine(console.screen, c.x1, c.y1, c.x1, c.y2, number);
  console.lastPoint = {wholeCoordinate(x2), wholeCoordinate(y2)};
}

void fillBox(Console& console, double x1, double y1, double x2, double y2, int colour) {
  const Corners c = sortedCorners(x1, y1, x2, y2);
  console.lastPoint = {wholeCoordinate(x2), wholeCoordinate(y2)};
  if (c.x2 < 0 || c.x1 > kLastX || c.y2 < 0 || c.y1 > kLastY) return;
  const int left = std::max(c.x1, 0), right = std::min(c.x2, kLastX);
  const int top = std::max(c.y1, 0), bottom = std::min(c.y2, kLastY);
  const std::uint8_t number = colourNumber(colour);
  for (int y = top; y <= bottom; ++y)
    std::memset(console.screen.row(y) + left, number, static_cast<std::size_t>(right - left) + 1);
}

void drawEllipse(Console& console, double cx, double cy, double r, int colour, std::optional<ArcAngles> angles,
                 std::optional<double> aspect) {
  const int centreX = wholeCoordinate(cx), centreY = wholeCoordinate(cy);
  const double a = aspect.value_or(kDefaultAspect);
  const int radius = wholeCoordinate(r);
  const int rxGiven = a < 1 ? radius : wholeCoordinate(r / a);
  const int ryGiven = a < 1 ? wholeCoordinate(r * a) : radius;
  const int rx = std::max(std::abs(rxGiven), 1), ry = std::max(std::abs(ryGiven), 1);
  console.lastPoint = {centreX, centreY};

  Screen& screen = console.screen;
  const std::uint8_t number = colourNumber(colour);
  const std::optional<Trace> trace = startTrace(rx, ry);
  auto plotWhole = [&](int x, int y) {
    setIfOnScreen(screen, centreX + x, centreY - y, number);
    setIfOnScreen(screen, centreX - x, centreY - y, number);
    setIfOnScreen(screen, centreX - x, centreY + y, number);
    setIfOnScreen(screen, centreX + x, centreY + y, number);
  };
  if (!angles) {
    if (trace) traceQuadrant(*trace, plotWhole);
    return;
  }

  const Point start = arcEnd(centreX, centreY, rx, ry, angles->start);
  const Point end = arcEnd(centreX, centreY, rx, ry, angles->end);
  if (angles->start < 0) drawClippedLine(screen, centreX, centreY, start.x, start.y, number);
  if (angles->end < 0) drawClippedLine(screen, centreX, centreY, end.x, end.y, number);
  if (!trace) return;

  if (start.x == end.x && start.y == end.y) {
    if (sameEndsGiveWholeCurve(angles->start, angles->end))
      traceQuadrant(*trace, plotWhole);
    else
      setIfOnScreen(screen, start.x, start.y, number);
    return;
  }
  const int s = pseudoAngle(start.x - centreX, centreY - start.y);
  const int e = pseudoAngle(end.x - centreX, centreY - end.y);
  // An end not past the start means the arc runs through the positive x axis.
  auto onArc = [s, e](int q) { return s < e ? s <= q && q <= e : q >= s || q <= e; };
  auto plotArc = [&](int x, int y) {
    // (dx, dy) relative to the centre, dy counted upwards.
    const int dxs[4] = {x, -x, -x, x};
    const int dys[4] = {y, y, -y, -y};
    for (int i = 0; i < 4; ++i)
      if (onArc(pseudoAngle(dxs[i], dys[i]))) setIfOnScreen(screen, centreX + dxs[i], centreY - dys[i], number);
  };
  traceQuadrant(*trace, plotArc);
}

}  // namespace racetime
