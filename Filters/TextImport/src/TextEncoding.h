// The encodings of plain text files that a byte-order mark tells, and the
// look at a stream's first bytes that finds the mark.

#ifndef TEXT_ENCODING_H
#define TEXT_ENCODING_H

#include "OrvanTypes.h"

class IDataStream;

// 0: no mark, the bytes are UTF-8 when they are well formed and else
// cp1252; the others as named.
typedef u32 tTextEncoding;
enum : tTextEncoding {
  kTextEncodingNone = 0,
  kTextEncodingUTF8 = 1,
  kTextEncodingUTF16BE = 2,
  kTextEncodingUTF16LE = 3,
  kTextEncodingUTF32BE = 4,
  kTextEncodingUTF32LE = 5,
};

// The bytes of the mark that begins a text of `encoding` (0 for none).
u32 textEncodingMarkBytes(tTextEncoding encoding);
// The bytes of one code unit of `encoding`: 1, 2 or 4.
u32 textEncodingUnitBytes(tTextEncoding encoding);

// *encoding: the mark at the start of the stream, first match winning
// (FF FE 00 00 UTF-32 LE, FE FF UTF-16 BE, FF FE UTF-16 LE, EF BB BF UTF-8,
// 00 00 FE FF UTF-32 BE), else 0. 1, also for a stream under 2 bytes (type
// 0); 0 when the size cannot be had or the first bytes cannot be read.
int getStreamEncoding(IDataStream* stream, tTextEncoding* encoding);

#endif  // TEXT_ENCODING_H
