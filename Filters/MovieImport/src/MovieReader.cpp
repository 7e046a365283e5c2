// One read of a movie through FFmpeg (MovieReader.h).

#include "MovieReader.h"

#include <cmath>
#include <memory>

namespace {

// A tenth of the movie in: past the titles that often open it, early
// enough to say what it holds.
constexpr double kThumbnailFraction = 0.1;
constexpr double kThumbnailSecondsUnknownLength = 1;

double rateOf(AVRational rate) { return rate.num > 0 && rate.den > 0 ? double(rate.num) / rate.den : 0; }

// Each option of FFmpeg's that bounds a decoder, for find_stream_info's
// decoders as for the thumbnail's.
void setDecoderBounds(const tMovieCalls& ff, AVDictionary** options) {
  ff.av_dict_set(options, "threads", "1", 0);
  ff.av_dict_set(options, "max_pixels", std::to_string(CMovieReader::kMaxPixels).c_str(), 0);
}

// FFmpeg's packet, frame and decoder, each freed with its scope.
struct tPacket {
  explicit tPacket(const tMovieCalls& calls) : ff(calls), packet(calls.av_packet_alloc()) {}
  ~tPacket() { ff.av_packet_free(&packet); }
  tPacket(const tPacket&) = delete;
  tPacket& operator=(const tPacket&) = delete;
  const tMovieCalls& ff;
  AVPacket* packet;
};

struct tFrame {
  explicit tFrame(const tMovieCalls& calls) : ff(calls), frame(calls.av_frame_alloc()) {}
  ~tFrame() { ff.av_frame_free(&frame); }
  tFrame(const tFrame&) = delete;
  tFrame& operator=(const tFrame&) = delete;
  const tMovieCalls& ff;
  AVFrame* frame;
};

struct tDecoder {
  explicit tDecoder(const tMovieCalls& calls) : ff(calls) {}
  ~tDecoder() { ff.avcodec_free_context(&context); }
  tDecoder(const tDecoder&) = delete;
  tDecoder& operator=(const tDecoder&) = delete;
  const tMovieCalls& ff;
  AVCodecContext* context = nullptr;
};

}  // namespace

CMovieReader::CMovieReader(const tMovieCalls& calls, IDataStream* stream, u64 size, const char* demuxer)
    : m_ff(calls),
      m_deadline(std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                        std::chrono::duration<double>(kTimeLimitSeconds))),
      m_io(calls, stream, size) {
  open(demuxer);
}

CMovieReader::~CMovieReader() { m_ff.avformat_close_input(&m_format); }

int CMovieReader::interrupted(void* opaque) { return static_cast<CMovieReader*>(opaque)->timeIsUp() ? 1 : 0; }

std::string CMovieReader::errorText(int error) const {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  if (m_ff.av_strerror(error, text, sizeof text) < 0) return "error " + std::to_string(error);
  return text;
}

void CMovieReader::keepProblem(tMovieProblem::tKind kind, int error, double seconds) {
  // What FFmpeg logged on the way says more than its error code.
  const std::vector<std::string> logged = m_log.take();
  const std::string reason = !logged.empty() ? logged.front() : error ? errorText(error) : std::string();
  m_problems.push_back({kind, reason, seconds});
}

std::vector<tMovieProblem> CMovieReader::takeProblems() {
  const std::vector<std::string> logged = m_log.take();
  if (!logged.empty()) m_problems.push_back({tMovieProblem::kDamaged, logged.front(), 0});
  std::vector<tMovieProblem> taken;
  for (const tMovieProblem& problem : m_problems) {
    bool again = false;
    for (const tMovieProblem& earlier : taken)
      again = again || (earlier.kind == problem.kind && earlier.reason == problem.reason);
    if (!again) taken.push_back(problem);
  }
  m_problems.clear();
  return taken;
}

