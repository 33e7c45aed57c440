#pragma once
// Graphics primitives on the console's 640 x 200 screen: lines, box outlines,
// filled boxes, ellipses (whole, as arcs or as pie slices) and the flood fill.
//
// Coordinates and radii are floating point. Each becomes a whole pixel by
// rounding to the nearest, halves to the even neighbour; a rounded value
// outside -32768 to 32767 fails with error 6. Corner pairs include their end
// pixels: the line, box or filled box from (x1, y1) to (x2, y2) sets the pixels
// at both corners, so the filled box (2, 3)-(5, 7) is 4 x 5 pixels. Whatever
// falls off the screen is clipped silently. Colours are taken modulo 16, and a
// primitive replaces the colour of every pixel it sets.

#include <cstddef>
#include <optional>

namespace racetime {

struct Console;

// The screen's circle aspect: 5/12 as the single-precision 0.41666669, one
// step above 5/12 (the nearest single, 0.41666666, lies below it; radius 30
// must give a y radius of 13). Circles look round when the 640 x 200 picture
// fills a 4:3 display.
constexpr float kDefaultAspect = 0.41666669f;

// The flood fill's room for pending pixel runs. The program's fills (discs and
// slices of radius 30) keep fewer than ten pending; the whole empty screen
// needs two.
constexpr std::size_t kFillWorkSpaceRuns = 8192;

// Radians, counter-clockwise from the positive x axis as seen on the screen
// (pi/2 points up). A negative angle also draws the radius to its end point.
struct ArcAngles {
  double start;
  double end;
};

// A coordinate or radius as a whole pixel: rounded half to even; error 6 when
// the result lies outside -32768 to 32767 (or is not a number).
int wholeCoordinate(double value);

// The Bresenham line from (x1, y1) to (x2, y2), walked from the end with the
// smaller x; both end pixels are set. An end off the screen is first cut where
// the line crosses the screen edge (the crossing worked out in floating point,
// then rounded to a pixel) and the cut segment is walked by the same rule. The
// on-screen pixels therefore match those of the uncut line wherever the cut
// falls on a pixel of the line itself (horizontal, vertical and 45-degree
// lines, or a crossing at a whole pixel); elsewhere the cut segment's slope
// differs a little and so may a pixel. lastPoint := (x2, y2).
void drawLine(Console& console, double x1, double y1, double x2, double y2, int colour);

// The outline of the rectangle with opposite corners (x1, y1) and (x2, y2), in
// any order: top, right, bottom and left edge as clipped lines.
// lastPoint := (x2, y2) as given.
void drawBox(Console& console, double x1, double y1, double x2, double y2, int colour);

// The same rectangle with its inside, cut to the screen.
// lastPoint := (x2, y2) as given.
void fillBox(Console& console, double x1, double y1, double x2, double y2, int colour);

// The ellipse of radius r about (cx, cy): with aspect a < 1 the x radius is r
// and the y radius r * a, otherwise the y radius is r and the x radius r / a
// (each rounded; 0 counts as 1, and a negative radius draws as its size). With
// angles only the arc from the start angle counter-clockwise to the end angle
// is drawn; each negative angle also draws the radius line to its end point
// first, so two negative angles give a pie slice. Radii whose trace does not
// fit 32-bit whole numbers draw no curve. lastPoint := the centre.
void drawEllipse(Console& console, double cx, double cy, double r, int colour, std::optional<ArcAngles> angles = {},
                 std::optional<double> aspect = {});

// Flood fill from the seed: every pixel reached through horizontal and vertical
// neighbours without entering the border colour takes the fill colour.
// Diagonal neighbours do not connect. A seed off the screen or on the border
// colour fills nothing. Error 201 when more than kFillWorkSpaceRuns runs are
// pending at once. lastPoint := the seed.
void fillArea(Console& console, double x, double y, int fillColour, int borderColour);

}  // namespace racetime
