// The standard stream filters of PDF, one function each, and the
// predictors of Flate and LZW data. Each decoder reads the encoded bytes
// through the bounded reader and writes the decoded bytes into an existing
// memory handle, which it resizes to exactly what it decoded; it answers
// 1, or 0 on damaged, cut-off or hostile data (the handle then holds
// something unspecified).
//
// No filter makes its output larger than pdfFilterOutputLimit(): a
// decoder that would go past it fails before it allocates, so neither a
// compression bomb nor an image header of 65535 x 65535 pixels costs more
// than the limit.
//
// The functions keep no state; several threads may decode at once.

#ifndef PDF_FILTERS_H
#define PDF_FILTERS_H

#include "OrvanTypes.h"

class CDecodeParamsFlateLZW;

// The white-space bytes of PDF syntax: NUL, TAB, LF, FF, CR and space.
inline bool pdfIsWhiteSpace(u8 byte) {
  return byte == 0 || byte == '\t' || byte == '\n' || byte == '\f' || byte == '\r' || byte == ' ';
}

// The largest output of one filter.
constexpr u64 kPDFFilterOutputLimit = u64(1) << 30;
u64 pdfFilterOutputLimit();
// For tests: another limit; 0 brings the constant back.
void pdfSetFilterOutputLimit(u64 limit);

int decodeASCII85(const u8* data, u32 size, unsigned char** out);
int decodeASCIIHex(const u8* data, u32 size, unsigned char** out);
// `earlyChange`: the code width grows one code early.
int decodeLZW(const u8* data, u32 size, bool earlyChange, unsigned char** out);
int decodeFlate(const u8* data, u32 size, unsigned char** out);
int decodeRunLength(const u8* data, u32 size, unsigned char** out);
// rows x ((columns + 7) / 8) bytes; black is 0 unless `blackIs1`. 0 for
// columns of 0.
int decodeCCITTGroup3(const u8* data, u32 size, u32 columns, u32 rows, bool blackIs1, unsigned char** out);
int decodeCCITTGroup4(const u8* data, u32 size, u32 columns, u32 rows, bool blackIs1, unsigned char** out);
// width x height x components bytes, rows at full size in the JPEG's own
// component order, as the system's JPEG decoder gives them (a CMYK JPEG's
// stored inverted values come out as ink, 255 full).
int decodeDCT(const u8* data, u32 size, unsigned char** out, u32* width, u32* height, u32* components);

// Undoes the predictor of decompressed Flate or LZW data in place: 1 none;
// 2 the TIFF predictor (components of 1 to 16 bits); 10, 11 and 12 every
// row as PNG None, Sub or Up; 15 each row by its PNG tag, None, Sub or Up.
// Only whole rows are kept. Other predictors, Average and Paeth rows and
// parameters that make an empty row fail.
int applyParamsFlateLZW(const CDecodeParamsFlateLZW& params, unsigned char** handle);

#endif  // PDF_FILTERS_H
