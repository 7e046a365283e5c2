// Loading libjpeg on first use (libjpegLibrary.h).

#include "libjpegLibrary.h"

// Keeps libjpeg's calls in a static holder constructed when this function first runs, not at
// program start.
const tJpegCalls* jpegCalls(CXString* message) {
  static CLibraryCalls<tJpegCalls> calls(LIBRARY_LOAD_ONE(tJpegCalls, JPEG_CALLS, jpeg, "JPEG", "libjpeg.so.62"),
                                         "The JPEG library could not be loaded");
  return calls.get(message);
}
