// The records of a metafile walked through the bounded reader
// (CByteReader.h) within their stated sizes, before any renderer reads
// them: what a renderer is given has been checked to be a chain of whole
// records, no more of them than asked, with an extent that a picture can
// have. All numbers are little-endian.
//
// Plain metafile: an 18-byte header of 9 words whose largest-record field
// bounds every record, then records of a 32-bit size in 16-bit words (at
// least 3: the size and the 16-bit function) up to the end record
// (function 0) or the end of the bytes. An Aldus placeable header (22
// bytes, key 0x9AC6CDD7) may stand before it, once.
//
// Enhanced metafile: records of a 32-bit type and a 32-bit size in bytes
// (at least 8, a multiple of 4), the first the header record (type 1, at
// least 88 bytes, its bounds and frame giving the extent) and no other
// header after it, up to the end record (type 14) or the end of the bytes.

#ifndef METAFILE_RECORDS_H
#define METAFILE_RECORDS_H

#include "CByteReader.h"
#include "OrvanTypes.h"

enum tMetafileProblem : int {
  kMetafileRecordsGood = 0,
  // A record states a size that is too small, runs past the end of the
  // bytes or, in a plain metafile, past the header's largest record.
  kMetafileRecordSizeLies,
  // A placeable header in front of a placeable header, or a second
  // enhanced-metafile header record.
  kMetafileNestedHeader,
  kMetafileTooManyRecords,
  // An extent of more than kLargestMetafileExtent pixels, an inverted one
  // or a window or viewport extent of 0.
  kMetafileBadExtent,
  // The header itself is not one of its kind.
  kMetafileBadHeader,
};

// 2^24 pixels: 4.4 km at 96 dpi, past any picture's extent.
inline constexpr u64 kLargestMetafileExtent = 1u << 24;

// The records of the plain metafile `bytes` (after a placeable header when
// it has one): kMetafileRecordsGood, or the first problem met. *count is
// the number of records walked.
tMetafileProblem checkPlainMetafileRecords(CByteReader bytes, u32 mostRecords, u32* count);
// The same for an enhanced metafile.
tMetafileProblem checkEnhMetafileRecords(CByteReader bytes, u32 mostRecords, u32* count);

#endif  // METAFILE_RECORDS_H
