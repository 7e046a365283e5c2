// The changed byte ranges of a page, as a redo file in the ranges form
// keeps them (Core/VlDBEngine/doc/redo_journal.md): a sequence of
// [offset (4), count (4), count bytes], big-endian, the offsets ascending
// and every range inside the page.

#ifndef REDO_RANGES_H
#define REDO_RANGES_H

#include <functional>
#include <vector>

#include "ummBytes.h"

// The bytes of a range's offset and count.
constexpr unsigned kRedoRangeHeader = 8;

// Appends to `out` the ranges that turn `before` into `after` (both
// `size` bytes). Ranges closer than a range header are joined, so a run of
// scattered changes costs no more than its span.
void encodeChangedRanges(const u8* before, const u8* after, unsigned size, std::vector<u8>* out);

// Copies the ranges of `body` (`length` bytes) into `page` (`size` bytes);
// with `page` null it only checks them. 0 when `body` is not such a
// sequence or a range leaves the page; `page` may then be partly written.
int applyChangedRanges(const u8* body, u64 length, u8* page, unsigned size);

// Calls `visit` with each range of `body` (`length` bytes) in order: its
// offset in a page of `size` bytes, its new bytes and their count. 0 when
// `body` is not such a sequence, a range leaves the page or `visit` answers
// 0; the ranges before it have been visited then.
typedef std::function<int(unsigned offset, const u8* bytes, unsigned count)> tRangeVisitor;
int visitChangedRanges(const u8* body, u64 length, unsigned size, const tRangeVisitor& visit);

// The sixteenths of a page of `size` bytes that ranges may change, one bit
// each (bit i for the bytes from i x size / 16 on), as a mask.
constexpr unsigned kPagePieces = 16;
unsigned piecesOf(unsigned offset, unsigned count, unsigned size);
// The pieces that the ranges of `body` change; all of them when `body` is
// not such a sequence.
unsigned changedPieces(const u8* body, u64 length, unsigned size);

#endif  // REDO_RANGES_H
