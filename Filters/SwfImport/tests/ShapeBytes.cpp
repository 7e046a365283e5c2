// Shapes from bytes, drawn through the whole rasteriser.

#include "ShapeBytes.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "CByteReader.h"
#include "render/EdgeList.h"
#include "render/ShapeInstance.h"

namespace {

// Turns a byte string into a clipped drawing and checks that no pixel outside the clip changed.
// One CByteReader supplies all the input, so the order of the reads is the format: drawShapeBytes
// takes 29 header bytes, then readShapeRecords takes 8 for two fill matrices and 17 for each
// record. One shape serves both the drawn instance and its optional mask, and the three draws pile
// up in one image that is scanned once at the end.
constexpr int kImageSize = 48;
constexpr uint32_t kOutsideMarker = 0x01020304;  // alpha 4: drawing goes under it
constexpr int kMaxShapeRecords = 512;

void* bytesMalloc(unsigned size) { return std::malloc(size); }
void* bytesRealloc(void* p, unsigned size) { return std::realloc(p, size); }
void bytesFree(void* p) { std::free(p); }
void ignoreMessage(const char*, ...) {}

int32_t readArgument(CByteReader& reader) { return static_cast<int32_t>(reader.readLE32()); }

_ddShape* readShapeRecords(CByteReader& reader, _MemoryIO* io, _ddImage* bitmap) {
  _ddShape* shape = dd_newShape(io);
  ddShape_addFill(shape, dd_newSolidFill(0xFF0000FF));
  _ddGradient* gradient = dd_newGradient(io);
  ddGradient_add(gradient, 0x00FF0080, 0);
  ddGradient_add(gradient, 0x0000FFFF, 255);
  ddShape_addFill(shape, dd_newRadialGradientFill(gradient, dd_makeMatrix(readArgument(reader), 0, 0, 64, 0, 0)));
  ddShape_addFill(shape, dd_newTiledBitmapFill(bitmap, dd_makeScalingMatrix(readArgument(reader), 700)));
  // A record is 1 type byte and 4 * 4 argument bytes; with 40 bytes left, two are read and the
  // last 6 ignored.
  for (int i = 0; i < kMaxShapeRecords && reader.left() >= 17; ++i) {
    const uint8_t type = reader.readU8();
    int32_t a[4];
    // All four are read whatever the type, which keeps the next record's type byte in place.
    for (int32_t& v : a) v = readArgument(reader);
    switch (type % 8) {
      case 0: ddShape_moveTo(shape, a[0], a[1]); break;
      case 1: case 2: ddShape_lineTo(shape, a[0], a[1]); break;
      case 3: ddShape_curveTo(shape, a[0], a[1], a[2], a[3]); break;
      // The mask leaves 0 to 7, so indexes past the three fills occur too: 13 gives 5.
      case 4: ddShape_setLeftFill(shape, 0, a[0] & 7); break;
      case 5: ddShape_setRightFill(shape, 0, a[0] & 7); break;
      case 6: ddShape_setLine(shape, a[0] & 0xFFFF, static_cast<uint32_t>(a[1])); break;
      default: ddShape_newPath(shape); break;
    }
  }
  return shape;
}

// Left and top are inside, right and bottom are not: a clip from 1024 to 3072 holds columns 1 and
// 2, and one without width holds no pixel.
bool insideClip(_ddRect clip, int x, int y) {
  return x * 1024 >= clip.left && x * 1024 < clip.right && y * 1024 >= clip.top && y * 1024 < clip.bottom;
}

}  // namespace

bool drawShapeBytes(const uint8_t* data, size_t size) {
  CByteReader reader(data, u64(size));
  _ddMatrix matrix;
  matrix.a = readArgument(reader);
  matrix.b = readArgument(reader);
  matrix.c = readArgument(reader);
  matrix.d = readArgument(reader);
  matrix.dx = readArgument(reader);
  matrix.dy = readArgument(reader);
  // A clip of whole pixels inside the image, as update regions are.
  const auto pixel = [&reader] { return int32_t{reader.readU8() % (kImageSize + 1)} * 1024; };
  const int32_t x0 = pixel(), x1 = pixel(), y0 = pixel(), y1 = pixel();
  // The bytes may give the edges in either order: 60 and 5 become 11 * 1024 and 5 * 1024, so the
  // clip spans columns 5 to 10.
  const _ddRect clip{std::min(x0, x1), std::max(x0, x1), std::min(y0, y1), std::max(y0, y1)};
  const bool masked = (reader.readU8() & 1) != 0;
  // Comes before the first allocation, so leaving here has nothing to free.
  if (reader.failed()) return true;

  _MemoryIO* io = ddNewMemoryIO(bytesMalloc, bytesRealloc, bytesFree, ignoreMessage, ignoreMessage);
  _ddImage* image = dd_newImage(kImageSize, kImageSize, bytesMalloc);
  _ddImage* bitmap = dd_newImage(3, 2, bytesMalloc);
  for (int i = 0; i < 6; ++i) ddImage_setPixel(bitmap, i % 3, i / 3, 0x10203040u * static_cast<uint32_t>(i + 1) | 0xFF);
  ddImage_clear(image, kOutsideMarker);

  _ddShape* shape = readShapeRecords(reader, io, bitmap);
  _ddShapeInstance* instance = dd_newShapeInstance(shape, io);
  _ddShapeInstance* mask = nullptr;
  if (masked) {
    mask = dd_newShapeInstance(shape, io);
    // The mask is placed once, before the loop, and is not updated again while the instance moves
    // and scales.
    ddShapeInstance_updateVertexList(mask, ddMatrix_translate(matrix, 3000, -1000));
    ddShapeInstance_setMaskShape(instance, mask);
  }
  static uint8_t maskBuffer[ddMaxColumns];
  static uint32_t scanlineBuffer[ddMaxColumns];
  // Built, then moved, then scaled: the three kinds of update.
  for (const _ddMatrix& m : {matrix, ddMatrix_translate(matrix, 5000, 700), ddMatrix_scale(matrix, 512, 3000)}) {
    ddShapeInstance_updateVertexList(instance, m);
    ddShapeInstance_drawInImage(instance, image, m, {200, 256, 256, 128, 10, 0, 0, 0}, clip, maskBuffer,
                                scanlineBuffer);
    (void)ddShapeInstance_hitTest(instance, clip.left + 700, clip.top + 300);
  }
  bool keptOutside = true;
  for (int y = 0; y < kImageSize; ++y)
    for (int x = 0; x < kImageSize; ++x)
      if (!insideClip(clip, x, y) && ddImage_getPixel(image, x, y) != kOutsideMarker) keptOutside = false;

  dd_destroyShapeInstance(instance);
  dd_destroyShapeInstance(mask);
  dd_destroyShape(shape);
  // The images came straight from bytesMalloc, not from io, so they are given back through
  // bytesFree.
  dd_destroyImage(bitmap, bytesFree);
  dd_destroyImage(image, bytesFree);
  // What the core did not give back is freed here; a leak check sees
  // anything that escaped the list.
  ddDestroyMemoryIO(io);
  return keptOutside;
}
