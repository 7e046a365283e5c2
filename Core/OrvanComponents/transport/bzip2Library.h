// libbz2, loaded when the first bzip2 codec works rather than linked
// (libraryOnFirstUse.h): a process that compresses nothing with it never
// maps the library. It is opened by the file name that Debian 12 ships,
// libbz2.so.1.0.
#ifndef BZIP2_LIBRARY_H
#define BZIP2_LIBRARY_H

#include <bzlib.h>

#include "platform/libraryOnFirstUse.h"

// The calls the bzip2 codec (BZip2Codec.h) makes.
#define BZIP2_CALLS(CALL)           \
  CALL(bzip2, BZ2_bzCompressInit)   \
  CALL(bzip2, BZ2_bzCompress)       \
  CALL(bzip2, BZ2_bzCompressEnd)    \
  CALL(bzip2, BZ2_bzDecompressInit) \
  CALL(bzip2, BZ2_bzDecompress)     \
  CALL(bzip2, BZ2_bzDecompressEnd)

struct tBzip2Calls {
  BZIP2_CALLS(LIBRARY_CALL_POINTER)
};

// The calls, loaded on the first call and then kept; null, every time,
// when the library cannot be had (the reason in *message when not null).
const tBzip2Calls* bzip2Calls(CXString* message);

#endif  // BZIP2_LIBRARY_H