void CMovieReader::open(const char* demuxer) {
  const AVInputFormat* format = demuxer ? m_ff.av_find_input_format(demuxer) : nullptr;
  AVFormatContext* context = format && m_io.context() ? m_ff.avformat_alloc_context() : nullptr;
  if (!context) {
    keepProblem(tMovieProblem::kUnreadable, AVERROR(ENOMEM));
    return;
  }
  context->pb = m_io.context();
  context->probesize = int64_t(kProbeBytes);
  context->max_analyze_duration = int64_t(kAnalyzeSeconds * AV_TIME_BASE);
  context->interrupt_callback = {interrupted, this};
  // The movie is read from its stream alone: nothing it names is opened.
  AVDictionary* options = nullptr;
  m_ff.av_dict_set(&options, "protocol_whitelist", "none", 0);
  // Every program of a transport stream, as ffprobe and ffmpeg look.
  m_ff.av_dict_set(&options, "scan_all_pmts", "1", 0);
  int error = m_ff.avformat_open_input(&context, "", format, &options);
  m_ff.av_dict_free(&options);
  if (error < 0) {
    keepProblem(tMovieProblem::kUnreadable, error);
    return;
  }
  std::vector<AVDictionary*> streamOptions(context->nb_streams, nullptr);
  for (AVDictionary*& each : streamOptions) setDecoderBounds(m_ff, &each);
  error = m_ff.avformat_find_stream_info(context, streamOptions.data());
  for (AVDictionary*& each : streamOptions) m_ff.av_dict_free(&each);
  if (error < 0 || timeIsUp()) {
    keepProblem(tMovieProblem::kUnreadable, error < 0 ? error : AVERROR_EXIT);
    m_ff.avformat_close_input(&context);
    return;
  }
  m_format = context;
  for (unsigned index = 0; index < m_format->nb_streams; ++index) {
    const AVStream* stream = m_format->streams[index];
    const AVMediaType type = stream->codecpar->codec_type;
    if (type == AVMEDIA_TYPE_VIDEO && (stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
      if (m_cover < 0) m_cover = int(index);
    } else if (type == AVMEDIA_TYPE_VIDEO && m_video < 0) {
      m_video = int(index);
    } else if (type == AVMEDIA_TYPE_AUDIO && m_audio < 0) {
      m_audio = int(index);
    }
  }
  if (m_video < 0 && m_audio < 0) keepProblem(tMovieProblem::kNoStreams, 0);
}

tMovieProperties CMovieReader::properties() const {
  tMovieProperties properties;
  if (m_format->duration != AV_NOPTS_VALUE && m_format->duration > 0) {
    properties.duration = double(m_format->duration) / AV_TIME_BASE;
  }
  if (m_format->bit_rate > 0) properties.bitRate = m_format->bit_rate / 1000.0;
  const auto describe = [&](int index, tMovieStream* out) {
    const AVCodecParameters* parameters = m_format->streams[index]->codecpar;
    out->present = true;
    if (const AVCodecDescriptor* codec = m_ff.avcodec_descriptor_get(parameters->codec_id)) {
      out->codec = codec->name ? codec->name : "";
      out->codecDescription = codec->long_name ? codec->long_name : "";
    }
    if (parameters->bit_rate > 0) out->bitRate = parameters->bit_rate / 1000.0;
    return parameters;
  };
  if (m_video >= 0) {
    const AVCodecParameters* parameters = describe(m_video, &properties.video);
    const AVStream* stream = m_format->streams[m_video];
    properties.video.width = u32(std::max(parameters->width, 0));
    properties.video.height = u32(std::max(parameters->height, 0));
    properties.video.frameRate = rateOf(stream->avg_frame_rate);
    if (!properties.video.frameRate) properties.video.frameRate = rateOf(stream->r_frame_rate);
  }
  if (m_audio >= 0) {
    const AVCodecParameters* parameters = describe(m_audio, &properties.audio);
    properties.audio.sampleRate = u32(std::max(parameters->sample_rate, 0));
    properties.audio.channels = u32(std::max(parameters->ch_layout.nb_channels, 0));
    char layout[64] = {};
    if (m_ff.av_channel_layout_describe(&parameters->ch_layout, layout, sizeof layout) > 0) {
      properties.audio.layout = layout;
    }
  }
  for (const AVDictionaryEntry* tag = nullptr;
       (tag = m_ff.av_dict_get(m_format->metadata, "", tag, AV_DICT_IGNORE_SUFFIX)) != nullptr;) {
    properties.tags.emplace_back(tag->key, tag->value);
  }
  return properties;
}

bool CMovieReader::findThumbnailPacket(AVPacket* chosen, double* seconds) {
  const AVStream* stream = m_format->streams[m_video];
  const double timeBase = rateOf(stream->time_base);
  if (timeBase <= 0) return false;
  const double duration =
      m_format->duration != AV_NOPTS_VALUE && m_format->duration > 0 ? double(m_format->duration) / AV_TIME_BASE : 0;
  const double offset = duration > 0 ? duration * kThumbnailFraction : kThumbnailSecondsUnknownLength;
  const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
  const int64_t target = start + int64_t(std::llround(offset / timeBase));
  // Forward to the key frame at or after the target where the file has an
  // index; else back to one before it, read on from there.
  if (m_ff.av_seek_frame(m_format, m_video, target, 0) < 0) {
    m_ff.av_seek_frame(m_format, m_video, target, AVSEEK_FLAG_BACKWARD);
  }
  tPacket read(m_ff);
  if (!read.packet) return false;
  bool have = false;
  u64 bytes = 0;
  for (unsigned count = 0; count < kMaxPackets && bytes < kMaxPacketBytes && !timeIsUp(); ++count) {
    if (m_ff.av_read_frame(m_format, read.packet) < 0) break;
    bytes += u64(std::max(read.packet->size, 0));
    if (read.packet->stream_index != m_video || !(read.packet->flags & AV_PKT_FLAG_KEY)) {
      m_ff.av_packet_unref(read.packet);
      continue;
    }
    const int64_t time = read.packet->pts != AV_NOPTS_VALUE ? read.packet->pts : read.packet->dts;
    m_ff.av_packet_unref(chosen);
    const bool taken = m_ff.av_packet_ref(chosen, read.packet) >= 0;
    m_ff.av_packet_unref(read.packet);
    if (!taken) return false;
    have = true;
    *seconds = time != AV_NOPTS_VALUE ? double(time - start) * timeBase : 0;
    // The last key frame before the target stands in when none follows.
    if (time != AV_NOPTS_VALUE && time >= target) break;
  }
  return have;
}

AVCodecContext* CMovieReader::openDecoder(int index, double seconds) {
  const AVCodecParameters* parameters = m_format->streams[index]->codecpar;
  const AVCodec* codec = m_ff.avcodec_find_decoder(parameters->codec_id);
  AVCodecContext* context = codec ? m_ff.avcodec_alloc_context3(codec) : nullptr;
  if (!context) return nullptr;
  AVDictionary* options = nullptr;
  setDecoderBounds(m_ff, &options);
  int error = m_ff.avcodec_parameters_to_context(context, parameters);
  if (error >= 0) error = m_ff.avcodec_open2(context, codec, &options);
  m_ff.av_dict_free(&options);
  if (error < 0) {
    m_ff.avcodec_free_context(&context);
    keepProblem(
        parameters->codec_type == AVMEDIA_TYPE_AUDIO ? tMovieProblem::kDamaged : tMovieProblem::kPictureUndecodable,
        error, seconds);
  }
  return context;
}

void CMovieReader::checkData() {
  tDecoder sound(m_ff);
  if (m_audio >= 0) sound.context = openDecoder(m_audio, 0);
  const AVStream* audio = m_audio >= 0 ? m_format->streams[m_audio] : nullptr;
  const double soundBase = audio ? rateOf(audio->time_base) : 0;
  const int64_t soundStart = audio && audio->start_time != AV_NOPTS_VALUE ? audio->start_time : 0;
  tPacket read(m_ff);
  tFrame frame(m_ff);
  if (!read.packet || !frame.frame) return;
  u64 bytes = 0;
  while (bytes < kCheckedBytes && !timeIsUp()) {
    const int error = m_ff.av_read_frame(m_format, read.packet);
    if (error == AVERROR_EOF) break;
    if (error < 0) {
      keepProblem(tMovieProblem::kDamaged, error);
      break;
    }
    bytes += u64(std::max(read.packet->size, 0));
    const int64_t time = read.packet->pts != AV_NOPTS_VALUE ? read.packet->pts : read.packet->dts;
    const double seconds = time != AV_NOPTS_VALUE ? double(time - soundStart) * soundBase : 0;
    if (sound.context && read.packet->stream_index == m_audio && seconds <= kCheckedSoundSeconds) {
      int decoded = m_ff.avcodec_send_packet(sound.context, read.packet);
      while (decoded >= 0) decoded = m_ff.avcodec_receive_frame(sound.context, frame.frame);
      if (decoded != AVERROR(EAGAIN) && decoded != AVERROR_EOF) {
        keepProblem(tMovieProblem::kDamaged, decoded, seconds);
        m_ff.avcodec_free_context(&sound.context);
      }
    }
    m_ff.av_packet_unref(read.packet);
  }
  m_ff.av_packet_unref(read.packet);
}

bool CMovieReader::decodePicture(int index, const AVPacket& packet, double seconds, u32 longest,
                                 tMoviePicture* picture) {
  const AVStream* stream = m_format->streams[index];
  tDecoder decoder(m_ff);
  if (!(decoder.context = openDecoder(index, seconds))) return false;
  tFrame frame(m_ff);
  if (!frame.frame) return false;
  // The packet alone, then the end of the stream, which brings out a frame
  // that a decoder holds back for reordering.
  int error = m_ff.avcodec_send_packet(decoder.context, &packet);
  if (error >= 0) error = m_ff.avcodec_send_packet(decoder.context, nullptr);
  if (error >= 0) error = m_ff.avcodec_receive_frame(decoder.context, frame.frame);
  if (error < 0) {
    keepProblem(tMovieProblem::kPictureUndecodable, error == AVERROR_EOF ? AVERROR_INVALIDDATA : error, seconds);
    return false;
  }
  if (frame.frame->decode_error_flags || (frame.frame->flags & AV_FRAME_FLAG_CORRUPT)) {
    keepProblem(tMovieProblem::kPictureDamaged, 0, seconds);
  }
  AVRational aspect = frame.frame->sample_aspect_ratio;
  if (aspect.num <= 0 || aspect.den <= 0) aspect = stream->sample_aspect_ratio;
  size_t matrixSize = 0;
  const auto* matrix =
      reinterpret_cast<const int32_t*>(m_ff.av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &matrixSize));
  const unsigned turns = matrix && matrixSize >= 9 * sizeof(int32_t) ? quarterTurnsOfDisplayMatrix(m_ff, matrix) : 0;
  return pictureOfFrame(m_ff, *frame.frame, aspect, turns, longest, picture);
}

bool CMovieReader::thumbnail(u32 longest, tMoviePicture* picture) {
  const int index = m_video >= 0 ? m_video : m_cover;
  if (index < 0) return false;
  const AVCodecParameters* parameters = m_format->streams[index]->codecpar;
  // The size the file declares decides before anything is decoded; a
  // decoder meeting another size is bounded by max_pixels.
  if (parameters->width <= 0 || parameters->height <= 0 || u32(parameters->width) > kMaxSide ||
      u32(parameters->height) > kMaxSide || u64(parameters->width) * u64(parameters->height) > kMaxPixels) {
    return false;
  }
  if (m_video < 0) return decodePicture(m_cover, m_format->streams[m_cover]->attached_pic, 0, longest, picture);
  tPacket packet(m_ff);
  double seconds = 0;
  if (!packet.packet) return false;
  if (!findThumbnailPacket(packet.packet, &seconds)) {
    keepProblem(tMovieProblem::kPictureUndecodable, AVERROR_INVALIDDATA, 0);
    return false;
  }
  return decodePicture(m_video, *packet.packet, seconds, longest, picture);
}
