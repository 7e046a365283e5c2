// The AVI reader (AVIReader.h). Each header is read whole from the stream
// and decoded through the bounded reader; chunks are skipped by their sizes.

#include "AVIReader.h"

#include <algorithm>
#include <cstring>

#include "CByteReader.h"
#include "DataReading.h"

namespace {

constexpr u32 kProbeSize = 1024;
constexpr u32 kMainHeaderSize = 56;
constexpr u32 kStreamListSize = 64;
constexpr u32 kStreamHeaderSize = 48;
// An audio format is 18 bytes with its extra-size field, but PCM streams
// often carry the older 16-byte form, which holds every field read here.
constexpr u32 kAudioFormatSize = 16;
constexpr u32 kVideoFormatSize = 40;
constexpr u32 kStreamsRead = 2;
// "vids" and its handler code must lie this far before the end of the
// bytes probed.
constexpr u32 kVideoSearchMargin = 16;

bool isCode(const u8* bytes, const char* code) { return std::memcmp(bytes, code, 4) == 0; }
bool isDigit(u8 ch) { return ch >= '0' && ch <= '9'; }

// The kind of the first video handler of an AVI's probed bytes; -2 when
// there is no video stream header among them.
int handlerKind(const u8* bytes, u32 length) {
  for (u32 at = 16; at + kVideoSearchMargin < length; ++at) {
    if (!isCode(bytes + at, "vids")) continue;
    const u8* const handler = bytes + at + 4;
    if (isCode(handler, "XVID")) return 4;
    if (std::memcmp(handler, "DIV", 3) == 0 && isDigit(handler[3])) return 1;
    if (handler[0] == 'i' && handler[1] == 'v' && isDigit(handler[2]) && isDigit(handler[3])) return 3;
    return 0;
  }
  return -2;
}

bool isOfKind(const u8* bytes, u32 length, int kind) {
  if (length < 16 || !isCode(bytes, "RIFF")) return false;
  if (isCode(bytes + 8, "CDXA") && isCode(bytes + 12, "fmt ")) return kind == 0;
  if (!isCode(bytes + 8, "AVI ") || !isCode(bytes + 12, "LIST")) return false;
  if (length == 16) return kind == -1;
  if (length >= 24 && isCode(bytes + 20, "goog")) return kind == 2;
  const int found = handlerKind(bytes, length);
  return found == kind || (found == 4 && kind == 5);
}

// `length` bytes at the stream's position.
bool readBytes(IDataStream* stream, u8* bytes, u32 length) {
  return CDataReading::moveAndRead8(stream, 0, bytes, length) != 0;
}

// A chunk's code, which must be `code`, and its size, which must be at
// least `least`.
bool readChunk(IDataStream* stream, const char* code, u32 least, u32* size) {
  u8 bytes[8];
  if (!readBytes(stream, bytes, sizeof bytes) || !isCode(bytes, code)) return false;
  CByteReader reader(bytes + 4, 4);
  *size = reader.readLE32();
  return *size >= least;
}

bool readCode(IDataStream* stream, const char* code) {
  u8 bytes[4];
  return readBytes(stream, bytes, sizeof bytes) && isCode(bytes, code);
}

// Appends a four-character code to an empty text; 0 bytes count as none.
void fillCode(CUserData* text, const u8* code) {
  if (!text || text->getLength() != 0) return;
  for (int i = 0; i < 4; ++i) text->append(char(code[i]));
}

}  // namespace

struct CAVIReader::tOutputs {
  double* frameRate;
  u32 *width, *height, *maxBytesPerSecond, *audioBitRate, *sampleRate;
  u16* channels;
  CVideoCodecInfo* videoCodec;
  CAudioCodecInfo* audioCodec;
};

CAVIReader::CAVIReader(IAssetAccess* access) {
  if (access) access->getDataStream(0, &m_stream);
}

CAVIReader::CAVIReader(IDataStream* stream) : m_stream(stream) {}

int CAVIReader::isAVI(IDataStream* stream, int kind) {
  u8 bytes[kProbeSize];
  u64 size = 0;
  if (!stream || stream->getSize(&size) != kcomSuccess || size == 0 || stream->setPos(0) != kcomSuccess) return 0;
  const u32 length = u32(std::min<u64>(size, kProbeSize));
  return readBytes(stream, bytes, length) && isOfKind(bytes, length, kind);
}

int CAVIReader::isAVI(IAssetAccess* access, int kind) {
  CInterfacePtr<IDataStream> stream;
  return access && access->getDataStream(0, &stream) == kcomSuccess && isAVI(stream, kind);
}

