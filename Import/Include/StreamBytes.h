// Byte ranges of a data stream read into memory, for the parsers that read
// a header or a record through the bounded reader (CByteReader.h) rather
// than item by item from the stream. Header-only.

#ifndef STREAM_BYTES_H
#define STREAM_BYTES_H

#include <string>

#include "IDataStream.h"
#include "OrvanTypes.h"

// The stream's size; 0 when it cannot tell.
inline u64 streamSizeOf(IDataStream* stream) {
  u64 size = 0;
  return stream && stream->getSize(&size) == 0 ? size : 0;
}

// The `count` bytes at `offset` of `stream`, whose size is `size`: true
// with all of them in *out, or false with *out empty when the range passes
// the end or the stream fails. The stream's position is left behind them.
inline bool readStreamRange(IDataStream* stream, u64 size, u64 offset, u64 count, std::string* out) {
  out->clear();
  if (!stream || offset > size || count > size - offset) return false;
  out->resize(count);
  if (count != 0 && (stream->setPos(offset) != 0 || stream->read(out->data(), count) != 0)) {
    out->clear();
    return false;
  }
  return true;
}

// The same, the stream's size asked of it.
inline bool readStreamRange(IDataStream* stream, u64 offset, u64 count, std::string* out) {
  return readStreamRange(stream, streamSizeOf(stream), offset, count, out);
}

#endif  // STREAM_BYTES_H
