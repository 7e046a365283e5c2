// FFmpeg's libraries, loaded when the first movie is opened rather than
// linked (libraryOnFirstUse.h): a process that never opens a movie never
// maps them, and starts without loading the hundred-odd libraries they pull
// in. They are opened by the versioned names of the headers the library was
// built against (libavformat.so.59 and so on on Debian 12).
#ifndef FFMPEG_LIBRARIES_H
#define FFMPEG_LIBRARIES_H

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include "platform/libraryOnFirstUse.h"

class CXString;

// The calls the movie layer makes, each with the library that exports it.
#define FFMPEG_CALLS(CALL)                                     \
  CALL(avutil, av_log_set_level)                               \
  CALL(avutil, av_strerror)                                    \
  CALL(avutil, av_frame_alloc)                                 \
  CALL(avutil, av_frame_free)                                  \
  CALL(avutil, av_frame_unref)                                 \
  CALL(avutil, av_frame_move_ref)                              \
  CALL(avutil, av_rescale_q)                                   \
  CALL(avcodec, av_packet_alloc)                               \
  CALL(avcodec, av_packet_free)                                \
  CALL(avcodec, av_packet_unref)                               \
  CALL(avcodec, avcodec_alloc_context3)                        \
  CALL(avcodec, avcodec_free_context)                          \
  CALL(avcodec, avcodec_parameters_to_context)                 \
  CALL(avcodec, avcodec_open2)                                 \
  CALL(avcodec, avcodec_flush_buffers)                         \
  CALL(avcodec, avcodec_send_packet)                           \
  CALL(avcodec, avcodec_receive_frame)                         \
  CALL(avformat, avformat_open_input)                          \
  CALL(avformat, avformat_close_input)                         \
  CALL(avformat, avformat_find_stream_info)                    \
  CALL(avformat, av_find_best_stream)                          \
  CALL(avformat, av_guess_sample_aspect_ratio)                 \
  CALL(avformat, av_seek_frame)                                \
  CALL(avformat, av_read_frame)                                \
  CALL(swscale, sws_getContext)                                \
  CALL(swscale, sws_scale)                                     \
  CALL(swscale, sws_freeContext)

// Pointers to the calls, typed as the headers declare them.
struct tFFmpegCalls {
  FFMPEG_CALLS(LIBRARY_CALL_POINTER)
};

// The file names the libraries are loaded by.
struct tFFmpegLibraryNames {
  const char* avutil;
  const char* avcodec;
  const char* avformat;
  const char* swscale;
};

// The versioned names of the libraries the build's headers belong to.
const tFFmpegLibraryNames& ffmpegLibraryNames();

// The calls, loaded on the first call and then kept; null when a library or
// one of its calls cannot be had, every time, with a message that names
// what is missing in *message (when not null).
// Safe on any thread.
const tFFmpegCalls* ffmpegCalls(CXString* message);

// Loads the libraries `names` and resolves every call into *calls: 1, or 0
// with the reason in *message (when not null). The libraries stay loaded.
// ffmpegCalls does this once with ffmpegLibraryNames(); tests give other
// names.
int ffmpegLoadCalls(const tFFmpegLibraryNames& names, tFFmpegCalls* calls, CXString* message);

#endif  // FFMPEG_LIBRARIES_H
