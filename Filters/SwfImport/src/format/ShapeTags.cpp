// Shape tags. The current line style array lives in a logged block for the
// length of one tag; a style-change record's line index selects from it.

#include "ShapeTags.h"

#include "ReaderValues.h"
#include "TagRecord.h"
#include "movie/Character.h"
#include "movie/MovieClip.h"

namespace {

constexpr int kDefineShape3 = 32;
constexpr int kDefineMorphShape = 46;
// Gradient matrices map the gradient square of 32768 twips (+-16384) onto
// the fill's span of 1/1024-pixel units.
constexpr int32_t kGradientScale = 13159;

enum : int {
  kFillSolid = 0x00,
  kFillLinearGradient = 0x10,
  kFillRadialGradient = 0x12,
  kFillTiledBitmap = 0x40,
  kFillLastBitmap = 0x43,
};

enum : uint32_t {
  kStyleMove = 0x01,
  kStyleFill0 = 0x02,
  kStyleFill1 = 0x04,
  kStyleLine = 0x08,
  kStyleNew = 0x10,
};

struct LineStyle {
  int width;  // twips, as read
  uint32_t colour;
};

// What one tag's records read and select with. A shape tag builds one
// shape; a morph shape tag builds its start and end shapes from the same
// records, each with its own end of every style.
struct ShapeState {
  _ddShape* shapes[2];
  int nShapes;
  int kind;
  LineStyle* lines[2];  // logged, one array per shape
  int nLines;
  int fillBase;
  int fillBits;
  int lineBits;
};

uint32_t readColour(_ddReader* reader, int kind) {
  return kind == kDefineShape3 || kind == kDefineMorphShape ? readRGBA(reader) : readRGB(reader);
}

// A style count: a byte, 255 meaning a 16-bit count follows. Every style
// holds at least three bytes: a count the rest of the tag cannot hold is
// damage, and the rest of the tag is not read.
int readStyleCount(_ddReader* reader) {
  int count = readUInt8(reader);
  if (count == 255) count = readUInt16(reader);
  if (u64(count) * 3 <= reader->bytes.left()) return count;
  reader->bytes.fail();
  return 0;
}

// One gradient per shape; a stop holds a ratio and a colour for each in
// turn. False when memory runs out (nothing is then left allocated).
bool readGradients(_ddReader* reader, const ShapeState& state, _ddGradient* out[2]) {
  for (int i = 0; i < state.nShapes; ++i) {
    out[i] = dd_newGradient(reader->memoryIO);
    if (out[i] == nullptr) {
      for (int j = 0; j < i; ++j) dd_destroyGradient(out[j]);
      return false;
    }
  }
  const int stops = readUInt8(reader);
  for (int stop = 0; stop < stops; ++stop) {
    for (int i = 0; i < state.nShapes; ++i) {
      const int ratio = readUInt8(reader);
      ddGradient_add(out[i], readColour(reader, state.kind), ratio);
    }
  }
  return true;
}

// A bitmap fill's matrix maps bitmap pixels, not twips: its linear part is
// divided by 20.
_ddMatrix bitmapMatrix(_ddMatrix m) { return dd_makeMatrix(m.a / 20, m.b / 20, m.c / 20, m.d / 20, m.dx, m.dy); }

// The fill of one style for each shape.
void readFillStyle(_ddReader* reader, const ShapeState& state, _ddFill out[2]) {
  const int n = state.nShapes;
  const int type = readUInt8(reader);
  if (type == kFillSolid) {
    for (int i = 0; i < n; ++i) out[i] = dd_newSolidFill(readColour(reader, state.kind));
    return;
  }
  _ddMatrix matrices[2] = {ddIdentityMatrix, ddIdentityMatrix};
  if (type == kFillLinearGradient || type == kFillRadialGradient) {
    for (int i = 0; i < n; ++i) matrices[i] = ddMatrix_scale(readMatrix(reader), kGradientScale, kGradientScale);
    _ddGradient* gradients[2] = {nullptr, nullptr};
    const bool made = readGradients(reader, state, gradients);
    for (int i = 0; i < n; ++i) {
      if (!made) {
        out[i] = dd_newSolidFill(0);
      } else if (type == kFillLinearGradient) {
        out[i] = dd_newLinearGradientFill(gradients[i], matrices[i]);
      } else {
        out[i] = dd_newRadialGradientFill(gradients[i], matrices[i]);
      }
    }
    return;
  }
  if (type >= kFillTiledBitmap && type <= kFillLastBitmap) {
    const int id = readSInt16(reader);
    for (int i = 0; i < n; ++i) matrices[i] = readMatrix(reader);
    _ddImage* image = id >= 0 ? ddMovieClip_getBitmap(reader->playclip, id) : nullptr;
    for (int i = 0; i < n; ++i) {
      if (image == nullptr) {
        out[i] = dd_newSolidFill(0);
      } else if (type == kFillTiledBitmap) {
        out[i] = dd_newTiledBitmapFill(image, bitmapMatrix(matrices[i]));
      } else {
        out[i] = dd_newClippedBitmapFill(image, bitmapMatrix(matrices[i]));
      }
    }
    return;
  }
  reader->memoryIO->errorFunc("Unknown fill type: %i", type);
  // The slot stays defined so that later indices keep their fills; what
  // follows cannot be told apart from the unknown style's body, and the
  // rest of the tag is not read.
  reader->bytes.fail();
  for (int i = 0; i < n; ++i) out[i] = dd_newSolidFill(0);
}

void readFillStyleArray(_ddReader* reader, ShapeState* state) {
  const int count = readStyleCount(reader);
  for (int style = 0; style < count; ++style) {
    _ddFill fills[2];
    readFillStyle(reader, *state, fills);
    for (int i = 0; i < state->nShapes; ++i) {
      if (!ddShape_addFill(state->shapes[i], fills[i])) dd_destroyFill(&fills[i]);
    }
  }
}

void freeLineStyles(_MemoryIO* io, ShapeState* state) {
  for (LineStyle*& lines : state->lines) {
    io->loggedFree(lines, io);
    lines = nullptr;
  }
  state->nLines = 0;
}

// Per style the widths of each shape, then the colours of each.
void readLineStyleArray(_ddReader* reader, ShapeState* state) {
  _MemoryIO* io = reader->memoryIO;
  freeLineStyles(io, state);
  const int count = readStyleCount(reader);
  if (count == 0) return;
  for (int i = 0; i < state->nShapes; ++i) {
    state->lines[i] = static_cast<LineStyle*>(io->loggedMalloc(static_cast<unsigned>(count * sizeof(LineStyle)), io));
    if (state->lines[i] == nullptr) return freeLineStyles(io, state);
  }
  state->nLines = count;
  for (int style = 0; style < count; ++style) {
    for (int i = 0; i < state->nShapes; ++i) state->lines[i][style].width = readUInt16(reader);
    for (int i = 0; i < state->nShapes; ++i) state->lines[i][style].colour = readColour(reader, state->kind);
  }
}

void readStyleWidths(_ddReader* reader, ShapeState* state) {
  state->fillBits = static_cast<int>(readBits(reader, 4));
  state->lineBits = static_cast<int>(readBits(reader, 4));
}

void penTo(_ddReader* reader, int64_t x, int64_t y) {
  reader->x = static_cast<int>(x);
  reader->y = static_cast<int>(y);
}

// An edge record after its edge flag. A straight edge leaves the new pen in
// the reader; a curve also its control point in *cx, *cy.
bool readEdge(_ddReader* reader, int64_t* cx, int64_t* cy) {
  const bool straight = readBits(reader, 1) != 0;
  const int bits = static_cast<int>(readBits(reader, 4)) + 2;
  if (straight) {
    int64_t dx = 0;
    int64_t dy = 0;
    if (readBits(reader, 1) != 0) {
      dx = readSBits(reader, bits);
      dy = readSBits(reader, bits);
    } else if (readBits(reader, 1) != 0) {
      dy = readSBits(reader, bits);
    } else {
      dx = readSBits(reader, bits);
    }
    penTo(reader, reader->x + dx, reader->y + dy);
    return true;
  }
  *cx = reader->x + int64_t{readSBits(reader, bits)};
  *cy = reader->y + int64_t{readSBits(reader, bits)};
  const int64_t ax = *cx + readSBits(reader, bits);
  const int64_t ay = *cy + readSBits(reader, bits);
  penTo(reader, ax, ay);
  return false;
}

void addEdge(_ddReader* reader, const ShapeState& state) {
  int64_t cx = 0;
  int64_t cy = 0;
  const bool straight = readEdge(reader, &cx, &cy);
  const int32_t x = dd_twipsToUnits(reader->x);
  const int32_t y = dd_twipsToUnits(reader->y);
  for (int i = 0; i < state.nShapes; ++i) {
    if (straight) {
      ddShape_lineTo(state.shapes[i], x, y);
    } else {
      ddShape_curveTo(state.shapes[i], dd_twipsToUnits(cx), dd_twipsToUnits(cy), x, y);
    }
  }
}

void selectLine(const ShapeState& state, uint32_t index) {
  for (int i = 0; i < state.nShapes; ++i) {
    // An index past the array selects no line, as index 0 does.
    if (index == 0 || index > static_cast<uint32_t>(state.nLines)) {
      ddShape_setLine(state.shapes[i], 0, 0);
    } else {
      const LineStyle& line = state.lines[i][index - 1];
      ddShape_setLine(state.shapes[i], line.width, line.colour);
    }
  }
}

// One record; false for the end record.
bool readShapeRec(_ddReader* reader, ShapeState* state) {
  if (readBits(reader, 1) != 0) {
    addEdge(reader, *state);
    return true;
  }
  const uint32_t flags = readBits(reader, 5);
  if (flags == 0) return false;
  if ((flags & kStyleMove) != 0) {
    const int bits = static_cast<int>(readBits(reader, 5));
    const int32_t x = readSBits(reader, bits);
    const int32_t y = readSBits(reader, bits);
    penTo(reader, x, y);
    const uint32_t allStyles = kStyleFill0 | kStyleFill1 | kStyleLine;
    for (int i = 0; i < state->nShapes; ++i) {
      if (x == 0 && y == 0 && (flags & allStyles) == allStyles) {
        ddShape_newPath(state->shapes[i]);
      } else {
        ddShape_moveTo(state->shapes[i], dd_twipsToUnits(x), dd_twipsToUnits(y));
      }
    }
  }
  if ((flags & kStyleFill0) != 0) {
    const int index = static_cast<int>(readBits(reader, state->fillBits));
    for (int i = 0; i < state->nShapes; ++i) ddShape_setLeftFill(state->shapes[i], state->fillBase, index);
  }
  if ((flags & kStyleFill1) != 0) {
    const int index = static_cast<int>(readBits(reader, state->fillBits));
    for (int i = 0; i < state->nShapes; ++i) ddShape_setRightFill(state->shapes[i], state->fillBase, index);
  }
  if ((flags & kStyleLine) != 0) selectLine(*state, readBits(reader, state->lineBits));
  if ((flags & kStyleNew) != 0) {
    state->fillBase = ddShape_getNFills(state->shapes[0]);
    readFillStyleArray(reader, state);
    readLineStyleArray(reader, state);
    readStyleWidths(reader, state);
  }
  return true;
}

// Records up to the end record or the end of the reader's bytes, which may
// end in the bits of the last byte.
void readShapeRecords(_ddReader* reader, ShapeState* state) {
  while (!(reader->bytes.atEnd() && reader->bitCount == 0) && readShapeRec(reader, state)) {
  }
}

bool isPointRecord(int32_t type) {
  return type == ddVertexEnd || type == ddVertexMoveTo || type == ddVertexLineTo || type == ddVertexCurveTo;
}

// The end edges of a morph shape: each record moves the points of the next
// point record of the end shape, which the start edges built.
void readMorphEndEdges(_ddReader* reader, _ddShape* end) {
  int p = 0;
  penTo(reader, 0, 0);
  while (!(reader->bytes.atEnd() && reader->bitCount == 0)) {
    while (p < end->nRecords && !isPointRecord(end->records[p].type)) ++p;
    int32_t points[4] = {0, 0, 0, 0};
    if (readBits(reader, 1) != 0) {
      int64_t cx = 0;
      int64_t cy = 0;
      if (readEdge(reader, &cx, &cy)) {
        points[0] = dd_twipsToUnits(reader->x);
        points[1] = dd_twipsToUnits(reader->y);
      } else {
        points[0] = dd_twipsToUnits(cx);
        points[1] = dd_twipsToUnits(cy);
        points[2] = dd_twipsToUnits(reader->x);
        points[3] = dd_twipsToUnits(reader->y);
      }
    } else {
      const uint32_t flags = readBits(reader, 5);
      if (flags == 0) return;
      if (flags != kStyleMove) {
        reader->memoryIO->errorFunc("Unexpected records in morph end shape!");
        return;
      }
      const int bits = static_cast<int>(readBits(reader, 5));
      const int32_t x = readSBits(reader, bits);
      const int32_t y = readSBits(reader, bits);
      penTo(reader, x, y);
      points[0] = dd_twipsToUnits(x);
      points[1] = dd_twipsToUnits(y);
    }
    if (p < end->nRecords) {
      _ddVertexRecord& record = end->records[p];
      const int n = record.type == ddVertexCurveTo ? 4 : 2;
      for (int i = 0; i < n; ++i) record.args[i] = points[i];
      ++p;
    }
  }
}

bool isZero(_ddRect r) { return r.left == 0 && r.right == 0 && r.top == 0 && r.bottom == 0; }

}  // namespace

