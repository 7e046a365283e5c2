// The FFmpeg calls of the movie filter, loaded when the filter first reads a
// movie rather than linked (platform/libraryOnFirstUse.h), as the base
// library loads its own movie calls: a cataloging process that meets no
// movie never maps FFmpeg and the hundred-odd libraries it pulls in. The
// libraries are opened by the versioned names of the headers the build used
// (ffmpegLibraryNames), so they are the ones the base library opens.
#ifndef MOVIE_LIBRARIES_H
#define MOVIE_LIBRARIES_H

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include "platform/libraryOnFirstUse.h"

class CXString;

// The calls the filter makes, each with the library that exports it.
#define MOVIE_FFMPEG_CALLS(CALL)               \
  CALL(avutil, av_log_set_level)               \
  CALL(avutil, av_log_set_callback)            \
  CALL(avutil, av_strerror)                    \
  CALL(avutil, av_malloc)                      \
  CALL(avutil, av_free)                        \
  CALL(avutil, av_freep)                       \
  CALL(avutil, av_dict_get)                    \
  CALL(avutil, av_dict_set)                    \
  CALL(avutil, av_dict_free)                   \
  CALL(avutil, av_frame_alloc)                 \
  CALL(avutil, av_frame_free)                  \
  CALL(avutil, av_display_rotation_get)        \
  CALL(avutil, av_channel_layout_describe)     \
  CALL(avcodec, av_packet_alloc)               \
  CALL(avcodec, av_packet_free)                \
  CALL(avcodec, av_packet_unref)               \
  CALL(avcodec, av_packet_ref)                 \
  CALL(avcodec, avcodec_descriptor_get)        \
  CALL(avcodec, avcodec_find_decoder)          \
  CALL(avcodec, avcodec_alloc_context3)        \
  CALL(avcodec, avcodec_free_context)          \
  CALL(avcodec, avcodec_parameters_to_context) \
  CALL(avcodec, avcodec_open2)                 \
  CALL(avcodec, avcodec_send_packet)           \
  CALL(avcodec, avcodec_receive_frame)         \
  CALL(avformat, av_find_input_format)         \
  CALL(avformat, avformat_alloc_context)       \
  CALL(avformat, avformat_open_input)          \
  CALL(avformat, avformat_close_input)         \
  CALL(avformat, avformat_find_stream_info)    \
  CALL(avformat, avio_alloc_context)           \
  CALL(avformat, avio_context_free)            \
  CALL(avformat, av_seek_frame)                \
  CALL(avformat, av_read_frame)                \
  CALL(avformat, av_stream_get_side_data)      \
  CALL(swscale, sws_getContext)                \
  CALL(swscale, sws_scale)                     \
  CALL(swscale, sws_freeContext)

struct tMovieCalls {
  MOVIE_FFMPEG_CALLS(LIBRARY_CALL_POINTER)
};

// The calls, loaded on the first call and then kept, with FFmpeg's log
// going to the reads that capture it (MovieLog.h) and nowhere else; null,
// every time, when a library or a call cannot be had, the reason in
// *message (when not null). Safe on any thread.
const tMovieCalls* movieCalls(CXString* message);

#endif  // MOVIE_LIBRARIES_H
