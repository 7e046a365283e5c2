// Edge lists: building a shape's edges under a device matrix, the row
// sweep with its active list, masks, strokes and hit tests.

#include "EdgeList.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Color.h"
#include "FixedMath.h"
#include "ShapeInstance.h"

namespace {

constexpr uint32_t kFullPixel = 0xFFFFF;

_ddRect growByWidth(_ddRect r, int64_t x, int64_t y, int64_t w) {
  r = ddRect_containPoint(r, wrap32(x - w), wrap32(y - w));
  return ddRect_containPoint(r, wrap32(x + w), wrap32(y + w));
}

builderState newBuilder(_ddMatrix matrix) {
  builderState state{};
  state.x = matrix.dx;
  state.y = matrix.dy;
  state.flipped = ddMatrix_isFlipped(matrix);
  state.bounds = ddInvalidRect;
  return state;
}

_ddFillInstance* fillAt(_ddShapeInstance* instance, int32_t index) {
  if (index < 0 || index >= instance->nFillInstances) return nullptr;
  return &instance->fillInstances[index];
}

_ddFillInstance* rightFillOf(const _ddEdge* e, int sidesSwapped) { return sidesSwapped ? e->fillA : e->fillB; }

bool sortsBefore(const _ddEdge* l, const _ddEdge* r) {
  if (l->y0 != r->y0) return l->y0 < r->y0;
  if (l->x0 != r->x0) return l->x0 < r->x0;
  return l->slope < r->slope;
}

int64_t xAtBottom(const _ddEdge* e) { return int64_t{e->x} + e->slope; }

void insertBefore(_ddEdgeList* list, _ddEdge* e, _ddEdge* at) {
  e->next = at;
  e->prev = at->prev;
  if (at->prev != nullptr)
    at->prev->next = e;
  else
    list->active = e;
  at->prev = e;
}

void unlink(_ddEdgeList* list, _ddEdge* e) {
  if (e->prev != nullptr)
    e->prev->next = e->next;
  else
    list->active = e->next;
  if (e->next != nullptr) e->next->prev = e->prev;
  e->next = e->prev = nullptr;
}

// Keeps the active list ordered by x at the row's bottom among the edges
// that go on below it; edges that end in the row go first.
void insertActive(_ddEdgeList* list, _ddEdge* e, int64_t rowBottom) {
  _ddEdge* head = list->active;
  if (head == nullptr) {
    e->next = e->prev = nullptr;
    list->active = e;
    return;
  }
  if (e->y1 < rowBottom || (head->y1 >= rowBottom && xAtBottom(e) < xAtBottom(head))) {
    insertBefore(list, e, head);
    return;
  }
  _ddEdge* at = head->next;
  while (at != nullptr && !(at->y1 >= rowBottom && xAtBottom(at) > xAtBottom(e))) at = at->next;
  if (at != nullptr) {
    insertBefore(list, e, at);
    return;
  }
  _ddEdge* last = head;
  while (last->next != nullptr) last = last->next;
  last->next = e;
  e->prev = last;
  e->next = nullptr;
}

// The height term of an edge at the top of a row it started above: where
// it crosses the side of the column it enters the next row's pixels by.
int32_t areaAtRowTop(const _ddEdge* e) {
  const int64_t f = e->x & 1023;
  return wrap32((e->slope <= 0 ? f - 1024 : -f) * e->dydx / 1024);
}

ddColumnWindow columnWindow(int32_t left, int32_t right, const _ddImage* image) {
  const int first = std::max(left >> 10, 0);
  const int end = static_cast<int>(std::min<int64_t>((int64_t{right} - 1) >> 10, ddMaxColumns - 1) + 1);
  return ddColumnWindow{first, std::min(end, static_cast<int>(image->width))};
}

void enterTouched(_ddFillInstance* fill, _ddFillInstance** touched) {
  if (fill == nullptr || fill->coverage == nullptr || fill->touched) return;
  fill->touched = 1;
  fill->nextTouched = *touched;
  *touched = fill;
}

// Steps 1 to 4 of a row: coverage of every active edge and the interior
// runs between them, into the fills; answers the touched fills, last
// entered first.
_ddFillInstance* coverRow(_ddEdgeList* list, int row, int32_t left, int32_t right, ddColumnWindow w) {
  ddEdgeList_advanceToScanline(list, row, left, right);
  const int64_t rowBottom = (int64_t{row} + 1) * 1024;
  _ddFillInstance* touched = nullptr;
  for (_ddEdge* e = list->active; e != nullptr; e = e->next) {
    ddEdge_render(e, row, w, list->sidesSwapped);
    if (e->y1 >= rowBottom) e->area = areaAtRowTop(e);
    enterTouched(e->fillB, &touched);
    enterTouched(e->fillA, &touched);
  }
  ddEdgeList_removeEdgesBeforeScanline(list, row + 1, left, right);
  for (_ddEdge* e = list->active; e != nullptr && e->next != nullptr; e = e->next) {
    _ddFillInstance* fill = rightFillOf(e, list->sidesSwapped);
    const int64_t from = e->x >> 10, to = e->next->x >> 10;
    if (fill == nullptr || fill->coverage == nullptr || from >= w.end || w.first >= to) continue;
    const int first = static_cast<int>(std::max<int64_t>(w.first, from));
    const int end = static_cast<int>(std::min<int64_t>(w.end, to));
    for (int c = first; c < end; ++c) fill->coverage[c] += kFullPixel;
    if (first < end) {
      fill->first = std::min(fill->first, first);
      fill->end = std::max(fill->end, end);
    }
  }
  return touched;
}

// Clears the fill's coverage over its range and takes it off the row.
void finishFill(_ddFillInstance* fill, int emptyFirst) {
  if (fill->first < fill->end)
    std::memset(fill->coverage + fill->first, 0, static_cast<size_t>(fill->end - fill->first) * sizeof(uint32_t));
  fill->first = emptyFirst;
  fill->end = -1;
  fill->touched = 0;
  fill->nextTouched = nullptr;
}

// A coverage word scaled by a mask byte. The word counts modulo 2^20
// (an interior run adds on top of an edge's part), so it is reduced to
// its pixel's part before the scaling.
uint32_t maskedCoverage(uint32_t word, uint8_t m) {
  if (m == 255) return word;
  return static_cast<uint32_t>((uint64_t{word & kFullPixel} * m) / 255);
}

// Halving stops at this depth: 2^12 edges per curve follow any curve
// within an image to well under a pixel (a piece of a curve 16384 pixels
// long is four pixels long), and a damaged movie's curves across the whole
// coordinate range cannot make millions of edges.
constexpr int kMaxCurveDepth = 12;

int64_t controlPolygonLength(int64_t x0, int64_t y0, int64_t cx, int64_t cy, int64_t x1, int64_t y1) {
  return std::llabs(cx - x0) + std::llabs(cy - y0) + std::llabs(x1 - cx) + std::llabs(y1 - cy);
}

// Splits the curve at its parameter midpoint (midpoints by halving, toward
// zero) until its control polygon is at most a pixel long, and adds each
// piece as one edge from the current point.
void flattenCurve(builderState* state, int32_t x0, int32_t y0, int32_t cx, int32_t cy, int32_t x1, int32_t y1,
                  int depth, _MemoryIO* memoryIO) {
  if (depth < kMaxCurveDepth && controlPolygonLength(x0, y0, cx, cy, x1, y1) > 1024) {
    const int32_t m1x = wrap32((int64_t{x0} + cx) / 2), m1y = wrap32((int64_t{y0} + cy) / 2);
    const int32_t m2x = wrap32((int64_t{cx} + x1) / 2), m2y = wrap32((int64_t{cy} + y1) / 2);
    const int32_t midx = wrap32((int64_t{m1x} + m2x) / 2), midy = wrap32((int64_t{m1y} + m2y) / 2);
    flattenCurve(state, x0, y0, m1x, m1y, midx, midy, depth + 1, memoryIO);
    flattenCurve(state, midx, midy, m2x, m2y, x1, y1, depth + 1, memoryIO);
    return;
  }
  ddEdgeList_addEdge(state, state->x, state->y, x1, y1, memoryIO);
}

// Calls step on every list of the chain from its last to its first: later
// path groups lie in front, and drawing runs front to back. The chain's
// length comes from the movie's records, so the walk keeps its places in
// an array rather than on the call stack.
template <typename Step>
void forEachBackToFront(_ddEdgeList* list, Step step) {
  _ddEdgeList* nearby[32];
  std::vector<_ddEdgeList*> more;
  int n = 0;
  for (; list != nullptr; list = list->next) {
    if (n < 32)
      nearby[n] = list;
    else
      more.push_back(list);
    ++n;
  }
  for (int i = n - 1; i >= 0; --i) step(i < 32 ? nearby[i] : more[static_cast<size_t>(i - 32)]);
}

}  // namespace

