// Shapes for the rasteriser's tests: outlines built through the shape
// records as the reader adds them, drawn into small images.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "PlayerImages.h"
#include "render/ShapeInstance.h"

// A closed polygon through points (device units under the identity), its
// fill on the right of the path as it goes (index 0 of the shape's fills),
// or on the left when fillOnLeft.
void addPolygon(_ddShape* shape, const std::vector<std::pair<int32_t, int32_t>>& points, bool fillOnLeft = false);

// A square with corners (x0, y0) and (x1, y1), drawn clockwise on screen.
void addSquare(_ddShape* shape, int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// Draws the instance, after an update pass for matrix, into image within
// clip (the whole image when empty).
void drawInstance(_ddShapeInstance* instance, _ddImage* image, _ddMatrix matrix, _ddRect clip = ddInvalidRect,
                  _ddCXform cxform = ddEmptyCXform);

// The image's alpha bytes, a row of characters per pixel row: '.' for 0,
// '#' for 255, else the digit of alpha * 10 / 256.
std::vector<std::string> alphaMap(const _ddImage* image);
