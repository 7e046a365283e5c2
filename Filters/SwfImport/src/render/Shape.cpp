// Shapes: vertex records and fill styles as the reader adds them.

#include "Shape.h"

#include <cstring>

#include "FixedMath.h"

namespace {

// Grows the array by one element for each record; arguments a type does not use stay 0. When
// growth fails the record is dropped with a report through errorFunc, and the array and count stay
// as they were.
void addRecord(_ddShape* shape, int32_t type, int32_t a0 = 0, int32_t a1 = 0, int32_t a2 = 0, int32_t a3 = 0) {
  _MemoryIO* io = shape->memoryIO;
  auto* records = static_cast<_ddVertexRecord*>(io->loggedRealloc(
      shape->records, static_cast<unsigned>((shape->nRecords + 1) * sizeof(_ddVertexRecord)), io));
  if (records == nullptr) {
    io->errorFunc("Out of memory adding a shape record");
    return;
  }
  records[shape->nRecords++] = _ddVertexRecord{type, {a0, a1, a2, a3}};
  shape->records = records;
}

// Grows the bounds by the point widened by half the line width each way.
void containPoint(_ddShape* shape, int32_t x, int32_t y) {
  // Integer division drops the odd unit, so a width of 21 widens by 10. The 64-bit type keeps the
  // sums below from overflowing before wrap32 brings them back to 32 bits.
  const int64_t h = shape->lineWidth / 2;
  shape->bounds = ddRect_containPoint(shape->bounds, wrap32(x - h), wrap32(y - h));
  shape->bounds = ddRect_containPoint(shape->bounds, wrap32(x + h), wrap32(y + h));
}

// Turns an index into the current style array into an index into all fills of the shape. With base
// 3 and index 2 the result is 3 + 2 - 1 = 4. Index 0 gives -1 whatever the base, so it cannot be
// confused with fill 0.
int32_t absoluteFill(int base, int index) { return index == 0 ? -1 : wrap32(int64_t{base} + index - 1); }

}  // namespace

_ddShape* dd_newShape(_MemoryIO* memoryIO) {
  auto* shape = static_cast<_ddShape*>(memoryIO->loggedMalloc(sizeof(_ddShape), memoryIO));
  if (shape != nullptr) *shape = _ddShape{nullptr, 0, nullptr, 0, 0, ddInvalidRect, memoryIO};
  return shape;
}

_ddShape* dd_newShape_copy(const _ddShape* source) {
  _MemoryIO* io = source->memoryIO;
  _ddShape* shape = dd_newShape(io);
  if (shape == nullptr) return nullptr;
  // Going through addFill makes the copy own each gradient once it is stored. On failure addFill
  // has already destroyed the fill it was given, and destroying the partial shape releases the
  // earlier ones.
  for (int i = 0; i < source->nFills; ++i) {
    if (!ddShape_addFill(shape, ddFill_copy(source->fills[i]))) {
      dd_destroyShape(shape);
      return nullptr;
    }
  }
  if (source->nRecords > 0) {
    const unsigned bytes = static_cast<unsigned>(source->nRecords * sizeof(_ddVertexRecord));
    shape->records = static_cast<_ddVertexRecord*>(io->loggedMalloc(bytes, io));
    if (shape->records == nullptr) {
      dd_destroyShape(shape);
      return nullptr;
    }
    std::memcpy(shape->records, source->records, bytes);
    // Set only after the array is filled, so the count never covers records that are not there.
    shape->nRecords = source->nRecords;
  }
  shape->bounds = source->bounds;
  return shape;
}

void dd_destroyShape(_ddShape* shape) {
  if (shape == nullptr) return;
  _MemoryIO* io = shape->memoryIO;
  for (int i = 0; i < shape->nFills; ++i) dd_destroyFill(&shape->fills[i]);
  io->loggedFree(shape->records, io);
  io->loggedFree(shape->fills, io);
  io->loggedFree(shape, io);
}

bool ddShape_addFill(_ddShape* shape, _ddFill fill) {
  _MemoryIO* io = shape->memoryIO;
  auto* fills = static_cast<_ddFill*>(
      io->loggedRealloc(shape->fills, static_cast<unsigned>((shape->nFills + 1) * sizeof(_ddFill)), io));
  if (fills == nullptr) {
    // The shape would own the gradient; with no room for it, it goes.
    dd_destroyFill(&fill);
    return false;
  }
  fills[shape->nFills++] = fill;
  shape->fills = fills;
  return true;
}

int ddShape_getNFills(const _ddShape* shape) { return shape->nFills; }

void ddShape_setLeftFill(_ddShape* shape, int base, int index) {
  addRecord(shape, ddVertexLeftFill, absoluteFill(base, index));
}

void ddShape_setRightFill(_ddShape* shape, int base, int index) {
  addRecord(shape, ddVertexRightFill, absoluteFill(base, index));
}

// The width is kept on the shape as well as in the record because containPoint widens the points
// that follow by it. Call this before adding the points drawn with the line.
void ddShape_setLine(_ddShape* shape, int width, uint32_t colour) {
  addRecord(shape, ddVertexLine, width, static_cast<int32_t>(colour));
  shape->lineWidth = width;
}

void ddShape_moveTo(_ddShape* shape, int32_t x, int32_t y) {
  addRecord(shape, ddVertexMoveTo, x, y);
  containPoint(shape, x, y);
}

void ddShape_lineTo(_ddShape* shape, int32_t x, int32_t y) {
  addRecord(shape, ddVertexLineTo, x, y);
  containPoint(shape, x, y);
}

void ddShape_curveTo(_ddShape* shape, int32_t cx, int32_t cy, int32_t ax, int32_t ay) {
  addRecord(shape, ddVertexCurveTo, cx, cy, ax, ay);
  // A quadratic curve stays within the triangle of its start, control and anchor points, so
  // including the control point bounds the curve without solving for its extremes.
  containPoint(shape, cx, cy);
  containPoint(shape, ax, ay);
}

void ddShape_newPath(_ddShape* shape) { addRecord(shape, ddVertexNewPath); }

void ddShape_end(_ddShape* shape) {
  // dd_newShapeInstance ends the shared shape each time; this test keeps a second instance from
  // adding a second end record.
  if (shape->nRecords > 0 && shape->records[shape->nRecords - 1].type == ddVertexEnd) return;
  addRecord(shape, ddVertexEnd);
}

_ddRect ddShape_getBounds(const _ddShape* shape) { return shape->bounds; }
void ddShape_setBounds(_ddShape* shape, _ddRect bounds) { shape->bounds = bounds; }
