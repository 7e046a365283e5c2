// CGZipStream: gzip files read as their decoded bytes. The member header
// (its optional extra field, name, comment and header CRC) is read through
// the bounded reader, and the raw deflate data behind it is decoded by a
// CCodecStream over a zlib codec made by class ID. Where the deflate data
// end, the trailer's CRC-32 and length must match what was decoded, else
// the data count as damaged (reads and the size that need the end fail);
// only the first member of a multi-member file is read.
// Compiled into the TAR store beside CCodecStream.

#ifndef C_GZIP_STREAM_H
#define C_GZIP_STREAM_H

#include <string>

#include "CByteReader.h"
#include "IDataStream.h"

enum class tGZipHeader { kValid, kTruncated, kNotGZip };

class CGZipStream {
 public:
  // 1 when the stream's first 4 bytes can be read and begin 0x1F 0x8B 0x08
  // (gzip, deflate); the position is left behind the bytes read.
  static int isGZipStream(IDataStream* stream);
  // A stream of the decoded bytes of the first member (one reference), or
  // 0 with *out null: not gzip, a header cut short or longer than
  // kMostHeaderSize, or no codec.
  static int newObject(IDataStream* source, IDataStream** out);
  // Where the deflate data begins in `header`, the file's first bytes;
  // kTruncated when they end inside the header.
  static tGZipHeader deflateOffset(CByteReader header, u64* offset);
  // The original file name the header keeps (empty when it keeps none) and
  // its modification time (0 for none), from the file's first bytes; false
  // when they are no whole gzip header.
  static bool originalFile(CByteReader header, std::string* name, u32* modified);

  // Headers (names and comments, mostly) are read this far at most.
  static constexpr u64 kMostHeaderSize = 1 << 20;
};

#endif  // C_GZIP_STREAM_H