_ddEdgeList* dd_newEdgeList_empty(_MemoryIO* memoryIO) {
  auto* list = static_cast<_ddEdgeList*>(memoryIO->loggedMalloc(sizeof(_ddEdgeList), memoryIO));
  if (list != nullptr) *list = _ddEdgeList{nullptr, ddInvalidRect, nullptr, 0, nullptr, 0, nullptr, 0, memoryIO};
  return list;
}

void dd_destroyEdgeList(_ddEdgeList* list) {
  while (list != nullptr) {
    _ddEdgeList* next = list->next;
    _MemoryIO* io = list->memoryIO;
    io->loggedFree(list->edges, io);
    io->loggedFree(list->sorted, io);
    io->loggedFree(list, io);
    list = next;
  }
}

_ddEdgeList* dd_newEdgeList(_ddShapeInstance* instance, _ddMatrix matrix, _MemoryIO* memoryIO) {
  _ddEdgeList* head = dd_newEdgeList_empty(memoryIO);
  if (head == nullptr) return nullptr;
  _ddEdgeList* list = head;
  builderState state = newBuilder(matrix);
  _ddRect accumulated = ddInvalidRect;
  const _ddShape* shape = instance->shape;
  for (int i = 0; i < shape->nRecords; ++i) {
    const _ddVertexRecord& r = shape->records[i];
    int32_t x = r.args[0], y = r.args[1];
    switch (r.type) {
      case ddVertexMoveTo:
        ddMatrix_apply(matrix, &x, &y);
        state.x = x;
        state.y = y;
        break;
      case ddVertexLeftFill:
        state.leftFill = fillAt(instance, r.args[0]);
        break;
      case ddVertexRightFill:
        state.rightFill = fillAt(instance, r.args[0]);
        break;
      case ddVertexLine:
        state.lineWidth = r.args[0];
        state.lineColour = static_cast<uint32_t>(r.args[1]);
        break;
      case ddVertexLineTo:
        ddMatrix_apply(matrix, &x, &y);
        ddEdgeList_addEdge(&state, state.x, state.y, x, y, memoryIO);
        break;
      case ddVertexCurveTo: {
        int32_t ax = r.args[2], ay = r.args[3];
        ddMatrix_apply(matrix, &x, &y);
        ddMatrix_apply(matrix, &ax, &ay);
        ddEdgeList_addCurveSegment(&state, state.x, state.y, x, y, ax, ay, memoryIO);
        break;
      }
      case ddVertexNewPath: {
        ddEdgeList_closePath(list, &state);
        accumulated = ddRect_containRect(accumulated, list->bounds);
        _ddEdgeList* next = dd_newEdgeList_empty(memoryIO);
        if (next == nullptr) break;  // the rest joins this group
        list->next = next;
        list = next;
        break;
      }
      case ddVertexEnd:
        ddEdgeList_closePath(list, &state);
        instance->bounds = ddRect_containRect(accumulated, list->bounds);
        return head;
      default:
        memoryIO->errorFunc("Unexpected vertex type: %i!", r.type);
    }
  }
  // Shapes are ended before an instance is made of them; a shape without
  // its end record still gets its last group.
  ddEdgeList_closePath(list, &state);
  instance->bounds = ddRect_containRect(accumulated, list->bounds);
  return head;
}

