// Loading the movie filter's FFmpeg calls on first use (MovieLibraries.h).

#include "MovieLibraries.h"

#include "CXString.h"
#include "platform/imaging/ffmpegLibraries.h"

namespace {

constexpr const char* kind = "movie";

int load(tMovieCalls* calls, CXString* message) {
  const tFFmpegLibraryNames& names = ffmpegLibraryNames();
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
  MOVIE_FFMPEG_CALLS(LIBRARY_RESOLVE_CALL)
  // What FFmpeg would print about a damaged file goes nowhere: the filter
  // reports problems in its own words.
  calls->av_log_set_level(AV_LOG_QUIET);
  return 1;
}

}  // namespace

const tMovieCalls* movieCalls(CXString* message) {
  static CLibraryCalls<tMovieCalls> calls(load, "The movie libraries could not be loaded");
  return calls.get(message);
}
