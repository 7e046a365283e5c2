// liblzma, loaded when the first xz codec works rather than linked
// (libraryOnFirstUse.h), as libbz2 is for the bzip2 codec. It is opened by
// the file name that Debian 12 ships, liblzma.so.5.
#ifndef XZ_LIBRARY_H
#define XZ_LIBRARY_H

#include <lzma.h>

#include "platform/libraryOnFirstUse.h"

// The calls the xz codec (XZCodec.h) makes.
#define XZ_CALLS(CALL)                 \
  CALL(xz, lzma_easy_encoder)          \
  CALL(xz, lzma_stream_decoder)        \
  CALL(xz, lzma_code)                  \
  CALL(xz, lzma_end)                   \
  CALL(xz, lzma_stream_buffer_bound)

struct tXzCalls {
  XZ_CALLS(LIBRARY_CALL_POINTER)
};

// The calls, loaded on the first call and then kept; null, every time,
// when the library cannot be had (the reason in *message when not null).
const tXzCalls* xzCalls(CXString* message);

#endif  // XZ_LIBRARY_H
