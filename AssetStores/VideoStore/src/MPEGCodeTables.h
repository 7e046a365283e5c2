// The fixed tables of MPEG-1 and MPEG-2 video: the variable-length codes
// of the macroblock and block layers, written in the bit notation of the
// video standard's code tables, the zigzag and alternate scans, the
// default intra matrix and the inverse transform's cosine table.

#ifndef VIDEO_STORE_MPEG_CODE_TABLES_H
#define VIDEO_STORE_MPEG_CODE_TABLES_H

#include <cstdint>

#include "OrvanTypes.h"

// One variable-length code: its bits, most significant first, and the two
// values it stands for (a value and 0; a run and a level; the kVLC* marks).
struct tVLC {
  u32 code;
  u8 length;
  int16_t first;
  int16_t second;

  // `bits` is the code as the standard writes it: "0000 0101 11".
  constexpr tVLC(const char* bits, int firstValue, int secondValue = 0)
      : code(0), length(0), first(int16_t(firstValue)), second(int16_t(secondValue)) {
    for (; *bits; ++bits) {
      if (*bits == ' ') continue;
      code = code << 1 | u32(*bits == '1');
      ++length;
    }
  }
};

// Codes of at most kVLCIndexBits bits found by their first bits at once:
// slot b holds the position + 1 of the code that the bits b begin with, 0
// where no code that short does (longer codes are then searched one by
// one, as are codes near the end of the stream).
constexpr unsigned kVLCIndexBits = 9;
struct tVLCIndex {
  u8 slots[1u << kVLCIndexBits];
};

struct tVLCTable {
  const tVLC* entries;
  u32 count;
  const tVLCIndex* index;  // none: every code is searched one by one
};

// The index of `count` codes; all slots 0 (so that every code is searched
// in order) when one code begins another or there are more than 255.
tVLCIndex mpegIndexOf(const tVLC* entries, u32 count);

// Marks in tVLC::first.
constexpr int16_t kVLCEscape = -1;
constexpr int16_t kVLCStuffing = -2;
constexpr int16_t kVLCEndOfBlock = -3;

// The longest code of any table below, sign bits left out.
constexpr unsigned kVLCMaxLength = 16;

// macroblock_address_increment, with macroblock_escape and (MPEG-1)
// macroblock_stuffing marked.
extern const tVLCTable g_tableB1;
// macroblock_type for I, P and B pictures, for I, P and B pictures with
// spatial scalability and for any picture with SNR scalability: `first`
// holds the kMacroblock* flags of MPEGInfo.h, `second` the spatial-temporal
// weight class (for codes with kMacroblockWeightCode, the class comes from
// the spatial_temporal_weight_code instead).
extern const tVLCTable g_tableB2, g_tableB3, g_tableB4, g_tableB5, g_tableB6, g_tableB7, g_tableB8;
// coded_block_pattern_420.
extern const tVLCTable g_tableB9;
// motion_code magnitude (its sign bit follows, except for 0) and
// dmvector.
extern const tVLCTable g_tableB10, g_tableB11;
// dct_dc_size for luminance and chrominance.
extern const tVLCTable g_tableB12, g_tableB13;
// The DCT coefficients' run and level (the sign bit follows each), with the
// end of block and the escape marked; table zero without its first-
// coefficient form "1s", and table one.
extern const tVLCTable g_tableB14, g_tableB15;

// The scans: g_pucScan[alternate][i] is the raster position of scan
// position i; g_pucInverseScan[alternate][r] the scan position of raster
// position r.
extern const u8 (&g_pucScan)[2][64];
extern const u8 (&g_pucInverseScan)[2][64];

// The default intra quantiser matrix, in raster order.
extern const u8 g_defaultMatForIntraBlocks[64];

// The inverse transform: entry [y × 8 + x][v × 8 + u] is
// C(u) C(v) / 4 cos((2x + 1) u π / 16) cos((2y + 1) v π / 16) × 10000,
// truncated toward zero, with C(0) = 1 / √2 and C(k) = 1 otherwise. Made
// at start-up from that formula.
extern const int16_t (&g_psValuesIDCT)[64][64];

// quantiser_scale for a quantiser_scale_code (1 to 31) under q_scale_type.
u16 mpegQuantiserScale(u8 code, u8 qScaleType);

#endif  // VIDEO_STORE_MPEG_CODE_TABLES_H
