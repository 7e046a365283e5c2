// Reading a record-ID list (IIDList.h) piece by piece through its
// interface, so that a list kept in a file is never read whole: the
// in-memory lists and the catalog engine's file-based lists read the other
// side of their set operations and copies this way.

#ifndef IDL_PIECES_H
#define IDL_PIECES_H

#include <algorithm>

#include "IUnknown.h"

// What a piece handler returns to end the reading early, with success.
constexpr tResultCode kidlStop = 1;

// Reads `list` (anything with the countIDs and getIDs of IIDList or
// IUnsortedIDList) from position 0 in pieces of at most `pieceSize` IDs
// into `piece`, and calls `handle(ids, n, start)` (a result code) for each:
// the n IDs read from position `start`. Reading stops after the last piece,
// after a piece that came back short, at the first failure (the result) or
// when the handler returns kidlStop (success). A count that the list
// reports as negative reads nothing.
template <class List, class Handle>
tResultCode idlForEachPiece(List* list, int* piece, int pieceSize, Handle handle) {
  int count = 0;
  tResultCode result = list->countIDs(&count);
  for (int start = 0; result == kcomSuccess && start < count;) {
    const int wanted = std::min(pieceSize, count - start);
    int got = 0;
    result = list->getIDs(start, wanted, piece, &got);
    if (comFailed(result)) break;
    got = std::clamp(got, 0, wanted);
    result = handle(piece, got, start);
    if (got < wanted) break;
    start += got;
  }
  return result == kidlStop ? kcomSuccess : result;
}

#endif  // IDL_PIECES_H
