// Loading FFmpeg's libraries on first use (ffmpegLibraries.h).
//
// The loader's own text says why a library could not be loaded (not
// installed, or a symbol it needs missing); it is passed on after the name
// of the library the movie layer needed.

#include "ffmpegLibraries.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

#include "CXString.h"

namespace {

void setMessage(CXString* message, const std::string& text) {
  if (message) *message = text.c_str();
}

// Opens one library for good, its symbols kept to itself.
void* openLibrary(const char* name, CXString* message) {
  void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* why = dlerror();
    setMessage(message, std::string("The movie library ") + name + " could not be loaded" + (why ? std::string(": ") + why : ""));
  }
  return library;
}

template <class Call>
bool resolve(void* library, const char* libraryName, const char* name, Call* call, CXString* message) {
  *call = reinterpret_cast<Call>(dlsym(library, name));
  if (!*call) setMessage(message, std::string("The movie library ") + libraryName + " has no function " + name);
  return *call != nullptr;
}

}  // namespace

const tFFmpegLibraryNames& ffmpegLibraryNames() {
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
  if (!(libraries.avutil = openLibrary(names.avutil, message)) ||
      !(libraries.avcodec = openLibrary(names.avcodec, message)) ||
      !(libraries.avformat = openLibrary(names.avformat, message)) ||
      !(libraries.swscale = openLibrary(names.swscale, message))) {
    return 0;
  }
#define FFMPEG_RESOLVE(library, name) \
  if (!resolve(libraries.library, names.library, #name, &calls->name, message)) return 0;
  FFMPEG_CALLS(FFMPEG_RESOLVE)
#undef FFMPEG_RESOLVE
  return 1;
}

const tFFmpegCalls* ffmpegCalls(CXString* message) {
  static tFFmpegCalls calls;
  static std::string failure;
  static std::once_flag loaded;
  std::call_once(loaded, [] {
    CXString why;
    if (ffmpegLoadCalls(ffmpegLibraryNames(), &calls, &why)) {
      calls.av_log_set_level(AV_LOG_QUIET);
    } else {
      const char* text = why.getCharBuf();
      failure = text && *text ? text : "The movie libraries could not be loaded";
    }
  });
  if (failure.empty()) return &calls;
  setMessage(message, failure);
  return nullptr;
}
