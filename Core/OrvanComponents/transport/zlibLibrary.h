// zlib, loaded when the first zlib codec works rather than linked
// (libraryOnFirstUse.h): every process loads this module for its packs,
// and one that compresses nothing never maps the library. It is opened by
// the file name that Debian 12 ships, libz.so.1.
#ifndef ZLIB_LIBRARY_H
#define ZLIB_LIBRARY_H

#include <zlib.h>

#include "platform/libraryOnFirstUse.h"

// The calls the zlib codec (ZLibCodec.h) makes; deflateInit2_ and
// inflateInit2_ are what the header's deflateInit2 and inflateInit2 name.
#define ZLIB_CALLS(CALL)    \
  CALL(zlib, deflateInit2_) \
  CALL(zlib, deflate)       \
  CALL(zlib, deflateEnd)    \
  CALL(zlib, deflateBound)  \
  CALL(zlib, inflateInit2_) \
  CALL(zlib, inflate)       \
  CALL(zlib, inflateEnd)

struct tZlibCalls {
  ZLIB_CALLS(LIBRARY_CALL_POINTER)
};

// The calls, loaded on the first call and then kept; null, every time,
// when the library cannot be had (the reason in *message when not null).
const tZlibCalls* zlibCalls(CXString* message);

#endif  // ZLIB_LIBRARY_H
