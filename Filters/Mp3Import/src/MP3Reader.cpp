// The MPEG audio stream reader (MP3Reader.h).

#include "MP3Reader.h"

#include <algorithm>
#include <cmath>

#include "CByteReader.h"
#include "IAssetAccess.h"
#include "IVideoAssetAccess.h"
#include "MP3VbrHeader.h"
#include "comsComponentsFactory.h"

namespace {

constexpr u64 kProbeSize = 512;
constexpr u64 kSyncSearch = 4096;
// Enough of the first frame for the side information and an encoder's
// header.
constexpr u64 kFirstFrameBytes = 192;

// The bit-rate rows of ISO/IEC 11172-3 and 13818-3, kbit/s by index 0 to
// 15; MPEG 2.5 uses the MPEG 2 rows.
constexpr u16 kMPEG1Layer1[16] = {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0};
constexpr u16 kMPEG1Layer2[16] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0};
constexpr u16 kMPEG1Layer3[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
constexpr u16 kMPEG2Layer1[16] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0};
constexpr u16 kMPEG2Layer23[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};

// Hz by version (2.5, reserved, 2, 1) and index.
constexpr u16 g_tableSamplingRate[16] = {11025, 12000, 8000,  0, 0,     0,     0,     0,
                                         22050, 24000, 16000, 0, 44100, 48000, 32000, 0};

// The bits [first, first + count) of `word`, counted from its most
// significant bit.
u32 ummGetBits(u32 word, unsigned first, unsigned count) {
  return (word >> (32 - first - count)) & ((1u << count) - 1);
}

// Whether two bytes start an audio frame: a sync whose layer is III or I.
bool frameSync(u8 first, u8 second) { return first == 0xFF && (second & 0xE2) == 0xE2; }

}  // namespace

u32 CMP3Reader::bitRate(u32 version, u32 layer, u32 index) {
  if (index > 15 || version > 3 || version == 1 || layer == 0 || layer > 3) return 0;
  const u16* row = nullptr;
  if (version == 3) {
    row = layer == 3 ? kMPEG1Layer1 : layer == 2 ? kMPEG1Layer2 : kMPEG1Layer3;
  } else {
    row = layer == 3 ? kMPEG2Layer1 : kMPEG2Layer23;
  }
  return row[index];
}

u32 CMP3Reader::samplingRate(u32 version, u32 index) {
  return version <= 3 && index <= 3 ? g_tableSamplingRate[version * 4 + index] : 0;
}

int CMP3Reader::isMP3Asset(IAssetAccess* access) {
  if (!access) return 0;
  CInterfacePtr<IVideoAssetAccess> shot;
  if (access->QueryInterface(IID_IVideoAssetAccess, reinterpret_cast<void**>(&shot)) == 0 && shot) return 0;
  CInterfacePtr<IDataStream> stream;
  u64 offset = 0;
  return access->getDataStream(0, &stream) == 0 && stream && isMP3Stream(stream, &offset);
}

int CMP3Reader::isMP3Stream(IDataStream* stream, u64* offset) {
  u64 size = 0;
  if (!stream || stream->getSize(&size) != 0) return 0;
  const u64 count = size < kProbeSize ? size : kProbeSize;
  u8 bytes[kProbeSize];
  if (count < 5 || stream->setPos(0) != 0 || stream->read(bytes, count) != 0) return 0;
  u64 at = 0;
  while (at + 3 < count && bytes[at] == 0) ++at;
  const u8* start = bytes + at;
  const bool sync = start[0] == 0xFF &&
                    (start[1] == 0xFB || start[1] == 0xFA || start[1] == 0xF3 || start[1] == 0xF2 || start[1] == 0xFD);
  if (!sync && !(start[0] == 'I' && start[1] == 'D' && start[2] == '3')) return 0;
  *offset = at;
  return 1;
}