void ddEdgeList_addEdge(builderState* state, int32_t x0, int32_t y0, int32_t x1, int32_t y1, _MemoryIO* memoryIO) {
  const int64_t w = state->lineWidth;
  state->bounds = growByWidth(growByWidth(state->bounds, x0, y0, w), x1, y1, w);
  state->x = x1;
  state->y = y1;
  if (state->nEdges == state->capacity) {
    const int capacity = state->capacity == 0 ? 16 : state->capacity * 2;
    auto* edges = static_cast<_ddEdge*>(
        memoryIO->loggedRealloc(state->edges, static_cast<unsigned>(capacity * sizeof(_ddEdge)), memoryIO));
    if (edges == nullptr) return;
    state->edges = edges;
    state->capacity = capacity;
  }
  _ddEdge e = dd_makeEdge(x0, y0, x1, y1);
  // The fill on the +x side of a downward edge is its left fill, unless the
  // matrix mirrors the shape.
  const bool leftIsA = (e.reversed != 0) != state->flipped;
  e.fillA = leftIsA ? state->leftFill : state->rightFill;
  e.fillB = leftIsA ? state->rightFill : state->leftFill;
  e.lineColour = state->lineColour;
  e.lineWidth = static_cast<uint16_t>(state->lineWidth);
  state->edges[state->nEdges++] = e;
}

