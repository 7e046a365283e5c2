// The xz codec (XZCodec.h).

#include "transport/XZCodec.h"

#include <algorithm>

#include "transport/xzLibrary.h"

ORVAN_IMPLEMENT_CREATABLE(CXZCodec, CLSID_XZCodec, "Orvan.coms.XZCodec.1", "Orvan XZ Codec")

CXZCodec::~CXZCodec() { endStreams(); }

int CXZCodec::storeOption(unsigned option, int value) {
  if (option != kcodecOptionPreset || value < 1 || value > 9) return 0;
  m_preset = uint32_t(value);
  return 1;
}

unsigned CXZCodec::maxEncodedSize(unsigned length) {
  const tXzCalls* xz = xzCalls(nullptr);
  // Without the library nothing encodes; the bound is then only a bound.
  const size_t bound = xz ? xz->lzma_stream_buffer_bound(length) : size_t(length) + length / 2 + 4096;
  return unsigned(std::min<size_t>(bound, 0xFFFFFFFFu));
}

int CXZCodec::start(tDirection direction, lzma_stream* stream) {
  const tXzCalls* xz = xzCalls(nullptr);
  if (!xz) return 0;
  *stream = LZMA_STREAM_INIT;
  if (direction == kEncode) return xz->lzma_easy_encoder(stream, m_preset, LZMA_CHECK_CRC64) == LZMA_OK;
  return xz->lzma_stream_decoder(stream, kMemoryLimit, LZMA_CONCATENATED) == LZMA_OK;
}

int CXZCodec::runOnce(tDirection direction, const unsigned char* source, unsigned* sourceLength,
                      unsigned char* destination, unsigned* destinationLength) {
  lzma_stream stream = LZMA_STREAM_INIT;
  if (!start(direction, &stream)) return 0;
  const tXzCalls* xz = xzCalls(nullptr);
  stream.next_in = source;
  stream.avail_in = *sourceLength;
  stream.next_out = destination;
  stream.avail_out = *destinationLength;
  const lzma_ret result = xz->lzma_code(&stream, LZMA_FINISH);
  *sourceLength -= unsigned(stream.avail_in);
  *destinationLength -= unsigned(stream.avail_out);
  xz->lzma_end(&stream);
  // Success also when the destination was too small (ICodec.h).
  return result == LZMA_OK || result == LZMA_STREAM_END || result == LZMA_BUF_ERROR;
}

int CXZCodec::startStream(tDirection direction) { return start(direction, &m_streams[direction]); }

CStreamCodec::tStep CXZCodec::stepStream(tDirection direction, const unsigned char* source, unsigned sourceLength,
                                         unsigned char* destination, unsigned destinationLength, int final) {
  lzma_stream& stream = m_streams[direction];
  if (source) {
    stream.next_in = source;
    stream.avail_in = sourceLength;
  }
  stream.next_out = destination;
  stream.avail_out = destinationLength;
  const lzma_ret result = xzCalls(nullptr)->lzma_code(&stream, final ? LZMA_FINISH : LZMA_RUN);
  tStep step = {};
  step.ended = result == LZMA_STREAM_END;
  // LZMA_BUF_ERROR: no progress was possible this call, which wants more
  // room or input; the stream goes on.
  step.ok = result == LZMA_OK || step.ended || (result == LZMA_BUF_ERROR && stream.avail_out == 0);
  step.finishing = final && result == LZMA_OK && stream.avail_out == 0;
  step.inputLeft = unsigned(stream.avail_in);
  step.produced = destinationLength - unsigned(stream.avail_out);
  return step;
}

void CXZCodec::endStream(tDirection direction) {
  const tXzCalls* xz = xzCalls(nullptr);
  if (xz) xz->lzma_end(&m_streams[direction]);
}
