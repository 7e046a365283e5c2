// Memory blocks through zlib (ZlibBlocks.h).

#include "ZlibBlocks.h"

#include <zlib.h>

#include <new>

namespace {

constexpr u32 kPiece = 8192;

}  // namespace

bool deflateBlock(const u8* data, u64 size, std::vector<u8>* out) {
  out->clear();
  if (size > 0xFFFFFFFFu) return false;
  z_stream stream = {};
  if (deflateInit(&stream, 9) != Z_OK) return false;
  stream.next_in = const_cast<u8*>(data);
  stream.avail_in = uInt(size);
  int status = Z_OK;
  try {
    while (status == Z_OK) {
      const size_t at = out->size();
      out->resize(at + kPiece);
      stream.next_out = out->data() + at;
      stream.avail_out = kPiece;
      status = deflate(&stream, Z_FINISH);
      out->resize(at + kPiece - stream.avail_out);
    }
  } catch (const std::bad_alloc&) {
    status = Z_MEM_ERROR;
  }
  deflateEnd(&stream);
  return status == Z_STREAM_END;
}

bool inflateBlock(const u8* data, u64 size, std::vector<u8>* out) {
  out->clear();
  if (size > 0xFFFFFFFFu) return false;
  z_stream stream = {};
  if (inflateInit(&stream) != Z_OK) return false;
  stream.next_in = const_cast<u8*>(data);
  stream.avail_in = uInt(size);
  int status = Z_OK;
  try {
    while (status == Z_OK && out->size() < kLargestInflatedBlock) {
      const size_t at = out->size();
      out->resize(at + kPiece);
      stream.next_out = out->data() + at;
      stream.avail_out = kPiece;
      status = inflate(&stream, Z_NO_FLUSH);
      out->resize(at + kPiece - stream.avail_out);
      // All input used and nothing more to give: the stream is cut short.
      if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) status = Z_DATA_ERROR;
    }
  } catch (const std::bad_alloc&) {
    status = Z_MEM_ERROR;
  }
  inflateEnd(&stream);
  return status == Z_STREAM_END;
}
