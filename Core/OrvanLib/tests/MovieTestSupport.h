// What the movie tests share: stand-in assets (a file, a shot inside a
// movie, an asset that is no local file), a stand-in asset-store manager
// that makes temporary copies, and a small clip written with FFmpeg.
#ifndef ORVANLIB_TESTS_MOVIE_TEST_SUPPORT_H
#define ORVANLIB_TESTS_MOVIE_TEST_SUPPORT_H

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AssetStoreMgrStub.h"
#include "CXString.h"
#include "AssetAccessStub.h"
#include "IAssetAccess.h"
#include "IVideoAssetAccess.h"
#include "VideoAssetAccessStub.h"

// An asset the test owns: a local file when it has a path, a shot when it
// has a host, and otherwise an asset that is no local file. It counts its
// references and deletes its file on deleteAsset.
class FakeMovieAsset : public CAssetAccessStub,
                       public IUnixFileAssetAccess,
                       public CVideoAssetAccessStub,
                       public IAssetAccessInAsset {
 public:
  static std::unique_ptr<FakeMovieAsset> file(const std::string& path) {
    auto asset = std::make_unique<FakeMovieAsset>();
    asset->path = path;
    return asset;
  }
  static std::unique_ptr<FakeMovieAsset> shot(FakeMovieAsset* host, u32 first, u32 last, double rate) {
    auto asset = std::make_unique<FakeMovieAsset>();
    asset->host = host;
    asset->frames = {first, last, first};
    asset->frameRate = rate;
    return asset;
  }

  std::string path;
  FakeMovieAsset* host = nullptr;
  t_ShotSigns frames = {};
  double frameRate = 0;
  bool shotFramesFail = false;
  int references = 0;
  int deletions = 0;

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid == IID_IUnixFileAssetAccess && !path.empty()) {
      *out = static_cast<IUnixFileAssetAccess*>(this);
    } else if ((iid == IID_IVideoAssetAccess || iid == IID_IAssetAccessInAsset) && host) {
      *out = iid == IID_IVideoAssetAccess ? static_cast<void*>(static_cast<IVideoAssetAccess*>(this))
                                          : static_cast<void*>(static_cast<IAssetAccessInAsset*>(this));
    } else {
      return kcomNoInterface;
    }
    ++references;
    return kcomSuccess;
  }
  u32 AddRef() override { return u32(++references); }
  u32 Release() override { return u32(--references); }

  int hasDataStream() override { return 0; }
  tResultCode deleteAsset() override {
    ++deletions;
    std::error_code ignored;
    return std::filesystem::remove(path, ignored) ? kcomSuccess : kcomFailure;
  }

  tResultCode getPathname(unsigned short** out) override {
    return CXString(path.c_str()).getNewUString(out) ? kcomSuccess : kcomFailure;
  }
  tResultCode setPathname(unsigned short*) override { return kcomNotImplemented; }

  tResultCode getHostAssetAccess(IAssetAccess** out) override {
    host->AddRef();
    *out = host;
    return kcomSuccess;
  }

  tResultCode getReferenceKind(int32*) override { return kcomNotImplemented; }
  tResultCode getSizes(u32*, u32*) override { return kcomNotImplemented; }
  tResultCode getShotInfoString(unsigned short**) override { return kcomNotImplemented; }
  tResultCode getKeyFrameInfoString(unsigned short**) override { return kcomNotImplemented; }
  tResultCode getShotIndex(u32*) override { return kcomNotImplemented; }
  tResultCode getFileType(u32*) override { return kcomNotImplemented; }
  tResultCode getVideoInfo(u32* width, u32* height, double* duration, u32* bitRate, double* rate,
                           u32* isMPEG2) override {
    *width = *height = *bitRate = 0;
    *duration = 0;
    *rate = frameRate;
    if (isMPEG2) *isMPEG2 = 0;
    return kcomSuccess;
  }
  tResultCode getFrameDuration(u32*) override { return kcomNotImplemented; }
  tResultCode getShotFrames(t_ShotSigns* out) override {
    if (shotFramesFail) return kcomFailure;
    *out = frames;
    return kcomSuccess;
  }
};

