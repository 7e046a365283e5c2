// Loading the movie filter's FFmpeg calls on first use (MovieLibraries.h).

#include "MovieLibraries.h"

#include <dlfcn.h>

#include "CXString.h"
#include "MovieLog.h"
#include "platform/imaging/ffmpegLibraries.h"

namespace {

constexpr const char* kind = "movie";

// Keeps the module that holds the log callback loaded until the process
// ends, as FFmpeg stays loaded and may log at any time.
void keepThisModuleLoaded() {
  Dl_info module;
  if (dladdr(reinterpret_cast<void*>(&CMovieLog::callback), &module) && module.dli_fname) {
    dlopen(module.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  }
}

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
  // What FFmpeg would print goes nowhere; the errors it meets in a read
  // become that read's problems.
  keepThisModuleLoaded();
  calls->av_log_set_level(AV_LOG_QUIET);
  calls->av_log_set_callback(CMovieLog::callback);
  return 1;
}

}  // namespace

const tMovieCalls* movieCalls(CXString* message) {
  static CLibraryCalls<tMovieCalls> calls(load, "The movie libraries could not be loaded");
  return calls.get(message);
}
