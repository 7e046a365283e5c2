// libjpeg (libjpeg-turbo's API 62), loaded when the first JPEG image is
// encoded or decoded rather than linked (libraryOnFirstUse.h): a process
// that codes none never maps it. It is opened by the file name that Debian
// 12 ships, libjpeg.so.62.
#ifndef LIBJPEG_LIBRARY_H
#define LIBJPEG_LIBRARY_H

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include "platform/libraryOnFirstUse.h"

// The calls the bridge to libjpeg (jpegLibrary.h) makes. The header's
// creation macros name jpeg_CreateCompress and jpeg_CreateDecompress.
#define JPEG_CALLS(CALL)             \
  CALL(jpeg, jpeg_std_error)         \
  CALL(jpeg, jpeg_CreateCompress)    \
  CALL(jpeg, jpeg_set_defaults)      \
  CALL(jpeg, jpeg_set_quality)       \
  CALL(jpeg, jpeg_start_compress)    \
  CALL(jpeg, jpeg_write_scanlines)   \
  CALL(jpeg, jpeg_finish_compress)   \
  CALL(jpeg, jpeg_destroy_compress)  \
  CALL(jpeg, jpeg_CreateDecompress)  \
  CALL(jpeg, jpeg_mem_src)           \
  CALL(jpeg, jpeg_resync_to_restart) \
  CALL(jpeg, jpeg_save_markers)      \
  CALL(jpeg, jpeg_read_header)       \
  CALL(jpeg, jpeg_start_decompress)  \
  CALL(jpeg, jpeg_read_scanlines)    \
  CALL(jpeg, jpeg_destroy_decompress)

// Pointers to the calls, typed as the headers declare them.
struct tJpegCalls {
  JPEG_CALLS(LIBRARY_CALL_POINTER)
};

// The calls, loaded on the first call and then kept; null when the library
// or one of its calls cannot be had, every time, with a message that names
// what is missing in *message (when not null). Safe on any thread.
const tJpegCalls* jpegCalls(CXString* message);

#endif  // LIBJPEG_LIBRARY_H
