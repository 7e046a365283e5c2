// CECW_Parser: the fixed 89-byte header of an ECW (Enhanced Compression
// Wavelet) image. From offset 0: the signature 0x65020102, 2 bytes, width
// and height (u32), the number of bands (u16), 6 bytes, the compression
// ratio (u16), 17 bytes, two reals (IEEE doubles, little-endian), then the
// datum and the projection names (16 bytes each, zero-padded). Integers
// are big-endian. The wavelet data after the header are never read.

#ifndef ECW_IMPORT_ECW_PARSER_H
#define ECW_IMPORT_ECW_PARSER_H

#include "OrvanTypes.h"

class IAssetAccess;
class IDataStream;

// The ECW signature, the big-endian reading of the first four bytes.
constexpr u32 kECWSignature = 0x65020102;

class CECW_Parser {
 public:
  // Whether the stream holds at least 5 bytes and begins with the
  // signature.
  static bool hasSignature(IDataStream* stream);

  // Reads the header of the asset's data from a stream of its own. 1 with
  // every output filled, else 0 (outputs already read keep their values).
  // `datum` and `projection` take 16 bytes each: the caller gives a 17th,
  // zero, so that the texts end.
  static int parseECW(IAssetAccess* asset, u32* width, u32* height, u16* bands, u16* compressionRatio,
                      double* firstReal, double* secondReal, u8* datum, u8* projection);
};

#endif  // ECW_IMPORT_ECW_PARSER_H
