// FFmpeg's reads through an asset's data stream (MovieStreamIO.h).

#include "MovieStreamIO.h"

#include <algorithm>

#include "uerErrors.h"

namespace {

// FFmpeg's own buffer size for files: a probe reads the same packets as
// ffprobe's, so that estimated values come out the same.
constexpr int kBufferSize = 32 * 1024;

}  // namespace

CMovieStreamIO::CMovieStreamIO(const tMovieCalls& calls, IDataStream* stream, u64 size)
    : m_ff(calls), m_stream(stream), m_size(size) {
  auto* buffer = static_cast<unsigned char*>(m_ff.av_malloc(kBufferSize));
  if (!buffer) return;
  m_context = m_ff.avio_alloc_context(buffer, kBufferSize, 0, this, readPacket, nullptr, seek);
  if (!m_context) m_ff.av_free(buffer);
}

CMovieStreamIO::~CMovieStreamIO() {
  if (!m_context) return;
  // FFmpeg may have replaced the buffer it was given; the context's own is
  // the one to free.
  m_ff.av_freep(&m_context->buffer);
  m_ff.avio_context_free(&m_context);
}

int CMovieStreamIO::readPacket(void* opaque, uint8_t* buffer, int size) {
  auto* io = static_cast<CMovieStreamIO*>(opaque);
  if (size <= 0) return 0;
  if (io->m_position >= io->m_size) return AVERROR_EOF;
  const u64 count = std::min<u64>(u64(size), io->m_size - io->m_position);
  CuerSilentScope silent;
  if (io->m_streamPosition != io->m_position && io->m_stream->setPos(io->m_position) != kcomSuccess) {
    io->m_streamPosition = ~u64(0);
    return AVERROR(EIO);
  }
  if (io->m_stream->read(buffer, count) != kcomSuccess) {
    io->m_streamPosition = ~u64(0);
    return AVERROR(EIO);
  }
  io->m_position += count;
  io->m_streamPosition = io->m_position;
  return int(count);
}

int64_t CMovieStreamIO::seek(void* opaque, int64_t offset, int whence) {
  auto* io = static_cast<CMovieStreamIO*>(opaque);
  const int64_t size = int64_t(std::min<u64>(io->m_size, INT64_MAX));
  int64_t from = 0;
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
      return size;
    case SEEK_SET:
      from = 0;
      break;
    case SEEK_CUR:
      from = int64_t(io->m_position);
      break;
    case SEEK_END:
      from = size;
      break;
    default:
      return AVERROR(EINVAL);
  }
  if ((offset < 0 && offset < -from) || (offset > 0 && offset > size - from)) return AVERROR(EINVAL);
  io->m_position = u64(from + offset);
  return int64_t(io->m_position);
}
