// Extraction of the video elementary stream of a 1 GB transport stream
// and a 1 GB MPEG-2 program stream: the demultiplexing stream's copy
// (CMPEGReader::copyElementaryStream, the body of the elementary-stream
// files) beside libavformat reading the same file packet by packet
// (av_read_frame) and writing out the video packets; also the
// demultiplexing stream read to its end without the extraction's hash of
// the file name. All write into the
// same counting sink and read the file through the page cache. ffmpeg (a
// test tool, scripts/install-deps) writes 20 s of each kind at start; the
// file is that repeated to DEMUX_BENCH_MB megabytes (1024 unless set). Run
// with --benchmark_enable_random_interleaving=true so that ours and the
// anchor alternate.

extern "C" {
#include <libavformat/avformat.h>
}

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "MPEGReader.h"
#include "TransportDataStream.h"

namespace {

// A read-only stream over a file, read with pread.
class CFileStream final : public IDataStream {
 public:
  explicit CFileStream(const std::string& path) : m_fd(::open(path.c_str(), O_RDONLY)) {
    m_size = m_fd >= 0 ? u64(lseek(m_fd, 0, SEEK_END)) : 0;
  }
  ~CFileStream() {
    if (m_fd >= 0) ::close(m_fd);
  }
  tResultCode QueryInterface(const _GUID&, void** out) override {
    *out = nullptr;
    return kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  int32 getSize(u64* size) override {
    *size = m_size;
    return kcomSuccess;
  }
  int32 setSize(u64) override { return kcomNotImplemented; }
  int32 getPos(u64* position) override {
    *position = m_position;
    return kcomSuccess;
  }
  int32 setPos(u64 position) override {
    if (position > m_size) return kcomFailure;
    m_position = position;
    return kcomSuccess;
  }
  int32 movePos(int64 distance) override { return setPos(m_position + u64(distance)); }
  int32 read(void* buffer, u64 count) override {
    if (count > m_size - m_position) return kcomFailure;
    for (u64 done = 0; done < count;) {
      const ssize_t got = pread(m_fd, static_cast<char*>(buffer) + done, count - done, off_t(m_position + done));
      if (got <= 0) return kcomFailure;
      done += u64(got);
    }
    m_position += count;
    return kcomSuccess;
  }
  int32 write(const void*, u64) override { return kcomNotImplemented; }
  int32 flush() override { return kcomSuccess; }

 private:
  int m_fd;
  u64 m_size = 0;
  u64 m_position = 0;
};

// A sink that keeps only the count and the last byte of what it is given.
class CCountingSink final : public IDataStream {
 public:
  tResultCode QueryInterface(const _GUID&, void** out) override {
    *out = nullptr;
    return kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  int32 getSize(u64* size) override {
    *size = written;
    return kcomSuccess;
  }
  int32 setSize(u64) override { return kcomNotImplemented; }
  int32 getPos(u64* position) override {
    *position = written;
    return kcomSuccess;
  }
  int32 setPos(u64) override { return kcomNotImplemented; }
  int32 movePos(int64) override { return kcomNotImplemented; }
  int32 read(void*, u64) override { return kcomNotImplemented; }
  int32 write(const void* buffer, u64 count) override {
    if (count) last = static_cast<const u8*>(buffer)[count - 1];
    written += count;
    return kcomSuccess;
  }
  int32 flush() override { return kcomSuccess; }
  u64 written = 0;
  u8 last = 0;
};

const std::filesystem::path& folder() {
  static const std::filesystem::path made = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "demux-bench-XXXXXX").string();
    const char* path = mkdtemp(pattern.data());
    if (!path) std::abort();
    return std::filesystem::path(path);
  }();
  static const struct tRemove {
    ~tRemove() { std::filesystem::remove_all(made); }
  } remove;
  return made;
}

// 20 s written by ffmpeg with `muxer`, repeated to the benchmark's size.
std::string makeFile(const char* name, const char* muxer) {
  const std::string piece = (folder() / (std::string(name) + ".piece")).string();
  const std::string command = std::string(
                                  "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=720x576:rate=25 -f lavfi "
                                  "-i sine=frequency=440:sample_rate=48000 -t 20 -c:v mpeg2video -b:v 8M -minrate 8M "
                                  "-maxrate 8M -bufsize 2M -c:a mp2 -f ") +
                              muxer + " " + piece;
  if (std::system(command.c_str()) != 0) std::abort();
  const char* megabytes = std::getenv("DEMUX_BENCH_MB");
  const u64 target = u64(megabytes ? std::atoll(megabytes) : 1024) << 20;
  const std::string path = (folder() / name).string();
  std::ifstream in(piece, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ofstream out(path, std::ios::binary);
  for (u64 written = 0; written < target; written += bytes.size()) out.write(bytes.data(), std::streamsize(bytes.size()));
  std::filesystem::remove(piece);
  return path;
}

const std::string& file(int which) {
  static const bool quiet = (av_log_set_level(AV_LOG_QUIET), true);
  (void)quiet;
  static const std::string transport = makeFile("video.ts", "mpegts");
  static const std::string program = makeFile("video.vob", "vob");
  return which == 1 ? transport : program;
}

void ours(benchmark::State& state) {
  const std::string& path = file(int(state.range(0)));
  u64 size = 0;
  for (auto _ : state) {
    CFileStream source(path);
    CCountingSink sink;
    u32 hash = 1;
    u64 length = 0;
    source.getSize(&size);
    if (!CMPEGReader::copyElementaryStream(&source, &sink, &hash, &length) || length == 0) {
      state.SkipWithError("no video");
      return;
    }
    state.counters["video_MB"] = double(length) / (1 << 20);
  }
  state.SetBytesProcessed(int64_t(state.iterations() * size));
}

// The demultiplexing stream read to its end, without the file name's hash
// the extraction folds every byte into.
void presented(benchmark::State& state) {
  const std::string& path = file(int(state.range(0)));
  const u64 size = std::filesystem::file_size(path);
  std::vector<u8> buffer(32768);
  for (auto _ : state) {
    CFileStream source(path);
    CCountingSink sink;
    CTransportDataStream1* const video = CTransportDataStream1::create();
    video->setIsMPEG2(1);
    u64 got = 0;
    bool ok = video->initialize(&source, 2048, 1);
    while (ok && (ok = video->readAvailable(buffer.data(), buffer.size(), &got)) && got) sink.write(buffer.data(), got);
    video->ExternalRelease();
    if (!ok || !sink.written) {
      state.SkipWithError("no video");
      return;
    }
    state.counters["video_MB"] = double(sink.written) / (1 << 20);
  }
  state.SetBytesProcessed(int64_t(state.iterations() * size));
}

void anchor(benchmark::State& state) {
  const std::string& path = file(int(state.range(0)));
  const u64 size = std::filesystem::file_size(path);
  for (auto _ : state) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
      state.SkipWithError("not opened");
      return;
    }
    CCountingSink sink;
    AVPacket* packet = av_packet_alloc();
    const int video = avformat_find_stream_info(format, nullptr) >= 0
                          ? av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0)
                          : -1;
    while (video >= 0 && av_read_frame(format, packet) >= 0) {
      if (packet->stream_index == video) sink.write(packet->data, u64(packet->size));
      av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    state.counters["video_MB"] = double(sink.written) / (1 << 20);
  }
  state.SetBytesProcessed(int64_t(state.iterations() * size));
}

}  // namespace

// Argument 1: the transport stream; 2: the MPEG-2 program stream.
BENCHMARK(ours)->Name("Demultiplexer/extract")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(presented)->Name("Demultiplexer/read")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(anchor)->Name("FFmpeg/av_read_frame")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
