// Shape drawing helpers of the rasteriser's tests.

#include "ShapeDrawing.h"

#include "render/Color.h"

// Builds outlines, draws them in one call and turns the result into text that a test can compare.
// addPolygon sets both sides before it moves, so no fill chosen for an earlier outline stays on
// the other side. It needs at least one point, since the path starts at points[0] and closes with
// a line back to it.
void addPolygon(_ddShape* shape, const std::vector<std::pair<int32_t, int32_t>>& points, bool fillOnLeft) {
  if (fillOnLeft) {
    ddShape_setLeftFill(shape, 0, 1);
    ddShape_setRightFill(shape, 0, 0);
  } else {
    ddShape_setLeftFill(shape, 0, 0);
    ddShape_setRightFill(shape, 0, 1);
  }
  ddShape_moveTo(shape, points[0].first, points[0].second);
  for (size_t i = 1; i < points.size(); ++i) ddShape_lineTo(shape, points[i].first, points[i].second);
  ddShape_lineTo(shape, points[0].first, points[0].second);
}

void addSquare(_ddShape* shape, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  addPolygon(shape, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

void drawInstance(_ddShapeInstance* instance, _ddImage* image, _ddMatrix matrix, _ddRect clip, _ddCXform cxform) {
  if (ddRect_isEmpty(clip)) clip = dd_makeRect(0, image->width * 1024, 0, image->height * 1024);
  ddShapeInstance_updateVertexList(instance, matrix);
  static uint8_t maskBuffer[ddMaxColumns];
  static uint32_t scanlineBuffer[ddMaxColumns];
  ddShapeInstance_drawInImage(instance, image, matrix, cxform, clip, maskBuffer, scanlineBuffer);
}

std::vector<std::string> alphaMap(const _ddImage* image) {
  std::vector<std::string> rows;
  for (int y = 0; y < image->height; ++y) {
    std::string row;
    for (int x = 0; x < image->width; ++x) {
      const uint32_t a = ddColor_alpha(ddImage_getPixel(image, x, y));
      // Partial alpha fits one character: 1 gives '0', 128 gives 1280 / 256 = '5' and 254 gives
      // '9'.
      row += a == 0 ? '.' : a == 255 ? '#' : static_cast<char>('0' + a * 10 / 256);
    }
    rows.push_back(row);
  }
  return rows;
}