// Copies the file `source` into `folder` for every asset asked of it.
class FakeAssetStoreMgr : public CAssetStoreMgrStub {
 public:
  FakeAssetStoreMgr(std::string source, std::string folder) : source_(std::move(source)), folder_(std::move(folder)) {}

  std::vector<std::unique_ptr<FakeMovieAsset>> copies;

  tResultCode QueryInterface(const _GUID&, void** out) override {
    *out = nullptr;
    return kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode createTempAssetAccessCopy(IAssetAccess*, const _GUID& iid, IAssetAccess** copy) override {
    *copy = nullptr;
    const std::string path = folder_ + "/copy" + std::to_string(copies.size()) + ".mkv";
    std::error_code error;
    if (!(iid == IID_IUnixFileAssetAccess) || !std::filesystem::copy_file(source_, path, error)) return kcomFailure;
    copies.push_back(FakeMovieAsset::file(path));
    copies.back()->AddRef();
    *copy = copies.back().get();
    return kcomSuccess;
  }

 private:
  std::string source_;
  std::string folder_;
};

// Writes a clip of `frames` gray frames (frame k has luma 16 + 20 k) of
// width x height pixels at `fps` frames per second in Matroska: FFV1 (every
// frame a key frame), or MPEG-4 with a key frame every 4 frames.
inline bool writeTestClip(const std::string& path, int frames, int fps, int width, int height,
                          AVCodecID codecID = AV_CODEC_ID_FFV1) {
  AVFormatContext* out = nullptr;
  if (avformat_alloc_output_context2(&out, nullptr, "matroska", path.c_str()) < 0) return false;
  const AVCodec* codec = avcodec_find_encoder(codecID);
  AVCodecContext* encoder = codec ? avcodec_alloc_context3(codec) : nullptr;
  AVStream* stream = avformat_new_stream(out, nullptr);
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  bool ok = encoder && stream && frame && packet;
  if (ok) {
    encoder->width = width;
    encoder->height = height;
    encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    encoder->time_base = AVRational{1, fps};
    encoder->gop_size = 4;
    encoder->max_b_frames = 0;
    encoder->qmin = encoder->qmax = 2;
    if (out->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    stream->time_base = encoder->time_base;
    ok = avcodec_open2(encoder, codec, nullptr) >= 0 &&
         avcodec_parameters_from_context(stream->codecpar, encoder) >= 0 &&
         avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(out, nullptr) >= 0;
  }
  auto drain = [&] {
    while (ok && avcodec_receive_packet(encoder, packet) == 0) {
      packet->duration = 1;  // one frame, so that the clip's duration counts the last one
      av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
      packet->stream_index = stream->index;
      ok = av_interleaved_write_frame(out, packet) >= 0;
    }
  };
  if (ok) {
    frame->format = encoder->pix_fmt;
    frame->width = width;
    frame->height = height;
    ok = av_frame_get_buffer(frame, 0) >= 0;
  }
  for (int k = 0; ok && k < frames; ++k) {
    ok = av_frame_make_writable(frame) >= 0;
    for (int plane = 0; ok && plane < 3; ++plane) {
      const int rows = plane ? (height + 1) / 2 : height;
      std::memset(frame->data[plane], plane ? 128 : 16 + 20 * k, size_t(frame->linesize[plane]) * rows);
    }
    frame->pts = k;
    ok = ok && avcodec_send_frame(encoder, frame) >= 0;
    drain();
  }
  if (ok) {
    avcodec_send_frame(encoder, nullptr);
    drain();
    ok = ok && av_write_trailer(out) >= 0;
  }
  if (out && out->pb) avio_closep(&out->pb);
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&encoder);
  avformat_free_context(out);
  return ok;
}

#endif  // ORVANLIB_TESTS_MOVIE_TEST_SUPPORT_H
