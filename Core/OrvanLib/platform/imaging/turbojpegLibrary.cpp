// Loading the TurboJPEG library on first use (turbojpegLibrary.h).

#include "turbojpegLibrary.h"

const tTurboJpegCalls* turbojpegCalls(CXString* message) {
  static CLibraryCalls<tTurboJpegCalls> calls(
      LIBRARY_LOAD_ONE(tTurboJpegCalls, TURBOJPEG_CALLS, turbojpeg, "JPEG transform", "libturbojpeg.so.0"),
      "The JPEG transform library could not be loaded");
  return calls.get(message);
}
