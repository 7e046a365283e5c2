// Movies over FFmpeg (CPlatformMovie.h): libavformat reads the file,
// libavcodec decodes the first video stream and libswscale turns a frame
// into 24-bit RGB at the size asked for. The libraries are loaded when the
// first movie is opened (ffmpegLibraries.h); every call goes through the
// table of calls resolved then. The movie's time scale is the
// video stream's time base where that is a whole fraction of a second
// (1/n), else 600 units per second. The file's bytes are untrusted: FFmpeg
// checks them, and every size passes the decoded image's limits.

#include <algorithm>
#include <new>
#include <string>

#include "CDecodedImage.h"
#include "CPlatformMovie.h"
#include "CXString.h"
#include "ffmpegLibraries.h"

namespace {

constexpr int64 kDefaultTimeScale = 600;

void setMessage(const tFFmpegCalls& ff, CXString* message, int error) {
  if (!message) return;
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  ff.av_strerror(error, text, sizeof text);
  *message = text;
}

// Frees FFmpeg's frame and packet holders at the end of a grab.
struct tGrabBuffers {
  explicit tGrabBuffers(const tFFmpegCalls& calls) : ff(calls) {}
  ~tGrabBuffers() {
    ff.av_packet_free(&packet);
    ff.av_frame_free(&frame);
    ff.av_frame_free(&shown);
  }
  tGrabBuffers(const tGrabBuffers&) = delete;
  tGrabBuffers& operator=(const tGrabBuffers&) = delete;
  bool ok() const { return packet && frame && shown; }

  const tFFmpegCalls& ff;
  AVPacket* packet = ff.av_packet_alloc();
  AVFrame* frame = ff.av_frame_alloc();
  AVFrame* shown = ff.av_frame_alloc();
};

class CFFmpegMovie : public CPlatformMovie {
 public:
  // Opens the file, restricted to [start, start + length) when length is
  // not negative.
  static CFFmpegMovie* open(const tFFmpegCalls& ff, const std::string& path, int64 start, int64 length,
                            CXString* message);

  int64 timeScale() override { return m_timeScale; }
  void naturalSize(double* width, double* height) override;
  bool hasApertureDimensions() override;
  bool cleanApertureSize(double* width, double* height) override;
  int64 duration() override;
  int64 posterTime() override { return 0; }
  CPlatformMovie* movieRestrictedTo(int64 start, int64 length) override {
    return open(m_ff, m_path, m_rangeStart + start, length, nullptr);
  }
  void setSelection(int64 start, int64 length) override {
    m_selectionStart = start;
    m_selectionLength = length;
  }
  void setPlaysSelectionOnly(bool selectionOnly) override { m_selectionOnly = selectionOnly; }
  CDecodedImage* frameImageAt(int64 time, u32 width, u32 height) override;

 private:
  explicit CFFmpegMovie(const tFFmpegCalls& ff) : m_ff(ff) {}
  ~CFFmpegMovie() override {
    m_ff.avcodec_free_context(&m_decoder);
    m_ff.avformat_close_input(&m_format);
  }
  AVStream* stream() const { return m_format->streams[m_stream]; }
  int64 wholeDuration() const;
  // Decodes up to the frame shown at `target` (in the stream's time base)
  // into *shown; false when no frame can be had.
  bool decodeFrameAt(int64 target, tGrabBuffers& buffers);

