// The zlib codec (ZLibCodec.h).

#include "transport/ZLibCodec.h"

#include <algorithm>
#include <new>

#include "OrvanComponentsErrors.h"
#include "comsHandOut.h"
#include "transport/zlibLibrary.h"

ORVAN_IMPLEMENT_CREATABLE(CZLibCodec, CLSID_ZLibCodec, "Orvan.coms.ZLibCodec.1", "Orvan ZLIB Codec")

namespace {

constexpr int kWindowBits = 15;
constexpr int kMemoryLevel = 8;

}  // namespace

int CZLibCodec::newCodec(ICodec** codec) {
  CZLibCodec* made = new (std::nothrow) CZLibCodec;
  if (!made) return uerNoError(kcomsErrCannotCreate);
  return comsHandOut(made, IID_ICodec, codec);
}

CZLibCodec::~CZLibCodec() { endStreams(); }

int CZLibCodec::storeOption(unsigned option, int value) {
  if (option == kcodecOptionLevel && value >= 1 && value <= 9) {
    m_level = value;
    return 1;
  }
  if (option == kcodecOptionRaw && (value == 0 || value == 1)) {
    m_raw = value;
    return 1;
  }
  return 0;
}

unsigned CZLibCodec::maxEncodedSize(unsigned length) {
  const tZlibCalls* zlib = zlibCalls(nullptr);
  const uLong bound = zlib ? zlib->deflateBound(nullptr, length) : uLong(length) + length / 8 + 64;
  return unsigned(std::min<uLong>(bound, 0xFFFFFFFFu));
}

int CZLibCodec::start(tDirection direction, z_stream* stream) {
  const tZlibCalls* zlib = zlibCalls(nullptr);
  if (!zlib) return 0;
  *stream = z_stream();
  const int windowBits = m_raw ? -kWindowBits : kWindowBits;
  if (direction == kEncode) {
    return zlib->deflateInit2_(stream, m_level, Z_DEFLATED, windowBits, kMemoryLevel, Z_DEFAULT_STRATEGY, ZLIB_VERSION,
                               int(sizeof *stream)) == Z_OK;
  }
  return zlib->inflateInit2_(stream, windowBits, ZLIB_VERSION, int(sizeof *stream)) == Z_OK;
}

int CZLibCodec::runOnce(tDirection direction, const unsigned char* source, unsigned* sourceLength,
                        unsigned char* destination, unsigned* destinationLength) {
  z_stream stream;
  if (!start(direction, &stream)) return 0;
  const tZlibCalls* zlib = zlibCalls(nullptr);
  stream.next_in = const_cast<Bytef*>(source);
  stream.avail_in = *sourceLength;
  stream.next_out = destination;
  stream.avail_out = *destinationLength;
  const int result = direction == kEncode ? zlib->deflate(&stream, Z_FINISH) : zlib->inflate(&stream, Z_FINISH);
  *sourceLength -= stream.avail_in;
  *destinationLength -= stream.avail_out;
  direction == kEncode ? zlib->deflateEnd(&stream) : zlib->inflateEnd(&stream);
  // A destination too small answers a buffer error without having failed:
  // the caller sees it in the consumed length.
  return result == Z_OK || result == Z_STREAM_END || (result == Z_BUF_ERROR && *destinationLength > 0);
}

int CZLibCodec::startStream(tDirection direction) { return start(direction, &m_streams[direction]); }

CStreamCodec::tStep CZLibCodec::stepStream(tDirection direction, const unsigned char* source, unsigned sourceLength,
                                           unsigned char* destination, unsigned destinationLength, int final) {
  const tZlibCalls* zlib = zlibCalls(nullptr);
  z_stream& stream = m_streams[direction];
  if (source) {
    stream.next_in = const_cast<Bytef*>(source);
    stream.avail_in = sourceLength;
  }
  stream.next_out = destination;
  stream.avail_out = destinationLength;
  const int flush = final ? Z_FINISH : Z_NO_FLUSH;
  const int result = direction == kEncode ? zlib->deflate(&stream, flush) : zlib->inflate(&stream, flush);
  tStep step = {};
  step.ended = result == Z_STREAM_END;
  step.ok = result == Z_OK || step.ended || (direction == kDecode && result == Z_BUF_ERROR);
  step.finishing = direction == kEncode ? result == Z_OK : result == Z_BUF_ERROR;
  step.inputLeft = stream.avail_in;
  step.produced = destinationLength - stream.avail_out;
  return step;
}

void CZLibCodec::endStream(tDirection direction) {
  const tZlibCalls* zlib = zlibCalls(nullptr);
  direction == kEncode ? zlib->deflateEnd(&m_streams[direction]) : zlib->inflateEnd(&m_streams[direction]);
}
