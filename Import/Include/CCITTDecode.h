// CCITT fax decoding shared by the readers of fax-coded images: the
// modified-Huffman run-length codes of ITU-T T.4 (white and black code
// tables), the decoding of one run, the changing elements of the
// two-dimensional coding of T.6, and whole strips of Group 4 and of
// byte-aligned one-dimensional Group 3 data.
//
// The coded bits come from files and are untrusted: they are read through
// a bit view (CBitView.h) over a bounded reader's bytes, where bits past
// the end read as zero, and every decoder stops at the end of its bits (an all-zero
// code matches no mode and no run). Positions written into a row are
// clamped to the row, so no input makes a decoder write outside it.
//
// Decoded rows hold black pixels as 1 bits, most significant bit first,
// each row padded to a whole byte.

#ifndef CCITT_DECODE_H
#define CCITT_DECODE_H

#include <vector>

#include "CBitView.h"
#include "OrvanTypes.h"

// One entry of a code table, found by the next 13 bits of the data.
struct tCCITTCode {
  u16 run;  // pixels of a terminating or make-up code
  u8 bits;  // length of the code; 0 for no code
  u8 kind;  // a tCCITTCodeKind
};

enum tCCITTCodeKind : u8 {
  kccittInvalid = 0,
  kccittTerminating = 1,  // runs 0 to 63: ends a run
  kccittMakeUp = 2,       // runs 64 to 2560: a terminating code follows
  kccittEOL = 3,          // 000000000001
};

constexpr unsigned kccittLookupBits = 13;

struct tCCITTCodeTable {
  tCCITTCode entries[1u << kccittLookupBits];
};

// The white and the black code tables of T.4, with the make-up codes of
// 1792 to 2560 pixels that both colours share.
extern const tCCITTCodeTable gWhiteTable;
extern const tCCITTCodeTable gBlackTable;

// The coded bits of a strip.
using CCCITTBits = CBitView;

// What a run decoder gives for a code without a run.
constexpr int64 kccittNoRunEOL = -1;
constexpr int64 kccittNoRunInvalid = -2;

// Decodes one run at *bitPosition with `codeTree`: make-up codes summed
// up to and including their terminating code, moving the position past
// them. A code without a run gives a negative *runLength: kccittNoRunEOL
// after moving past the EOL, kccittNoRunInvalid after moving one bit on
// (so that a caller skipping codes makes progress).
void TIFFdecodeHuffman(const CCCITTBits& bytes, u64* bitPosition, const tCCITTCodeTable& codeTree, int64* runLength);

// The row being decoded by the two-dimensional coding: the changing
// elements of the row above and of this one, a0 and its colour, and b1
// and b2 on the reference row.
struct tCCITTG4State {
  // REQUIRES: columns > 0; `row` holds (columns + 7) / 8 zero bytes.
  tCCITTG4State(u32 columns, u8* row);
  // Makes this row's changing elements the reference of the next row,
  // whose pixels go to `row` (cleared here), with a0 before its first
  // pixel.
  void nextRow(u8* row);
  // Finds b1 (and b2) for a0 and its colour.
  void findB1();
  bool rowComplete() const { return a0 >= int64(columns); }

  u32 columns;
  u8* row;
  // Changing elements, each row's strictly increasing in valid data, so
  // at most columns + 1 of them; further ones (of damaged data) are not
  // recorded. The reference row ends with sentinels at the row's end.
  std::vector<u32> reference;
  u32 referenceCount = 0;
  std::vector<u32> current;
  u32 currentCount = 0;
  int64 a0 = -1;
  u32 color = 0;  // of a0: 0 white, 1 black
  size_t b1Index = 0;
  u32 b1 = 0;
  u32 b2 = 0;
};

// Records a changing element at `position` (clamped between the last one
// and the row's end): sets the pixels of the run it ends when that run is
// black, moves a0 there and changes its colour.
void T6setA0(tCCITTG4State* state, int64 position);
// Vertical mode: a changing element at b1 + delta; then b1 for the new a0.
void T6vertical(tCCITTG4State* state, int delta);

// Decodes `rows` rows of Group 4 data into `out` (rows x ((columns + 7) /
// 8) zero bytes). An EOL ends its row; the end-of-block code, a code that
// matches no mode, an extension code or the end of the bits end decoding,
// the rows not reached staying white. Allocates two rows of changing
// elements, 8 x (columns + 6) bytes. REQUIRES: columns > 0.
void ccittDecodeGroup4(const CCCITTBits& bits, u32 columns, u32 rows, u8* out);
// Decodes one-dimensional Group 3 data whose rows each begin with an EOL,
// likewise: a row is looked for from the byte boundary after the one
// before (its code starts after the first 1 bit within 32 bits), which an
// EOL's eleven leading zeros also cover when rows are not byte-aligned. A
// code without a run is skipped at the start of a row and ends the row
// later in it. REQUIRES: columns > 0.
void ccittDecodeGroup3(const CCCITTBits& bits, u32 columns, u32 rows, u8* out);

#endif  // CCITT_DECODE_H