  const tFFmpegCalls& m_ff;
  std::string m_path;
  AVFormatContext* m_format = nullptr;
  AVCodecContext* m_decoder = nullptr;
  int m_stream = -1;
  int64 m_timeScale = kDefaultTimeScale;
  int64 m_rangeStart = 0;
  int64 m_rangeLength = -1;
  int64 m_selectionStart = 0;
  int64 m_selectionLength = 0;
  bool m_selectionOnly = false;
};

CFFmpegMovie* CFFmpegMovie::open(const tFFmpegCalls& ff, const std::string& path, int64 start, int64 length,
                                 CXString* message) {
  CRetained<CFFmpegMovie> movie(new (std::nothrow) CFFmpegMovie(ff));
  if (!movie) return nullptr;
  movie->m_path = path;
  movie->m_rangeStart = std::max<int64>(start, 0);
  movie->m_rangeLength = length;
  int error = ff.avformat_open_input(&movie->m_format, path.c_str(), nullptr, nullptr);
  if (error >= 0) error = ff.avformat_find_stream_info(movie->m_format, nullptr);
  const AVCodec* codec = nullptr;
  if (error >= 0) error = ff.av_find_best_stream(movie->m_format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (error < 0) {
    setMessage(ff, message, error);
    return nullptr;
  }
  movie->m_stream = error;
  movie->m_decoder = ff.avcodec_alloc_context3(codec);
  if (!movie->m_decoder) return nullptr;
  error = ff.avcodec_parameters_to_context(movie->m_decoder, movie->stream()->codecpar);
  if (error >= 0) error = ff.avcodec_open2(movie->m_decoder, codec, nullptr);
  if (error < 0) {
    setMessage(ff, message, error);
    return nullptr;
  }
  const AVRational base = movie->stream()->time_base;
  if (base.num == 1 && base.den > 0) movie->m_timeScale = base.den;
  return movie.detach();
}

void CFFmpegMovie::naturalSize(double* width, double* height) {
  *width = stream()->codecpar->width;
  *height = stream()->codecpar->height;
}

bool CFFmpegMovie::hasApertureDimensions() {
  const AVRational aspect = m_ff.av_guess_sample_aspect_ratio(m_format, stream(), nullptr);
  return aspect.num > 0 && aspect.den > 0 && aspect.num != aspect.den;
}

bool CFFmpegMovie::cleanApertureSize(double* width, double* height) {
  naturalSize(width, height);
  if (!hasApertureDimensions()) return false;
  const AVRational aspect = m_ff.av_guess_sample_aspect_ratio(m_format, stream(), nullptr);
  *width = *width * aspect.num / aspect.den;
  return true;
}

int64 CFFmpegMovie::wholeDuration() const {
  const AVRational scale = {1, int(m_timeScale)};
  if (stream()->duration != AV_NOPTS_VALUE) return m_ff.av_rescale_q(stream()->duration, stream()->time_base, scale);
  if (m_format->duration != AV_NOPTS_VALUE) return m_ff.av_rescale_q(m_format->duration, AV_TIME_BASE_Q, scale);
  return 0;
}

int64 CFFmpegMovie::duration() {
  if (m_selectionOnly) return m_selectionLength;
  if (m_rangeLength >= 0) return std::min(m_rangeLength, std::max<int64>(wholeDuration() - m_rangeStart, 0));
  return wholeDuration();
}

bool CFFmpegMovie::decodeFrameAt(int64 target, tGrabBuffers& buffers) {
  // Back to the key frame at or before the target; a target before the
  // first key frame starts from the beginning of the file.
  if (m_ff.av_seek_frame(m_format, m_stream, target, AVSEEK_FLAG_BACKWARD) < 0) {
    m_ff.av_seek_frame(m_format, m_stream, 0, AVSEEK_FLAG_BYTE);
  }
  m_ff.avcodec_flush_buffers(m_decoder);
  bool haveShown = false, draining = false;
  for (;;) {
    if (!draining) {
      const int read = m_ff.av_read_frame(m_format, buffers.packet);
      if (read < 0) {
        draining = true;
        m_ff.avcodec_send_packet(m_decoder, nullptr);
      } else {
        if (buffers.packet->stream_index == m_stream) m_ff.avcodec_send_packet(m_decoder, buffers.packet);
        m_ff.av_packet_unref(buffers.packet);
      }
    }
    int received;
    while ((received = m_ff.avcodec_receive_frame(m_decoder, buffers.frame)) >= 0) {
      const int64 pts = buffers.frame->best_effort_timestamp;
      // The frame shown at the target is the last one that starts at or
      // before it; a later one only stands in when nothing came before.
      if (haveShown && pts != AV_NOPTS_VALUE && pts > target) return true;
      m_ff.av_frame_unref(buffers.shown);
      m_ff.av_frame_move_ref(buffers.shown, buffers.frame);
      haveShown = true;
      if (pts != AV_NOPTS_VALUE && pts > target) return true;
    }
    if (received == AVERROR_EOF || draining) return haveShown;
  }
}

CDecodedImage* CFFmpegMovie::frameImageAt(int64 time, u32 width, u32 height) {
  // A time past the end of a restricted movie shows its last frame, never
  // one beyond the range.
  const int64 length = m_selectionOnly ? m_selectionLength : m_rangeLength;
  time = std::max<int64>(time, 0);
  if (length > 0) time = std::min(time, length - 1);
  const int64 offset = m_rangeStart + (m_selectionOnly ? m_selectionStart : 0) + time;
  int64 target = m_ff.av_rescale_q(offset, AVRational{1, int(m_timeScale)}, stream()->time_base);
  if (stream()->start_time != AV_NOPTS_VALUE) target += stream()->start_time;
  tGrabBuffers buffers(m_ff);
  if (!buffers.ok() || !decodeFrameAt(target, buffers)) return nullptr;
  const AVFrame* frame = buffers.shown;
  if (frame->width <= 0 || frame->height <= 0) return nullptr;
  if (!width || !height) {
    width = u32(frame->width);
    height = u32(frame->height);
  }
  CRetained<CDecodedImage> image(CDecodedImage::newBlank(width, height, 24, kImageColorRGB));
  if (!image) return nullptr;
  SwsContext* scaler = m_ff.sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), int(width),
                                      int(height), AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!scaler) return nullptr;
  u8* const planes[4] = {image->mutableBytes(), nullptr, nullptr, nullptr};
  const int strides[4] = {int(image->bytesPerRow()), 0, 0, 0};
  const int rows = m_ff.sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
  m_ff.sws_freeContext(scaler);
  return rows > 0 ? image.detach() : nullptr;
}

}  // namespace

CPlatformMovie* ffmpegOpenMovie(const char* path, CXString* message) {
  if (!path) return nullptr;
  const tFFmpegCalls* ff = ffmpegCalls(message);
  return ff ? CFFmpegMovie::open(*ff, path, 0, -1, message) : nullptr;
}
