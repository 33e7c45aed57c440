/*
 * Turns published times into eight rung times. deriveLadder has pointsOf check and sort the input,
 * gets one slope per point from pchipSlopes, then evaluates the cubic for rungs within the data
 * and the parabola for 70 and 80 mph beyond it. The numeric helpers check nothing: they rely on at
 * least three points in strictly rising speed, which pointsOf ensures.
 */
#include "model/ladder_derivation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace racetime {

namespace {

constexpr int kFirstRung = 30;
constexpr int kRungStep = 10;
constexpr int kNeededRungs[] = {70, 80};
// How far past the highest published speed the needed rungs may be extended.
constexpr double kMaxExtensionMph = 20;

struct Point {
  double speed;
  double seconds;
};

[[noreturn]] void refuse(const std::string& message) { throw std::invalid_argument(message); }

std::string mph(double speed) {
  char text[32];
  std::snprintf(text, sizeof text, "%g mph", speed);
  return text;
}

double sign(double x) { return (x > 0) - (x < 0); }

// Slopes of the monotone cubic at the points.
std::vector<double> pchipSlopes(const std::vector<Point>& p) {
  // n is at least 3, so there are two or more intervals and each end slope has a neighbour to look
  // at.
  const std::size_t n = p.size();
  std::vector<double> h(n - 1), delta(n - 1), d(n);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    h[i] = p[i + 1].speed - p[i].speed;
    delta[i] = (p[i + 1].seconds - p[i].seconds) / h[i];
  }
  for (std::size_t i = 1; i + 1 < n; ++i) {
    // A flat or turning stretch gets slope 0, which stops the cubic from overshooting and keeps a
    // zero secant out of the division below.
    if (delta[i - 1] * delta[i] <= 0) {
      d[i] = 0;
    } else {
      // The longer weight goes to the secant of the shorter interval. With equal intervals and
      // secants 0.1 and 0.2, the slope is 2 / (10 + 5), about 0.133.
      const double w1 = 2 * h[i] + h[i - 1];
      const double w2 = h[i] + 2 * h[i - 1];
      d[i] = (w1 + w2) / (w1 / delta[i - 1] + w2 / delta[i]);
    }
  }
  // One end: h0 the end interval, h1 its neighbour.
  const auto endSlope = [](double h0, double h1, double delta0, double delta1) {
    // For equal intervals and secants 0.1 and 0.4 this gives (0.3 - 0.4) / 2 = -0.05; the sign
    // differs from the end secant's, so the slope becomes 0.
    double slope = ((2 * h0 + h1) * delta0 - h0 * delta1) / (h0 + h1);
    if (sign(slope) != sign(delta0))
      slope = 0;
    else if (sign(delta0) != sign(delta1) && std::fabs(slope) > 3 * std::fabs(delta0))
      slope = 3 * delta0;
    return slope;
  };
  d[0] = endSlope(h[0], h[1], delta[0], delta[1]);
  // The far end is handed its intervals last one first, so the same formula serves both ends.
  d[n - 1] = endSlope(h[n - 2], h[n - 3], delta[n - 2], delta[n - 3]);
  return d;
}

double pchip(const std::vector<Point>& p, const std::vector<double>& d, double speed) {
  // Finds the interval holding `speed`, stopping at the last one. A speed equal to an inner point
  // stays in the interval ending there, where t is 1 and the result is that point's seconds.
  std::size_t i = 0;
  while (i + 2 < p.size() && speed > p[i + 1].speed) ++i;
  const double h = p[i + 1].speed - p[i].speed;
  const double t = (speed - p[i].speed) / h;
  const double t2 = t * t;
  const double t3 = t2 * t;
  return (2 * t3 - 3 * t2 + 1) * p[i].seconds + (t3 - 2 * t2 + t) * h * d[i] + (-2 * t3 + 3 * t2) * p[i + 1].seconds +
         (t3 - t2) * h * d[i + 1];
}

// The parabola through the last three points, at `speed`.
double extendParabola(const std::vector<Point>& p, double speed) {
  const Point& a = p[p.size() - 3];
  const Point& b = p[p.size() - 2];
  const Point& c = p[p.size() - 1];
  // Divided differences: (40, 5), (50, 7), (60, 10) give ab 0.2, bc 0.3 and curvature 0.005, so 70
  // mph takes 10 + 10 x (0.3 + 0.005 x 20) = 14 s.
  const double ab = (b.seconds - a.seconds) / (b.speed - a.speed);
  const double bc = (c.seconds - b.seconds) / (c.speed - b.speed);
  const double curvature = (bc - ab) / (c.speed - a.speed);
  return c.seconds + (speed - c.speed) * (bc + curvature * (speed - b.speed));
}

// (0 mph, 0 s), then the published times by speed, checked.
std::vector<Point> pointsOf(std::span<const PublishedTime> published) {
  std::vector<Point> points{{0, 0}};
  for (const PublishedTime& time : published) {
    // Written as a negated comparison so that a NaN is refused too.
    if (!(time.speedMph > 0) || !std::isfinite(time.speedMph)) refuse("a speed must be a positive number of mph");
    if (!(time.seconds > 0) || !std::isfinite(time.seconds))
      refuse("the time to " + mph(time.speedMph) + " must be a positive number of seconds");
    points.push_back({time.speedMph, time.seconds});
  }
  // The origin is already in the list, so three points mean two published times.
  if (points.size() < 3) refuse("needs at least two published times");
  std::sort(points.begin(), points.end(), [](const Point& a, const Point& b) { return a.speed < b.speed; });
  // After the sort equal speeds are neighbours, and the origin is first because the published
  // speeds are positive.
  for (std::size_t i = 1; i < points.size(); ++i) {
    if (points[i].speed == points[i - 1].speed) refuse("two times for " + mph(points[i].speed));
    if (!(points[i].seconds > points[i - 1].seconds)) refuse("times must grow with speed");
  }
  // A highest speed of 60 leaves 80 exactly 20 mph away and passes; 59 leaves 21 and is refused.
  for (const int needed : kNeededRungs)
    if (needed - points.back().speed > kMaxExtensionMph)
      refuse(
          "the published times must reach at least 60 mph: the 70 and 80 mph times are extended at most 20 mph "
          "past the highest one");
  return points;
}

}  // namespace

std::array<double, kLadderRungs> deriveLadder(std::span<const PublishedTime> published) {
  const std::vector<Point> points = pointsOf(published);
  const std::vector<double> slopes = pchipSlopes(points);
  const double highest = points.back().speed;
  std::array<double, kLadderRungs> rungs{};
  for (int k = 0; k < kLadderRungs; ++k) {
    const int speed = kFirstRung + k * kRungStep;
    // Stays 0, no data, for 90 or 100 mph above the highest published speed.
    double seconds = 0;
    if (speed <= highest)
      seconds = pchip(points, slopes, speed);
    else if (std::find(std::begin(kNeededRungs), std::end(kNeededRungs), speed) != std::end(kNeededRungs))
      seconds = extendParabola(points, speed);
    rungs[k] = std::round(seconds * 100) / 100;
  }
  // Checks the rounded values: rungs of 3.001 and 3.004 s both become 3.00 and are refused.
  double last = 0;
  for (const double seconds : rungs) {
    if (seconds == 0) continue;
    if (!(seconds > last)) refuse("the derived ladder does not grow");
    last = seconds;
  }
  return rungs;
}

}  // namespace racetime
