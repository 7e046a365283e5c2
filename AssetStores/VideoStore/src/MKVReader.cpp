// The Matroska reader (MKVReader.h). The top level is read from the stream
// element header by element header; the Segment Info and Tracks elements
// are read whole into memory (never more than the file holds) and their
// children walked through the bounded reader.

#include "MKVReader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "CInterfacePtr.h"
#include "DataReading.h"

namespace {

constexpr u32 kMagic = 0x1A45DFA3;
constexpr u64 kLargestSize = 0xFFFFFFFF;
// The largest element read into memory: real headers, track lists and
// segment infos are a few kilobytes.
constexpr u64 kMaxElementRead = u64(1) << 24;
// An identifier and a size of at most eight bytes each.
constexpr u32 kMaxElementHeader = 16;

constexpr u8 kHeaderChildPrefix = 0x42;
constexpr u8 kDocType = 0x82;
constexpr u8 kSkippedHeaderChildren[] = {0x85, 0x86, 0x87, 0xF2, 0xF3, 0xF7};

constexpr u64 kSegment = 0x08538067;
constexpr u64 kSegmentInfo = 0x0549A966;
constexpr u64 kTracks = 0x0654AE6B;
constexpr u64 kCluster = 0x0F43B675;
constexpr u64 kTitle = 0x3BA9;
constexpr u64 kMuxingApp = 0xD80;
constexpr u64 kWritingApp = 0x1741;
constexpr u64 kTrackEntry = 0x2E;
constexpr u64 kTrackType = 0x03;
constexpr u64 kCodecID = 0x06;
constexpr u64 kVideo = 0x60;
constexpr u64 kPixelWidth = 0x30;
constexpr u64 kPixelHeight = 0x3A;
constexpr u64 kAudio = 0x61;
constexpr u64 kSamplingFrequency = 0x35;
constexpr u64 kChannels = 0x1F;

constexpr u64 kVideoTrack = 1;
constexpr u64 kAudioTrack = 2;

// A variable-length integer at the reader's position, which moves past it.
bool readVINT(CByteReader* data, u64* value) {
  u8 bytes[8];
  const u32 count = u32(std::min<u64>(data->left(), sizeof bytes));
  if (count == 0) return false;
  std::memcpy(bytes, data->current(), count);
  u8* cursor = bytes;
  u64 position = 0;
  if (!CDataReading::getVINTBuffered(&cursor, count, &position, value)) return false;
  data->skip(position);
  return true;
}

// The next child of `data`: its identifier and a reader over its data,
// which must fit in what is left of the parent; `data` moves past it.
bool nextChild(CByteReader* data, u64* id, CByteReader* child) {
  u64 size = 0;
  if (!readVINT(data, id) || !readVINT(data, &size) || size > data->left()) return false;
  *child = data->subReader(size);
  return data->ok();
}

// The child's data as the text of `row`; a table without the row keeps
// nothing.
bool storeText(CMetadataStrings* strings, u32 row, const CByteReader& text) {
  if (!strings || row >= strings->getCount()) return true;
  void* buffer = nullptr;
  if (!strings->allocIndStringPtr(row, u32(text.size()), &buffer)) return false;
  if (text.size() != 0) std::memcpy(buffer, text.current(), text.size());
  return true;
}

void storeValue(double* values, u32 index, double value) {
  if (values) values[index] = value;
}

// A big-endian float of 4 or 8 bytes.
bool readFloat(CByteReader data, double* value) {
  if (data.size() == 4) {
    *value = std::bit_cast<float>(data.readBE32());
  } else if (data.size() == 8) {
    *value = std::bit_cast<double>(data.readBE64());
  } else {
    return false;
  }
  return data.ok();
}

// An identifier and a size read from the stream at its position (file of
// `fileSize` bytes); the stream is left at the element's data. The size
// must lie between 1 and 0xFFFFFFFF.
bool readElementHeader(IDataStream* stream, u64 fileSize, u64* id, u64* size, u64* dataStart) {
  u64 position = 0;
  if (stream->getPos(&position) != kcomSuccess || position >= fileSize) return false;
  u8 bytes[kMaxElementHeader];
  const u32 count = u32(std::min<u64>(fileSize - position, sizeof bytes));
  if (!CDataReading::moveAndRead8(stream, 0, bytes, count)) return false;
  CByteReader header(bytes, count);
  if (!readVINT(&header, id) || !readVINT(&header, size) || *size == 0 || *size > kLargestSize) return false;
  *dataStart = position + header.offset();
  return stream->setPos(*dataStart) == kcomSuccess;
}

// The element's `size` bytes of data, which must lie inside the file.
bool readElementData(IDataStream* stream, u64 fileSize, u64 dataStart, u64 size, std::vector<u8>* data) {
  if (size > fileSize - dataStart || size > kMaxElementRead) return false;
  data->resize(size);
  return CDataReading::moveAndRead8(stream, 0, data->data(), u32(size)) != 0;
}

}  // namespace

int CMKVReader::isMKV(IAssetAccess* access) {
  CInterfacePtr<IDataStream> stream;
  return access && access->getDataStream(0, &stream) == kcomSuccess && isMKVStream(stream);
}

int CMKVReader::isMKVStream(IDataStream* stream) {
  u64 size = 0;
  u32 first = 0;
  return stream && stream->getSize(&size) == kcomSuccess && size > 4 && stream->setPos(0) == kcomSuccess &&
         CDataReading::moveReadAndSwap32(stream, 0, &first, 1) && first == kMagic;
}