void ddEdgeList_addCurveSegment(builderState* state, int32_t x0, int32_t y0, int32_t cx, int32_t cy, int32_t x1,
                                int32_t y1, _MemoryIO* memoryIO) {
  flattenCurve(state, x0, y0, cx, cy, x1, y1, 0, memoryIO);
}

void ddEdgeList_closePath(_ddEdgeList* list, builderState* state) {
  _MemoryIO* io = list->memoryIO;
  io->loggedFree(list->edges, io);
  io->loggedFree(list->sorted, io);
  list->edges = state->edges;
  list->nEdges = state->nEdges;
  list->bounds = state->bounds;
  list->sorted = nullptr;
  list->cursor = 0;
  list->active = nullptr;
  list->sidesSwapped = 0;
  if (list->nEdges > 0) {
    list->sorted = static_cast<_ddEdge**>(io->loggedMalloc(static_cast<unsigned>(list->nEdges * sizeof(_ddEdge*)), io));
    if (list->sorted == nullptr) {
      list->nEdges = 0;
    } else {
      for (int i = 0; i < list->nEdges; ++i) list->sorted[i] = &list->edges[i];
      std::sort(list->sorted, list->sorted + list->nEdges, sortsBefore);
    }
  }
  // The left edge at the group's topmost point has nothing on its -x side;
  // data with the sides the other way round is read by that.
  for (int i = 0; i < list->nEdges; ++i) {
    const _ddEdge* e = list->sorted[i];
    if (e->fillA != nullptr || e->fillB != nullptr) {
      list->sidesSwapped = e->fillA != nullptr ? 1 : 0;
      break;
    }
  }
  state->edges = nullptr;
  state->nEdges = 0;
  state->capacity = 0;
  state->bounds = ddInvalidRect;
}

void ddEdgeList_displaceEach(_ddEdgeList* list, int32_t dx, int32_t dy) {
  for (; list != nullptr; list = list->next) {
    for (int i = 0; i < list->nEdges; ++i) {
      _ddEdge& e = list->edges[i];
      e.x0 = wrap32(int64_t{e.x0} + dx);
      e.x1 = wrap32(int64_t{e.x1} + dx);
      e.y0 = wrap32(int64_t{e.y0} + dy);
      e.y1 = wrap32(int64_t{e.y1} + dy);
      ddEdge_setStart(&e);
    }
    if (!ddRect_isEmpty(list->bounds)) list->bounds = ddRect_displace(list->bounds, dx, dy);
  }
}

void ddEdgeList_displace(_ddEdgeList* list, int32_t dx, int32_t dy, _ddRect* rect) {
  ddEdgeList_displaceEach(list, dx, dy);
  if (rect != nullptr && !ddRect_isEmpty(*rect)) *rect = ddRect_displace(*rect, dx, dy);
}

void ddEdgeList_advanceToScanline(_ddEdgeList* list, int row, int32_t left, int32_t right) {
  const int64_t rowTop = int64_t{row} * 1024;
  const int64_t rowBottom = rowTop + 1024;
  while (list->cursor < list->nEdges && list->sorted[list->cursor]->y0 < rowBottom) {
    _ddEdge* e = list->sorted[list->cursor++];
    if (e->y1 < rowTop) continue;
    // An edge whose top lies on the row's top starts in this row as well:
    // its first pixels are those of an edge starting inside it.
    if (rowTop <= e->y0) {
      e->x = e->initX;
      e->area = e->initY;
    } else {
      e->x = wrap32((int64_t{row} - (e->y0 >> 10)) * e->slope + e->initX);
      e->area = areaAtRowTop(e);
    }
    insertActive(list, e, rowBottom);
  }
}

void ddEdgeList_removeEdgesBeforeScanline(_ddEdgeList* list, int row, int32_t left, int32_t right) {
  const int64_t rowTop = int64_t{row} * 1024;
  for (; list != nullptr; list = list->next) {
    for (_ddEdge* e = list->active; e != nullptr;) {
      _ddEdge* next = e->next;
      if (e->y1 < rowTop) unlink(list, e);
      e = next;
    }
  }
}

