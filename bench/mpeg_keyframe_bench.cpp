// Key frames for a requested time: the MPEG reader opening an elementary
// stream, searching the intra picture for 5 s, decoding it and making its
// preview pixmap, beside libavformat and libavcodec opening the same file,
// seeking to 5 s and decoding one frame. The files are the MPEG sequence
// tests' kinds, written by ffmpeg at start: MPEG-2 at 720 x 576 and MPEG-1
// at 352 x 288, 10 s each with an intra picture every 2 s. Run with
// --benchmark_enable_random_interleaving=true so that the reader and its
// anchor alternate.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "IPixmap.h"
#include "MPEGReader.h"
#include "MetadataStrings.h"
#include "TestStreams.h"

namespace {

constexpr unsigned kRequestedSeconds = 5;

struct tFile {
  std::string path;
  std::string bytes;
};

// A folder of the process's own, removed at exit.
const std::filesystem::path& folder() {
  static const std::filesystem::path made = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "mpeg-keyframe-bench-XXXXXX").string();
    const char* path = mkdtemp(pattern.data());
    if (!path) std::abort();
    return std::filesystem::path(path);
  }();
  static const struct tRemove {
    ~tRemove() { std::filesystem::remove_all(made); }
  } remove;
  return made;
}

tFile makeFile(const char* name, const char* size, const char* options) {
  const std::string path = (folder() / name).string();
  const std::string command = std::string("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=") + size +
                              ":rate=25 -t 10 -g 1000 -bf 2 -sc_threshold 1000000000 "
                              "-force_key_frames 'expr:eq(mod(n,50),0)' " + options + " " + path;
  if (std::system(command.c_str()) != 0) std::abort();
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return {path, bytes.str()};
}

const tFile& file(int which) {
  // Estimates of raw streams' durations are no finding here.
  static const bool quiet = (av_log_set_level(AV_LOG_ERROR), true);
  (void)quiet;
  static const tFile mpeg2 = makeFile("mpeg2.m2v", "720x576", "-f mpeg2video -b:v 5M");
  static const tFile mpeg1 = makeFile("mpeg1.m1v", "352x288", "-f mpeg1video -b:v 1500k");
  return which == 2 ? mpeg2 : mpeg1;
}

void ours(benchmark::State& state) {
  const tFile& f = file(int(state.range(0)));
  for (auto _ : state) {
    MemoryStream stream;
    stream.bytes = f.bytes;
    CMPEGReader reader(&stream);
    CUserData userData;
    IPixmap* pixmap = nullptr;
    if (!reader.readMPEGStream(0, 0, kRequestedSeconds, &userData, 0) || !reader.getMPEGPreview(&pixmap)) {
      state.SkipWithError("no key frame");
      return;
    }
    pixmap->Release();
  }
}

// One frame decoded at the requested time; false when none is.
bool ffmpegKeyFrame(const std::string& path) {
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return false;
  bool decoded = false;
  AVCodecContext* codec = nullptr;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  const AVCodec* decoder = nullptr;
  const int index = avformat_find_stream_info(format, nullptr) >= 0
                        ? av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0)
                        : -1;
  if (index >= 0 && (codec = avcodec_alloc_context3(decoder)) &&
      avcodec_parameters_to_context(codec, format->streams[index]->codecpar) >= 0 &&
      avcodec_open2(codec, decoder, nullptr) >= 0 &&
      av_seek_frame(format, -1, int64_t(kRequestedSeconds) * AV_TIME_BASE, AVSEEK_FLAG_BACKWARD) >= 0) {
    while (!decoded && av_read_frame(format, packet) >= 0) {
      if (packet->stream_index == index && avcodec_send_packet(codec, packet) >= 0) {
        decoded = avcodec_receive_frame(codec, frame) >= 0;
      }
      av_packet_unref(packet);
    }
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&codec);
  avformat_close_input(&format);
  return decoded;
}

void anchor(benchmark::State& state) {
  const tFile& f = file(int(state.range(0)));
  for (auto _ : state) {
    if (!ffmpegKeyFrame(f.path)) {
      state.SkipWithError("no frame");
      return;
    }
  }
}

}  // namespace

// Argument 2: the MPEG-2 file at 720 x 576; 1: the MPEG-1 file at 352 x 288.
BENCHMARK(ours)->Name("MPEGReader/keyframe")->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(anchor)->Name("FFmpeg/seek_and_decode")->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond);
