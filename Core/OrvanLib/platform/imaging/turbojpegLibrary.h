// The TurboJPEG library of libjpeg-turbo, loaded when the first lossless
// transform is made rather than linked (libraryOnFirstUse.h): a process
// that transforms no JPEG never maps it. It is opened by the file name
// that Debian 12 ships, libturbojpeg.so.0.
#ifndef TURBOJPEG_LIBRARY_H
#define TURBOJPEG_LIBRARY_H

#include <turbojpeg.h>

#include "platform/libraryOnFirstUse.h"

// The calls the lossless transforms make.
#define TURBOJPEG_CALLS(CALL)       \
  CALL(turbojpeg, tjInitTransform) \
  CALL(turbojpeg, tjTransform)     \
  CALL(turbojpeg, tjGetErrorCode)  \
  CALL(turbojpeg, tjFree)          \
  CALL(turbojpeg, tjDestroy)

// Pointers to the calls, typed as the headers declare them.
struct tTurboJpegCalls {
  TURBOJPEG_CALLS(LIBRARY_CALL_POINTER)
};

// The calls, loaded on the first call and then kept; null when the library
// or one of its calls cannot be had, every time, with a message that names
// what is missing in *message (when not null). Safe on any thread.
const tTurboJpegCalls* turbojpegCalls(CXString* message);

#endif  // TURBOJPEG_LIBRARY_H
