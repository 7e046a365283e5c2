// The bzip2 codec (BZip2Codec.h).

#include "transport/BZip2Codec.h"

#include <algorithm>

#include "transport/bzip2Library.h"

// Puts libbz2 behind the two ways of coding that CStreamCodec asks for: runOnce codes one buffer
// with a stream of its own, while startStream, stepStream and endStream keep a stream per
// direction between calls. Both ways go through start, run and end, which fetch the library's call
// table and choose the function for the direction.
ORVAN_IMPLEMENT_CREATABLE(CBZip2Codec, CLSID_BZip2Codec, "Orvan.coms.BZip2Codec.1", "Orvan BZip2 Codec")

CBZip2Codec::~CBZip2Codec() { endStreams(); }

int CBZip2Codec::storeOption(unsigned option, int value) {
  // Returns 0 and keeps the old value for another option or a size outside 1 to 9. A stream under
  // way keeps its size, because start reads m_blockSize when it opens one.
  if (option != kcodecOptionBlockSize || value < 1 || value > 9) return 0;
  m_blockSize = value;
  return 1;
}

unsigned CBZip2Codec::maxEncodedSize(unsigned length) {
  // The sum is made in 64 bits and cut to the largest unsigned, so a length near 4 GB cannot wrap
  // to a small bound. 1,000,000 bytes give 1,002,012.
  return unsigned(std::min<unsigned long long>(length + length / 500ull + 12, 0xFFFFFFFFu));
}

int CBZip2Codec::start(tDirection direction, bz_stream* stream) {
  // Fails when the library's calls are not to be had. The stream is cleared before the init call
  // because libbz2 takes null allocator fields as a request for its own.
  const tBzip2Calls* bzip2 = bzip2Calls(nullptr);
  if (!bzip2) return 0;
  *stream = bz_stream();
  if (direction == kEncode) return bzip2->BZ2_bzCompressInit(stream, m_blockSize, 0, 0) == BZ_OK;
  return bzip2->BZ2_bzDecompressInit(stream, 0, 0) == BZ_OK;
}

int CBZip2Codec::run(tDirection direction, bz_stream* stream, int final) {
  // The table is not tested for null here or in end, so both count on a start that succeeded
  // before them.
  const tBzip2Calls* bzip2 = bzip2Calls(nullptr);
  if (direction == kDecode) return bzip2->BZ2_bzDecompress(stream);
  return bzip2->BZ2_bzCompress(stream, final ? BZ_FINISH : BZ_RUN);
}

void CBZip2Codec::end(tDirection direction, bz_stream* stream) {
  const tBzip2Calls* bzip2 = bzip2Calls(nullptr);
  direction == kEncode ? bzip2->BZ2_bzCompressEnd(stream) : bzip2->BZ2_bzDecompressEnd(stream);
}

int CBZip2Codec::runOnce(tDirection direction, const unsigned char* source, unsigned* sourceLength,
                         unsigned char* destination, unsigned* destinationLength) {
  bz_stream stream;
  if (!start(direction, &stream)) return 0;
  stream.next_in = const_cast<char*>(reinterpret_cast<const char*>(source));
  stream.avail_in = *sourceLength;
  stream.next_out = reinterpret_cast<char*>(destination);
  stream.avail_out = *destinationLength;
  // Both lengths go in as room and come back as use: 1000 source bytes with 200 left over return
  // 800. A full destination is no failure, since BZ_FINISH_OK passes too, so 1 alone does not mean
  // that the stream has ended.
  const int result = run(direction, &stream, 1);
  *sourceLength -= stream.avail_in;
  *destinationLength -= stream.avail_out;
  end(direction, &stream);
  return result == BZ_OK || result == BZ_RUN_OK || result == BZ_FINISH_OK || result == BZ_STREAM_END;
}

int CBZip2Codec::startStream(tDirection direction) { return start(direction, &m_streams[direction]); }

CStreamCodec::tStep CBZip2Codec::stepStream(tDirection direction, const unsigned char* source, unsigned sourceLength,
                                            unsigned char* destination, unsigned destinationLength, int final) {
  bz_stream& stream = m_streams[direction];
  // A null source goes on with the input left from the step before, so that buffer must stay in
  // place until it is used up.
  if (source) {
    stream.next_in = const_cast<char*>(reinterpret_cast<const char*>(source));
    stream.avail_in = sourceLength;
  }
  stream.next_out = reinterpret_cast<char*>(destination);
  stream.avail_out = destinationLength;
  const int result = run(direction, &stream, final);
  tStep step = {};
  step.ended = result == BZ_STREAM_END;
  step.ok = result == BZ_OK || result == BZ_RUN_OK || result == BZ_FINISH_OK || step.ended ||
            (direction == kDecode && result == BZ_OUTBUFF_FULL);
  step.finishing =
      direction == kEncode ? (result == BZ_OK || result == BZ_FINISH_OK) : (result == BZ_OK && stream.avail_out == 0);
  step.inputLeft = stream.avail_in;
  step.produced = destinationLength - stream.avail_out;
  return step;
}

void CBZip2Codec::endStream(tDirection direction) { end(direction, &m_streams[direction]); }
