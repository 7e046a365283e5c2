// Memory blocks through zlib (ZlibBlocks.h).

#include "ZlibBlocks.h"

#include <zlib.h>

#include <new>

namespace {

constexpr u32 kBlock = 8192;

// Runs `step` over the whole input into `out`, one block at a time, until
// the stream ends, zlib fails, or `out` passes `limit`. Z_STREAM_END when
// the stream ended.
template <class Step>
int pump(z_stream* stream, std::vector<u8>* out, u64 limit, Step step) {
  int status = Z_OK;
  try {
    while (status == Z_OK && out->size() < limit) {
      const size_t at = out->size();
      out->resize(at + kBlock);
      stream->next_out = out->data() + at;
      stream->avail_out = kBlock;
      status = step(stream);
      out->resize(at + kBlock - stream->avail_out);
      // All input used and room left over: the stream is cut short.
      if (status == Z_OK && stream->avail_in == 0 && stream->avail_out != 0) status = Z_DATA_ERROR;
    }
  } catch (const std::bad_alloc&) {
    status = Z_MEM_ERROR;
  }
  return status;
}

}  // namespace

bool deflateBlock(const u8* data, u64 size, std::vector<u8>* out) {
  out->clear();
  z_stream stream = {};
  if (size > 0xFFFFFFFFu || deflateInit(&stream, 9) != Z_OK) return false;
  stream.next_in = const_cast<u8*>(data);
  stream.avail_in = uInt(size);
  const int status = pump(&stream, out, ~u64(0), [](z_stream* s) { return deflate(s, Z_FINISH); });
  deflateEnd(&stream);
  return status == Z_STREAM_END;
}

bool inflateBlock(const u8* data, u64 size, std::vector<u8>* out) {
  out->clear();
  z_stream stream = {};
  if (size > 0xFFFFFFFFu || inflateInit(&stream) != Z_OK) return false;
  stream.next_in = const_cast<u8*>(data);
  stream.avail_in = uInt(size);
  const int status = pump(&stream, out, kLargestInflatedBlock, [](z_stream* s) { return inflate(s, Z_NO_FLUSH); });
  inflateEnd(&stream);
  return status == Z_STREAM_END;
}