_ddShape* readShape(_ddReader* reader, int kind, int* id) {
  *id = readUInt16(reader);
  _ddShape* shape = dd_newShape(reader->memoryIO);
  if (shape == nullptr) return nullptr;
  penTo(reader, 0, 0);
  const _ddRect bounds = readRect(reader);
  ShapeState state{{shape, nullptr}, 1, kind, {nullptr, nullptr}, 0, 0, 0, 0};
  readFillStyleArray(reader, &state);
  readLineStyleArray(reader, &state);
  byteAlign(reader);
  readStyleWidths(reader, &state);
  readShapeRecords(reader, &state);
  ddShape_end(shape);
  ddShape_setBounds(shape, bounds);
  freeLineStyles(reader->memoryIO, &state);
  return shape;
}

void readShapeEdge(_ddReader* reader, _ddShape* shape) {
  addEdge(reader, ShapeState{{shape, nullptr}, 1, 0, {nullptr, nullptr}, 0, 0, 0, 0});
}

void readDefineShape(_ddReader* reader, int kind) {
  int id = 0;
  _ddShape* shape = readShape(reader, kind, &id);
  if (shape == nullptr) return;
  _ddCharacter* character = dd_newShapeCharacter(shape, reader->memoryIO);
  if (character == nullptr) dd_destroyShape(shape);
  keepCharacter(reader, id, character);
}