int CAVIReader::readAVIMetadata(double*, double* frameRate, u32* width, u32* height, u32* maxBytesPerSecond,
                                u32* videoBitRate, u32* audioBitRate, u32* sampleRate, u16* channels,
                                CVideoCodecInfo* videoCodec, CAudioCodecInfo* audioCodec) {
  if (maxBytesPerSecond) {
    if (videoBitRate && *videoBitRate > *maxBytesPerSecond) *videoBitRate = 0;
    if (audioBitRate && *audioBitRate > *maxBytesPerSecond) *audioBitRate = 0;
  }
  tOutputs out{frameRate, width, height, maxBytesPerSecond, audioBitRate, sampleRate, channels, videoCodec, audioCodec};
  u32 streams = 0;
  if (!m_stream || m_stream->setPos(0) != kcomSuccess || !readMainHeader(&out, &streams)) return 0;
  for (u32 i = 0; i < std::min(streams, kStreamsRead); ++i) {
    if (!readStreamList(&out)) return 0;
  }
  return 1;
}

bool CAVIReader::readMainHeader(tOutputs* out, u32* streams) {
  u32 size = 0;
  u8 header[kMainHeaderSize];
  if (!readChunk(m_stream, "RIFF", 0, &size) || !readCode(m_stream, "AVI ") || !readChunk(m_stream, "LIST", 0, &size) ||
      !readCode(m_stream, "hdrl") || !readChunk(m_stream, "avih", kMainHeaderSize, &size) ||
      !readBytes(m_stream, header, sizeof header)) {
    return false;
  }
  CByteReader reader(header, sizeof header);
  const u32 microsecondsPerFrame = reader.readLE32();
  const u32 maxBytes = reader.readLE32();
  reader.skip(16);  // padding granularity, flags, total and initial frames
  *streams = reader.readLE32();
  reader.skip(4);  // suggested buffer size
  const u32 width = reader.readLE32(), height = reader.readLE32();
  if (!reader.ok() || microsecondsPerFrame == 0 || *streams == 0 ||
      m_stream->movePos(int64(size) - kMainHeaderSize) != kcomSuccess) {
    return false;
  }
  if (out->frameRate && !(*out->frameRate > 0)) *out->frameRate = 1000000.0 / microsecondsPerFrame;
  if (out->maxBytesPerSecond) *out->maxBytesPerSecond = maxBytes;
  if (out->width) *out->width = width;
  if (out->height) *out->height = height;
  return true;
}

bool CAVIReader::readStreamList(tOutputs* out) {
  u32 listSize = 0, headerSize = 0, formatSize = 0;
  u64 listStart = 0;
  u8 header[kStreamHeaderSize];
  if (m_stream->getPos(&listStart) != kcomSuccess || !readChunk(m_stream, "LIST", kStreamListSize, &listSize) ||
      !readCode(m_stream, "strl") || !readChunk(m_stream, "strh", kStreamHeaderSize, &headerSize) ||
      !readBytes(m_stream, header, sizeof header) ||
      m_stream->movePos(int64(headerSize) - kStreamHeaderSize) != kcomSuccess ||
      !readChunk(m_stream, "strf", 0, &formatSize)) {
    return false;
  }
  const u8* const type = header;
  const u8* const handler = header + 4;
  CByteReader stream(header + 24, 4);
  const u32 rate = stream.readLE32();
  u8 format[kVideoFormatSize];
  if (isCode(type, "auds")) {
    if (formatSize < kAudioFormatSize || !readBytes(m_stream, format, kAudioFormatSize)) return false;
    fillCode(out->audioCodec ? &out->audioCodec->code : nullptr, handler);
    CByteReader reader(format, kAudioFormatSize);
    reader.skip(2);  // format tag
    const u16 channels = reader.readLE16();
    const u32 samplesPerSecond = reader.readLE32(), bytesPerSecond = reader.readLE32();
    if (out->channels && *out->channels == 0) *out->channels = channels;
    if (out->sampleRate) *out->sampleRate = samplesPerSecond;
    if (out->audioBitRate && *out->audioBitRate == 0) *out->audioBitRate = bytesPerSecond * 8;
  } else if (isCode(type, "vids")) {
    if (formatSize < kVideoFormatSize || !readBytes(m_stream, format, kVideoFormatSize)) return false;
    CUserData* const codec = out->videoCodec ? &out->videoCodec->code : nullptr;
    fillCode(codec, handler);
    if (out->frameRate && !(*out->frameRate > 0)) *out->frameRate = rate / 1000.0;
    CByteReader reader(format, kVideoFormatSize);
    reader.skip(4);  // header size
    const u32 width = reader.readLE32();
    // A negative height marks rows stored top first; the picture is as
    // high either way.
    const int32_t height = int32_t(reader.readLE32());
    reader.skip(4);  // planes, bit count
    if (out->width) *out->width = width;
    if (out->height) *out->height = height < 0 ? 0u - u32(height) : u32(height);
    fillCode(codec, reader.current());
  } else {
    return false;
  }
  return m_stream->setPos(listStart + 8 + listSize) == kcomSuccess;
}