int CMKVReader::getEBML(IDataStream* stream, u64 size, CMetadataStrings* strings) {
  u64 id = 0, length = 0, dataStart = 0;
  std::vector<u8> bytes;
  if (!stream || !readElementHeader(stream, size, &id, &length, &dataStart) ||
      !readElementData(stream, size, dataStart, length, &bytes)) {
    return 0;
  }
  CByteReader data(bytes.data(), bytes.size());
  while (!data.atEnd()) {
    if (data.readU8() != kHeaderChildPrefix) return 0;
    const u8 kind = data.readU8();
    u64 childSize = 0;
    if (data.failed() || !readVINT(&data, &childSize) || childSize > data.left()) return 0;
    const CByteReader child = data.subReader(childSize);
    if (kind == kDocType) return storeText(strings, kRowDocType, child);
    if (std::find(std::begin(kSkippedHeaderChildren), std::end(kSkippedHeaderChildren), kind) ==
        std::end(kSkippedHeaderChildren)) {
      return 0;
    }
  }
  return 1;
}

int CMKVReader::getSegmentInfo(CByteReader data, CMetadataStrings* strings) {
  while (!data.atEnd()) {
    u64 id = 0;
    CByteReader child;
    if (!nextChild(&data, &id, &child)) return 0;
    const u32 row = id == kTitle ? kRowTitle : id == kMuxingApp ? kRowMuxingApp : id == kWritingApp ? kRowWritingApp
                                                                                                     : kRows;
    if (row != kRows && !storeText(strings, row, child)) return 0;
  }
  return 1;
}

int CMKVReader::getTracksInfo(CByteReader data, double* values, CMetadataStrings* strings) {
  while (!data.atEnd()) {
    u64 id = 0;
    CByteReader child;
    if (!nextChild(&data, &id, &child)) return 0;
    if (id == kTrackEntry && !getTrackEntry(child, values, strings)) return 0;
  }
  return 1;
}

int CMKVReader::getTrackEntry(CByteReader data, double* values, CMetadataStrings* strings) {
  u64 kind = 0;
  CByteReader codec;
  bool hasCodec = false;
  while (!data.atEnd()) {
    u64 id = 0;
    CByteReader child;
    if (!nextChild(&data, &id, &child)) return 0;
    if (id == kTrackType) {
      if (child.size() != 1) return 0;
      kind = child.readU8();
    } else if (id == kCodecID) {
      codec = child;
      hasCodec = true;
    } else if ((id == kVideo && !getVideoTrackEntry(child, values)) ||
               (id == kAudio && !getAudioTrackEntry(child, values))) {
      return 0;
    }
  }
  // Matroska leaves the order of an entry's children free (FFmpeg writes
  // the codec before the type), so the codec is stored once the whole
  // entry has told its kind.
  if (!hasCodec || (kind != kVideoTrack && kind != kAudioTrack)) return 1;
  return storeText(strings, kind == kVideoTrack ? kRowVideoCodec : kRowAudioCodec, codec);
}

int CMKVReader::getVideoTrackEntry(CByteReader data, double* values) {
  while (!data.atEnd()) {
    u64 id = 0;
    CByteReader child;
    if (!nextChild(&data, &id, &child)) return 0;
    if (id != kPixelWidth && id != kPixelHeight) continue;
    // Writers store unsigned numbers in as few bytes as they need: 1 byte
    // for a picture of up to 255 pixels, 2 for the rest.
    if (child.size() != 1 && child.size() != 2) return 0;
    storeValue(values, id == kPixelWidth ? kValueWidth : kValueHeight, double(child.readBEN(u32(child.size()))));
  }
  return 1;
}

int CMKVReader::getAudioTrackEntry(CByteReader data, double* values) {
  while (!data.atEnd()) {
    u64 id = 0;
    CByteReader child;
    if (!nextChild(&data, &id, &child)) return 0;
    if (id == kSamplingFrequency) {
      double rate = 0;
      if (!readFloat(child, &rate)) return 0;
      storeValue(values, kValueSampleRate, rate);
    } else if (id == kChannels) {
      if (child.size() != 1) return 0;
      storeValue(values, kValueChannels, child.readU8());
    }
  }
  return 1;
}

int CMKVReader::getMKVMetadata(IAssetAccess* access, IDataStream* stream, double* values, u64* size,
                               CMetadataStrings* strings) {
  CInterfacePtr<IDataStream> own;
  if (!stream) {
    if (!access || access->getDataStream(0, &own) != kcomSuccess || !own) return 0;
    stream = own;
  }
  u64 fileSize = 0;
  if (stream->getSize(&fileSize) != kcomSuccess || stream->setPos(0) != kcomSuccess) return 0;
  if (size) *size = fileSize;
  if (!getEBML(stream, fileSize, strings)) return 0;
  for (;;) {
    u64 id = 0, length = 0, dataStart = 0;
    if (!readElementHeader(stream, fileSize, &id, &length, &dataStart)) return 0;
    if (id == kCluster) return 1;
    if (id == kSegment) continue;
    if (id == kSegmentInfo || id == kTracks) {
      std::vector<u8> bytes;
      if (!readElementData(stream, fileSize, dataStart, length, &bytes)) return 0;
      const CByteReader data(bytes.data(), bytes.size());
      if (!(id == kTracks ? getTracksInfo(data, values, strings) : getSegmentInfo(data, strings))) return 0;
    } else if (stream->setPos(dataStart + length) != kcomSuccess) {
      return 0;
    }
  }
}
