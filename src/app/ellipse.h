#pragma once

// A pixel position: x grows to the right, y downwards from the top-left corner.
struct CPoint {
  int x;
  int y;
};

// The pixel of the ellipse's vertex at `degrees`, with the given centre and radii. Angles grow
// clockwise on the screen, since y grows downwards.
CPoint EllipseVertex(int degrees, int centreX, int centreY, int radiusX, int radiusY);
