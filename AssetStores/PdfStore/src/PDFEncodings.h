// The four built-in code tables of PDF text: PDFDocEncoding,
// WinAnsiEncoding, MacRomanEncoding and MacExpertEncoding. Each maps a
// one-byte code to a UTF-16 text of 0 to 4 units. Characters beyond
// Latin-1 that a reader of the texts could not show are given as ASCII or
// Latin-1 approximations ("fi" for the ligature, "(TM)" for the trade mark);
// code 0 and codes without a character give the empty text.

#ifndef PDF_ENCODINGS_H
#define PDF_ENCODINGS_H

#include "OrvanTypes.h"

enum tFontEncoding : u32 {
  kPDFDocEncoding = 2,
  kWinAnsiEncoding = 4,
  kMacExpertEncoding = 6,
  // Every other value selects MacRomanEncoding.
  kMacRomanEncoding = 0,
};

struct tEncodingEntry {
  u16 units[4];
  u32 count;
};

// The table of `encoding`, 256 entries indexed by code. Built on first use
// (thread-safe) and kept until the process ends.
const tEncodingEntry* pdfEncodingTable(tFontEncoding encoding);

#endif  // PDF_ENCODINGS_H