bool readMorphShape(_ddReader* reader, int* id, _ddShape** start, _ddShape** end) {
  *id = readUInt16(reader);
  *start = nullptr;
  *end = nullptr;
  const _ddRect startBounds = readRect(reader);
  if (isZero(startBounds)) return false;
  const _ddRect endBounds = readRect(reader);
  if (isZero(endBounds)) return false;
  const uint32_t endEdgesOffset = readUInt32(reader);
  const uint64_t endEdgesAt = ddReader_getOffset(reader) + endEdgesOffset;
  _MemoryIO* io = reader->memoryIO;
  *start = dd_newShape(io);
  *end = dd_newShape(io);
  if (*start == nullptr || *end == nullptr) {
    dd_destroyShape(*start);
    dd_destroyShape(*end);
    *start = *end = nullptr;
    return false;
  }
  penTo(reader, 0, 0);
  ShapeState state{{*start, *end}, 2, kDefineMorphShape, {nullptr, nullptr}, 0, 0, 0, 0};
  readFillStyleArray(reader, &state);
  readLineStyleArray(reader, &state);
  byteAlign(reader);
  readStyleWidths(reader, &state);
  // The start edges end where the end edges begin.
  if (ddReader_getOffset(reader) < endEdgesAt) {
    const CByteReader tag = ddReader_narrow(reader, ddReader_getOffset(reader), endEdgesAt);
    readShapeRecords(reader, &state);
    reader->bytes = tag;
  }
  ddReader_setOffset(reader, endEdgesAt);
  ddShape_end(*start);
  ddShape_end(*end);
  ddShape_setBounds(*start, startBounds);
  ddShape_setBounds(*end, endBounds);
  readStyleWidths(reader, &state);
  readMorphEndEdges(reader, *end);
  freeLineStyles(io, &state);
  return true;
}

void readDefineMorphShape(_ddReader* reader) {
  int id = 0;
  _ddShape* start = nullptr;
  _ddShape* end = nullptr;
  if (!readMorphShape(reader, &id, &start, &end)) return;
  _ddCharacter* character = dd_newMorphShape(start, end, reader->memoryIO);
  if (character == nullptr) {
    dd_destroyShape(start);
    dd_destroyShape(end);
  }
  keepCharacter(reader, id, character);
}
