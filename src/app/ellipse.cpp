#include "app/ellipse.h"

#include <cmath>

namespace {
constexpr double kPi = 3.141592653589793;
}

// The angle is rounded to single precision before cos and sin: that moves the cardinal points
// just past their exact angles (90 degrees lands on (319, 339), not (320, 340)), and the picture
// depends on it. Truncation towards zero, not rounding, makes the pixel.
CPoint EllipseVertex(int degrees, int centreX, int centreY, int radiusX, int radiusY) {
  const float angle = static_cast<float>(degrees * kPi / 180.0);
  const double c = std::cos(static_cast<double>(angle));
  const double s = std::sin(static_cast<double>(angle));
  return {static_cast<int>((c * radiusX) + centreX), static_cast<int>((s * radiusY) + centreY)};
}
