// Loading FFmpeg's libraries on first use (ffmpegLibraries.h), through the
// loader of libraryOnFirstUse.h.

#include "ffmpegLibraries.h"

#include "CXString.h"
#include "platform/libraryOnFirstUse.h"

namespace {

// Opens four shared libraries and fills a table of function pointers from them. ffmpegCalls hands
// out that table from a static holder, which is given loadDefault to fill it through
// ffmpegLoadCalls.
constexpr const char* kind = "movie";

int loadDefault(tFFmpegCalls* calls, CXString* message) {
  if (!ffmpegLoadCalls(ffmpegLibraryNames(), calls, message)) return 0;
  // Goes through the table, so it can only follow a successful load; a direct caller of
  // ffmpegLoadCalls keeps FFmpeg's own log level.
  calls->av_log_set_level(AV_LOG_QUIET);
  return 1;
}

}  // namespace

const tFFmpegLibraryNames& ffmpegLibraryNames() {
  // The major version comes from the headers, so 59 gives "libavformat.so.59", matching the struct
  // layouts this code was compiled with.
  static const tFFmpegLibraryNames names = {
      "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
      "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
      "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
      "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
  };
  return names;
}

int ffmpegLoadCalls(const tFFmpegLibraryNames& names, tFFmpegCalls* calls, CXString* message) {
  struct {
    void *avutil, *avcodec, *avformat, *swscale;
  } libraries = {};
  // In the order of their dependencies.
  if (!(libraries.avutil = libraryOpen(kind, names.avutil, message)) ||
      !(libraries.avcodec = libraryOpen(kind, names.avcodec, message)) ||
      !(libraries.avformat = libraryOpen(kind, names.avformat, message)) ||
      !(libraries.swscale = libraryOpen(kind, names.swscale, message))) {
    return 0;
  }
  // Each entry's first argument in FFMPEG_CALLS matches a member name of `libraries`.
  FFMPEG_CALLS(LIBRARY_RESOLVE_CALL)
  return 1;
}

const tFFmpegCalls* ffmpegCalls(CXString* message) {
  static CLibraryCalls<tFFmpegCalls> calls(loadDefault, "The movie libraries could not be loaded");
  return calls.get(message);
}