void ddEdgeList_reset(_ddEdgeList* list) {
  for (; list != nullptr; list = list->next) {
    while (list->active != nullptr) unlink(list, list->active);
    list->cursor = 0;
  }
}

void ddEdgeList_renderScanline(_ddEdgeList* chain, int row, int32_t left, int32_t right, _ddImage* image,
                               const uint8_t* mask, _ddCXform cxform, uint32_t* scanlineBuffer) {
  const ddColumnWindow w = columnWindow(left, right, image);
  forEachBackToFront(chain, [&](_ddEdgeList* list) {
    _ddFillInstance* touched = coverRow(list, row, left, right, w);
    std::memset(scanlineBuffer, 0, ddMaxColumns * sizeof(uint32_t));
    int first = ddMaxColumns, end = -1;
    while (touched != nullptr) {
      _ddFillInstance* fill = touched;
      touched = fill->nextTouched;
      if (fill->first < fill->end) {
        if (mask != nullptr)
          for (int c = fill->first; c < fill->end; ++c) fill->coverage[c] = maskedCoverage(fill->coverage[c], mask[c]);
        if (ddRasterMethod raster = ddFillInstance_getRasterMethod(fill)) raster(scanlineBuffer, fill, row, cxform);
        first = std::min(first, fill->first);
        end = std::max(end, fill->end);
      }
      finishFill(fill, image->width);
    }
    if (first < end) ddImage_compositeTempBuffer(image, scanlineBuffer, row, first, end);
  });
}

void ddEdgeList_renderMaskBuffer(_ddEdgeList* chain, int row, int32_t left, int32_t right, _ddImage* image,
                                 uint8_t* maskBuffer) {
  const ddColumnWindow w = columnWindow(left, right, image);
  forEachBackToFront(chain, [&](_ddEdgeList* list) {
    _ddFillInstance* touched = coverRow(list, row, left, right, w);
    while (touched != nullptr) {
      _ddFillInstance* fill = touched;
      touched = fill->nextTouched;
      // A mask pixel takes its shape's weight there, as a drawn pixel would.
      for (int c = fill->first; c < fill->end; ++c)
        maskBuffer[c] = static_cast<uint8_t>(std::min(255u, maskBuffer[c] + ddCoverage_weight(fill->coverage[c])));
      finishFill(fill, image->width);
    }
  });
}

void ddEdgeList_renderMaskedScanline(_ddEdgeList* list, _ddEdgeList* maskList, int row, int32_t left, int32_t right,
                                     _ddImage* image, _ddCXform cxform, uint8_t* maskBuffer,
                                     uint32_t* scanlineBuffer) {
  std::memset(maskBuffer, 0, ddMaxColumns);
  ddEdgeList_renderMaskBuffer(maskList, row, left, right, image, maskBuffer);
  ddEdgeList_renderScanline(list, row, left, right, image, maskBuffer, cxform, scanlineBuffer);
}

void ddEdgeList_strokeEdges(_ddEdgeList* chain, _ddImage* image, _ddMatrix matrix, _ddCXform cxform, _ddRect clip) {
  forEachBackToFront(chain, [&](_ddEdgeList* list) {
    if (!ddRect_intersectsRect(list->bounds, clip)) return;
    for (int i = 0; i < list->nEdges; ++i) {
      const _ddEdge& e = list->edges[i];
      if (e.lineWidth != 0)
        ddEdge_stroke(&e, image, ddCXform_apply(cxform, ddColor_premultiply(e.lineColour)), clip);
    }
  });
}

bool ddEdgeList_hitTest(const _ddEdgeList* chain, int32_t x, int32_t y) {
  // Any path group's hit is a hit, so the groups go in chain order.
  for (const _ddEdgeList* list = chain; list != nullptr; list = list->next) {
    if (!ddRect_containsPoint(list->bounds, x, y)) continue;
    const _ddEdge* nearest = nullptr;
    int64_t nearestX = -1;
    for (int i = 0; i < list->nEdges && list->sorted[i]->y0 <= y; ++i) {
      const _ddEdge* e = list->sorted[i];
      if (y >= e->y1) continue;
      const int64_t ex = e->x0 + (int64_t{y} - e->y0) * (int64_t{e->x1} - e->x0) / (int64_t{e->y1} - e->y0);
      if (ex >= 0 && ex < x && ex > nearestX) {
        nearest = e;
        nearestX = ex;
      }
    }
    if (nearest != nullptr && rightFillOf(nearest, list->sidesSwapped) != nullptr) return true;
  }
  return false;
}
