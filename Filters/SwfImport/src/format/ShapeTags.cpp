// Shape tags. The current line style array lives in a logged block for the
// length of one tag; a style-change record's line index selects from it.

#include "ShapeTags.h"

#include "ReaderValues.h"
#include "player/MovieClip.h"

namespace {

constexpr int kDefineShape3 = 32;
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

// What one tag's records read and select with.
struct ShapeState {
  _ddShape* shape;
  int kind;
  LineStyle* lines;  // logged
  int nLines;
  int fillBase;
  int fillBits;
  int lineBits;
};

uint32_t readColour(_ddReader* reader, int kind) { return kind == kDefineShape3 ? readRGBA(reader) : readRGB(reader); }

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

_ddGradient* readGradient(_ddReader* reader, int kind) {
  _ddGradient* gradient = dd_newGradient(reader->memoryIO);
  if (gradient == nullptr) return nullptr;
  const int stops = readUInt8(reader);
  for (int i = 0; i < stops; ++i) {
    const int ratio = readUInt8(reader);
    ddGradient_add(gradient, readColour(reader, kind), ratio);
  }
  return gradient;
}

// A bitmap fill's matrix maps bitmap pixels, not twips: its linear part is
// divided by 20.
_ddMatrix bitmapMatrix(_ddMatrix m) { return dd_makeMatrix(m.a / 20, m.b / 20, m.c / 20, m.d / 20, m.dx, m.dy); }

_ddFill readFillStyle(_ddReader* reader, int kind) {
  const int type = readUInt8(reader);
  if (type == kFillSolid) return dd_newSolidFill(readColour(reader, kind));
  if (type == kFillLinearGradient || type == kFillRadialGradient) {
    const _ddMatrix matrix = ddMatrix_scale(readMatrix(reader), kGradientScale, kGradientScale);
    _ddGradient* gradient = readGradient(reader, kind);
    if (gradient == nullptr) return dd_newSolidFill(0);
    return type == kFillLinearGradient ? dd_newLinearGradientFill(gradient, matrix)
                                       : dd_newRadialGradientFill(gradient, matrix);
  }
  if (type >= kFillTiledBitmap && type <= kFillLastBitmap) {
    const int id = readSInt16(reader);
    const _ddMatrix matrix = readMatrix(reader);
    _ddImage* image = id >= 0 ? ddMovieClip_getBitmap(reader->playclip, id) : nullptr;
    if (image == nullptr) return dd_newSolidFill(0);
    return type == kFillTiledBitmap ? dd_newTiledBitmapFill(image, bitmapMatrix(matrix))
                                    : dd_newClippedBitmapFill(image, bitmapMatrix(matrix));
  }
  reader->memoryIO->errorFunc("Unknown fill type: %i", type);
  // The slot stays defined so that later indices keep their fills; what
  // follows cannot be told apart from the unknown style's body, and the
  // rest of the tag is not read.
  reader->bytes.fail();
  return dd_newSolidFill(0);
}

void readFillStyleArray(_ddReader* reader, ShapeState* state) {
  const int count = readStyleCount(reader);
  for (int i = 0; i < count; ++i) {
    _ddFill fill = readFillStyle(reader, state->kind);
    if (!ddShape_addFill(state->shape, fill)) dd_destroyFill(&fill);
  }
}

void readLineStyleArray(_ddReader* reader, ShapeState* state) {
  _MemoryIO* io = reader->memoryIO;
  io->loggedFree(state->lines, io);
  state->lines = nullptr;
  state->nLines = 0;
  const int count = readStyleCount(reader);
  if (count == 0) return;
  state->lines = static_cast<LineStyle*>(io->loggedMalloc(static_cast<unsigned>(count * sizeof(LineStyle)), io));
  if (state->lines == nullptr) return;
  state->nLines = count;
  for (int i = 0; i < count; ++i) {
    state->lines[i].width = readUInt16(reader);
    state->lines[i].colour = readColour(reader, state->kind);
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

void readEdge(_ddReader* reader, _ddShape* shape) {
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
    ddShape_lineTo(shape, dd_twipsToUnits(reader->x), dd_twipsToUnits(reader->y));
    return;
  }
  const int64_t cx = reader->x + int64_t{readSBits(reader, bits)};
  const int64_t cy = reader->y + int64_t{readSBits(reader, bits)};
  const int64_t ax = cx + readSBits(reader, bits);
  const int64_t ay = cy + readSBits(reader, bits);
  ddShape_curveTo(shape, dd_twipsToUnits(cx), dd_twipsToUnits(cy), dd_twipsToUnits(ax), dd_twipsToUnits(ay));
  penTo(reader, ax, ay);
}

void selectLine(_ddShape* shape, const ShapeState& state, uint32_t index) {
  // An index past the array selects no line, as index 0 does.
  if (index == 0 || index > static_cast<uint32_t>(state.nLines)) {
    ddShape_setLine(shape, 0, 0);
    return;
  }
  const LineStyle& line = state.lines[index - 1];
  ddShape_setLine(shape, line.width, line.colour);
}

// One record; false for the end record.
bool readShapeRec(_ddReader* reader, ShapeState* state) {
  _ddShape* shape = state->shape;
  if (readBits(reader, 1) != 0) {
    readEdge(reader, shape);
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
    if (x == 0 && y == 0 && (flags & allStyles) == allStyles) {
      ddShape_newPath(shape);
    } else {
      ddShape_moveTo(shape, dd_twipsToUnits(x), dd_twipsToUnits(y));
    }
  }
  if ((flags & kStyleFill0) != 0) {
    ddShape_setLeftFill(shape, state->fillBase, static_cast<int>(readBits(reader, state->fillBits)));
  }
  if ((flags & kStyleFill1) != 0) {
    ddShape_setRightFill(shape, state->fillBase, static_cast<int>(readBits(reader, state->fillBits)));
  }
  if ((flags & kStyleLine) != 0) selectLine(shape, *state, readBits(reader, state->lineBits));
  if ((flags & kStyleNew) != 0) {
    state->fillBase = ddShape_getNFills(shape);
    readFillStyleArray(reader, state);
    readLineStyleArray(reader, state);
    readStyleWidths(reader, state);
  }
  return true;
}

}  // namespace

_ddShape* readShape(_ddReader* reader, int kind, int* id) {
  *id = readUInt16(reader);
  _ddShape* shape = dd_newShape(reader->memoryIO);
  if (shape == nullptr) return nullptr;
  penTo(reader, 0, 0);
  const _ddRect bounds = readRect(reader);
  ShapeState state{shape, kind, nullptr, 0, 0, 0, 0};
  readFillStyleArray(reader, &state);
  readLineStyleArray(reader, &state);
  byteAlign(reader);
  readStyleWidths(reader, &state);
  // Records may end in the bits of the last byte.
  while (!(reader->bytes.atEnd() && reader->bitCount == 0) && readShapeRec(reader, &state)) {
  }
  ddShape_end(shape);
  ddShape_setBounds(shape, bounds);
  reader->memoryIO->loggedFree(state.lines, reader->memoryIO);
  return shape;
}

void readDefineShape(_ddReader* reader, int kind) {
  int id = 0;
  _ddShape* shape = readShape(reader, kind, &id);
  if (shape == nullptr) return;
  _MemoryIO* io = reader->memoryIO;
  _ddCharacter* character = dd_newShapeCharacter(shape, io);
  if (character == nullptr) {
    dd_destroyShape(shape);
  } else if (ddMovieClip_addCharacter(reader->playclip, id, character) != 0) {
    dd_destroyCharacter(character, io);
  }
}
