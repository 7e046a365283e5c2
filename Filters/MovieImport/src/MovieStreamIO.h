// CMovieStreamIO: FFmpeg's reading of a movie through the asset's own data
// stream (IDataStream.h), an AVIOContext whose reads and seeks go to the
// stream, so that a movie inside an archive or on a remote store is read
// where it is, without a temporary copy. Reads stop at the stream's size;
// a failing stream read is an I/O error to FFmpeg, with the thread's error
// left unchanged.
#ifndef MOVIE_STREAM_IO_H
#define MOVIE_STREAM_IO_H

#include "CInterfacePtr.h"
#include "IDataStream.h"
#include "MovieLibraries.h"

class CMovieStreamIO {
 public:
  // Over `stream` of `size` bytes, from its start. REQUIRES: calls loaded.
  CMovieStreamIO(const tMovieCalls& calls, IDataStream* stream, u64 size);
  ~CMovieStreamIO();
  CMovieStreamIO(const CMovieStreamIO&) = delete;
  CMovieStreamIO& operator=(const CMovieStreamIO&) = delete;

  // The context for AVFormatContext::pb; null when memory ran out.
  AVIOContext* context() const { return m_context; }

 private:
  static int readPacket(void* opaque, uint8_t* buffer, int size);
  static int64_t seek(void* opaque, int64_t offset, int whence);

  const tMovieCalls& m_ff;
  CInterfacePtr<IDataStream> m_stream;
  const u64 m_size;
  u64 m_position = 0;
  // Where the stream itself stands, so that sequential reads need no seek.
  u64 m_streamPosition = ~u64(0);
  AVIOContext* m_context = nullptr;
};

#endif  // MOVIE_STREAM_IO_H
