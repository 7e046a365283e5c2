// A WebP file taken apart and its first frame decoded (WebpPicture.h).

#include "WebpPicture.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CByteReader.h"
#include "IDataStream.h"

CWebpPicture::CWebpPicture(IDataStream* stream) {
  u64 size = 0;
  u8 header[12];
  if (!stream || stream->getSize(&size) != kcomSuccess || size < sizeof header || stream->setPos(0) != kcomSuccess ||
      stream->read(header, sizeof header) != kcomSuccess) {
    return;
  }
  CByteReader riff(header, sizeof header);
  if (!riff.startsWith("RIFF", 4)) return;
  riff.skip(4);
  m_statedEnd = 8 + u64(riff.readLE32());
  if (!riff.startsWith("WEBP", 4)) return;
  if (size > kMaxFileBytes) {
    m_state = tState::kTooLarge;
    return;
  }
  m_bytes.resize(size);
  if (stream->setPos(0) != kcomSuccess || stream->read(m_bytes.data(), size) != kcomSuccess) {
    m_state = tState::kDamaged;
    return;
  }
  const WebPData data = {m_bytes.data(), m_bytes.size()};
  WebPDemuxState parsed = WEBP_DEMUX_PARSE_ERROR;
  m_demux = WebPDemuxPartial(&data, &parsed);
  if (!m_demux || parsed < WEBP_DEMUX_PARSED_HEADER) {
    m_state = tState::kDamaged;
    return;
  }
  m_state = parsed == WEBP_DEMUX_DONE && m_statedEnd <= size ? tState::kWhole : tState::kCutShort;
  m_width = WebPDemuxGetI(m_demux, WEBP_FF_CANVAS_WIDTH);
  m_height = WebPDemuxGetI(m_demux, WEBP_FF_CANVAS_HEIGHT);
  m_frames = WebPDemuxGetI(m_demux, WEBP_FF_FRAME_COUNT);
  const u32 flags = WebPDemuxGetI(m_demux, WEBP_FF_FORMAT_FLAGS);
  m_animated = flags & ANIMATION_FLAG;
  m_alpha = flags & ALPHA_FLAG;
  WebPIterator frame;
  if (WebPDemuxGetFrame(m_demux, 1, &frame)) {
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(frame.fragment.bytes, frame.fragment.size, &features) == VP8_STATUS_OK) {
      m_lossless = features.format == 2;
      m_alpha = m_alpha || features.has_alpha;
    }
    WebPDemuxReleaseIterator(&frame);
  }
}

CWebpPicture::~CWebpPicture() { WebPDemuxDelete(m_demux); }

std::string CWebpPicture::chunk(const char* fourCC) const {
  WebPChunkIterator found;
  if (!m_demux || !WebPDemuxGetChunk(m_demux, fourCC, 1, &found)) return std::string();
  std::string bytes(reinterpret_cast<const char*>(found.chunk.bytes), found.chunk.size);
  WebPDemuxReleaseChunkIterator(&found);
  return bytes;
}

bool CWebpPicture::decodeFirstFrame(u32 width, u32 height, std::vector<u8>* rgb) const {
  if (!m_demux || width == 0 || height == 0 || u64(width) * height > kMaxDecodedPixels) return false;
  WebPIterator frame;
  if (!WebPDemuxGetFrame(m_demux, 1, &frame)) return false;
  // The frame's place on the canvas, at the canvas's reduction.
  const double scaleX = double(width) / m_width, scaleY = double(height) / m_height;
  const u32 left = u32(std::lround(frame.x_offset * scaleX)), top = u32(std::lround(frame.y_offset * scaleY));
  const u32 frameWidth = std::clamp<u32>(u32(std::lround(frame.width * scaleX)), 1, width - std::min(left, width - 1));
  const u32 frameHeight =
      std::clamp<u32>(u32(std::lround(frame.height * scaleY)), 1, height - std::min(top, height - 1));
  WebPDecoderConfig config;
  bool decoded = WebPInitDecoderConfig(&config);
  if (decoded) {
    config.options.use_scaling = 1;
    config.options.scaled_width = int(frameWidth);
    config.options.scaled_height = int(frameHeight);
    config.output.colorspace = MODE_RGBA;
    decoded = WebPDecode(frame.fragment.bytes, frame.fragment.size, &config) == VP8_STATUS_OK;
  }
  WebPDemuxReleaseIterator(&frame);
  if (!decoded) return false;
  rgb->assign(size_t(width) * height * 3, 0xFF);
  const WebPRGBABuffer& decodedRows = config.output.u.RGBA;
  for (u32 y = 0; y < frameHeight && top + y < height; ++y) {
    const u8* in = decodedRows.rgba + size_t(y) * decodedRows.stride;
    u8* out = rgb->data() + (size_t(top + y) * width + left) * 3;
    for (u32 x = 0; x < frameWidth && left + x < width; ++x, in += 4, out += 3) {
      // Over white: out = in * alpha + 255 * (1 - alpha).
      for (int c = 0; c < 3; ++c) out[c] = u8((in[c] * in[3] + 255 * (255 - in[3]) + 127) / 255);
    }
  }
  WebPFreeDecBuffer(&config.output);
  return true;
}