int CMP3Reader::findFrameSync(IDataStream* stream, u64 from, u64* position) {
  u64 size = 0;
  if (stream->getSize(&size) != 0 || from >= size) return 0;
  const u64 count = size - from < kSyncSearch + 2 ? size - from : kSyncSearch + 2;
  u8 bytes[kSyncSearch + 2];
  if (stream->setPos(from) != 0 || stream->read(bytes, count) != 0 || count < 2) return 0;
  if (bytes[0] == 0xFF && bytes[1] >= 0xE0) {
    *position = from;
    return 1;
  }
  for (u64 at = 1; at <= kSyncSearch && at + 1 < count; ++at) {
    if (frameSync(bytes[at], bytes[at + 1])) {
      *position = from + at;
      return 1;
    }
  }
  return 0;
}

CMP3Reader::CMP3Reader(IAssetAccess* access) {
  CInterfacePtr<IDataStream> stream, tagged;
  u64 size = 0, start = 0;
  if (!access || access->getDataStream(0, &stream) != 0 || !stream || stream->getSize(&size) != 0 ||
      !isMP3Stream(stream, &start)) {
    return;
  }
  if (start == 0) {
    tagged = stream;
  } else if (createSubStreamInstance(stream, start, size - start, &tagged) != 0) {
    return;
  }
  if (!initialize(tagged)) return;
  u64 audioStart = start + id3GetSizeVer2();
  // A stream that begins with "ID3" but holds no tag that could be read
  // has no frame at its start either.
  if (!findFrameSync(stream, audioStart, &audioStart)) return;
  const u64 tail = id3GetSizeVer1();
  if (audioStart + tail >= size) return;
  if (tail == 0 && audioStart == 0) {
    m_audio = stream;
  } else if (createSubStreamInstance(stream, audioStart, size - audioStart - tail, &m_audio) != 0) {
    return;
  }
  m_valid = true;
}

bool CMP3Reader::isValidHeader(const tMP3Info& info) {
  return info.version != 1 && info.layer != 0 && info.bitRateIndex != 15 && info.samplingRateIndex != 3;
}

bool CMP3Reader::isADTSHeader(const tMP3Info& info) { return info.layer == 0 && info.version >= 2; }

int CMP3Reader::getInformation(tMP3Info* info) {
  u8 bytes[kFirstFrameBytes];
  u64 size = 0;
  if (!m_valid || m_audio->getSize(&size) != 0 || size < 4 || m_audio->setPos(0) != 0) return 0;
  const u64 length = std::min(size, kFirstFrameBytes);
  if (m_audio->read(bytes, length) != 0) return 0;
  CByteReader reader(bytes, length);
  const u32 word = reader.readBE32();
  info->version = ummGetBits(word, 11, 2);
  info->layer = ummGetBits(word, 13, 2);
  info->crc = ummGetBits(word, 15, 1) == 0;
  info->bitRateIndex = ummGetBits(word, 16, 4);
  info->samplingRateIndex = ummGetBits(word, 20, 2);
  info->padding = ummGetBits(word, 22, 1);
  info->privateBit = ummGetBits(word, 23, 1);
  info->channelMode = ummGetBits(word, 24, 2);
  info->modeExtension = ummGetBits(word, 26, 2);
  info->copyright = ummGetBits(word, 28, 1);
  info->original = ummGetBits(word, 29, 1);
  info->emphasis = ummGetBits(word, 30, 2);
  const u32 kbits = bitRate(info->version, info->layer, info->bitRateIndex);
  info->duration = kbits ? double(size) / (kbits * 125.0) : 0;
  info->averageBitRate = 0;
  info->audioBytes = size;
  info->countedBytes = 0;
  tMP3VbrHeader counts;
  const u32 rate = samplingRate(info->version, info->samplingRateIndex);
  const u32 samples = mp3SamplesPerFrame(info->version, info->layer);
  if (!isValidHeader(*info) || !readMP3VbrHeader(bytes, length, info->version, info->channelMode, info->crc, &counts))
    return 1;
  info->countedBytes = counts.bytes;
  if (counts.frames && rate && samples) {
    info->duration = double(counts.frames) * samples / rate;
    // The average over the frames the header counts, as players show it.
    const u64 bytesCounted = counts.bytes ? counts.bytes : size;
    if (counts.variable) {
      info->averageBitRate = u32(std::lround(std::min(bytesCounted * 8.0 / info->duration / 1000, 4294967295.0)));
    }
  }
  return 1;
}
