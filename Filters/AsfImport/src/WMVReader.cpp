// The Windows Media header reader (WMVReader.h).

#include "WMVReader.h"

#include <vector>

#include "ASFObjects.h"
#include "CByteReader.h"
#include "CInterfacePtr.h"
#include "CQuickTimeMovie.h"
#include "CQuickTimeUtils.h"
#include "IAssetAccess.h"
#include "IAssetStoreMgr.h"
#include "IDataStream.h"
#include "IPixmap.h"

namespace {

// The sizes in the file count these 24 bytes too, so a size below 24 is impossible and must be
// refused before 24 is taken from it: the unsigned difference would wrap to a huge length.
constexpr u64 kObjectHeaderSize = 24;  // GUID and 64-bit size
constexpr u64 kHeaderObjectFixedSize = 30;
constexpr double kUnitsPerSecond = 10000000.0;  // 100 ns

// Value types of the extended content and metadata descriptors.
constexpr u16 kTypeString = 0, kTypeBool16 = 2, kTypeDWord = 3, kTypeQWord = 4;

// The first three parts are stored little-endian and the last eight bytes in order, so the GUID is
// put together part by part and does not depend on the byte order of the machine.
_GUID readGUID(CByteReader& reader) {
  _GUID guid{};
  guid.Data1 = reader.readLE32();
  guid.Data2 = reader.readLE16();
  guid.Data3 = reader.readLE16();
  reader.copyBytes(guid.Data4, 8);
  return guid;
}

// `bytes` bytes of UTF-16 little-endian text, up to the first zero unit.
CXString readUTF16(CByteReader& reader, u64 bytes) {
  // Takes the whole field from the reader at once, so the next read starts behind it even when a
  // zero unit ends the text early. An odd last byte is skipped with it.
  CByteReader text = reader.subReader(bytes);
  std::vector<unsigned short> units;
  while (text.left() >= 2) {
    const u16 unit = text.readLE16();
    if (!unit) break;
    units.push_back(unit);
  }
  CXString out;
  out.append(units.data(), u32(units.size()));
  return out;
}

// Whether `bytes` bytes of UTF-16 at the reader are `name` and its
// terminator; the position stays.
bool namedAs(const CByteReader& reader, u64 bytes, const char* name) {
  CByteReader text = reader;
  u64 length = 0;
  while (name[length]) ++length;
  // The length must count the terminator: "IsVBR" matches only in 12 bytes, two for each of its
  // five letters and two for the zero. Checking it first also spares the comparison for other
  // names.
  if (bytes != 2 * (length + 1)) return false;
  for (u64 i = 0; i <= length; ++i) {
    if (text.readLE16() != u16(u8(name[i]))) return false;
  }
  return text.ok();
}

// An extended content descriptor that the reader keeps. The type decides which array `slot` counts
// in: m_strings for kTypeString, m_numbers otherwise. A descriptor of this name but another type
// makes the header invalid.
struct tKnownDescriptor {
  const char* name;
  u16 type;
  int slot;  // a string or a number slot of the reader
};

const tKnownDescriptor g_wszKnownDescriptors[] = {
    {"Application", kTypeString, CWMVReader::kApplication},  {"WMFSDKVersion", kTypeString, CWMVReader::kSDKVersion},
    {"WMFSDKNeeded", kTypeString, CWMVReader::kSDKNeeded},   {"AspectRatioX", kTypeDWord, CWMVReader::kAspectRatioX},
    {"AspectRatioY", kTypeDWord, CWMVReader::kAspectRatioY},
};

}  // namespace

// Both initialize() methods start here, and a header that fails halfway comes back here, so values
// of an earlier or half-read file never show. The stream tables must be cleared too, since
// applyStreamTables() takes any nonzero entry as given by the header.
void CWMVReader::reset() {
  m_valid = false;
  m_dataEnd = m_streamSize = 0;
  m_width = m_height = 0;
  m_horizontalResolution = m_verticalResolution = 72.0;
  m_frameRate = 0;
  m_numberOfFrames = 0;
  m_audioStream = m_videoStream = 0;
  m_playDuration = 0;
  m_maximumBitRate = m_videoBitRate = m_audioBitRate = 0;
  for (CXString& text : m_content) text = CXString();
  for (CXString& text : m_strings) text = CXString();
  for (u32& number : m_numbers) number = 0;
  m_videoCodec = m_audioCodec = tCodec();
  m_videoIsVBR = m_audioIsVBR = false;
  m_videoFrames = m_audioFrames = 0;
  m_channels = m_bitsPerSample = 0;
  m_samplesPerSecond = m_averageBytesPerSecond = 0;
  for (u32 i = 0; i < kStreams; ++i) {
    m_streamBitRate[i] = 0;
    m_streamFrameRate[i] = 0;
    m_streamIsVBR[i] = false;
    m_streamFrames[i] = 0;
  }
}

// Compares only the GUID and needs more than 16 bytes in the stream. It leaves the stream position
// moved, which is why initialize() sets the position itself.
int CWMVReader::isWMV(IAssetAccess* access) {
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  u8 bytes[16];
  if (!access || access->getDataStream(0, &stream) != 0 || !stream || stream->getSize(&size) != 0 || size <= 16 ||
      stream->setPos(0) != 0 || stream->read(bytes, 16) != 0) {
    return 0;
  }
  CByteReader reader(bytes, 16);
  return readGUID(reader) == g_ASF_Header_Object_GUID;
}

int CWMVReader::initialize(IAssetAccess* access) {
  reset();
  CInterfacePtr<IDataStream> stream;
  if (!access || access->getDataStream(0, &stream) != 0 || !stream || !initialize(stream)) return 0;
  // Remembered only once the header has been read, as getPreview() opens the movie through it. A
  // reader initialized from a bare stream does not get it set here.
  m_access = access;
  return 1;
}

int CWMVReader::initialize(IDataStream* stream) {
  reset();
  u64 size = 0;
  u8 fixed[kHeaderObjectFixedSize];
  // The size must be above 30 before anything is subtracted from it below.
  if (!stream || stream->getSize(&size) != 0 || size <= kHeaderObjectFixedSize || stream->setPos(0) != 0 ||
      stream->read(fixed, kHeaderObjectFixedSize) != 0) {
    return 0;
  }
  CByteReader start(fixed, kHeaderObjectFixedSize);
  const _GUID guid = readGUID(start);
  const u64 objectSize = start.readLE64();
  // More than 24 bytes must follow the header, enough for the head of the data object. For a file
  // of 10,000 bytes the header may have at most 9,975. This also bounds the buffer allocated next
  // by the size of the file, whatever the header claims.
  if (guid != g_ASF_Header_Object_GUID || objectSize >= size - kObjectHeaderSize ||
      objectSize < kHeaderObjectFixedSize) {
    return 0;
  }
  std::vector<u8> header(objectSize);
  // The header is read again from the start, so positions in the buffer equal positions in the
  // file.
  if (stream->setPos(0) != 0 || stream->read(header.data(), objectSize) != 0) return 0;
  CByteReader reader(header.data(), objectSize);
  if (!readHeader(reader)) {
    reset();
    return 0;
  }
  // Set only after the whole header was accepted; the getters and getPreview() answer 0 until
  // then.
  m_valid = true;
  m_streamSize = size;
  m_dataEnd = readDataEnd(stream, objectSize);
  return 1;
}

// The data object is expected directly behind the header. A result of 0 means that its end is
// unknown, and does not make the header invalid.
u64 CWMVReader::readDataEnd(IDataStream* stream, u64 headerSize) {
  u8 bytes[kObjectHeaderSize];
  if (stream->setPos(headerSize) != 0 || stream->read(bytes, kObjectHeaderSize) != 0) return 0;
  CByteReader reader(bytes, kObjectHeaderSize);
  const _GUID guid = readGUID(reader);
  const u64 size = reader.readLE64();
  // The second test keeps the sum below from wrapping round to a small end.
  if (guid != g_ASF_Data_Object_GUID || size > ~u64(0) - headerSize) return 0;
  return headerSize + size;
}

int CWMVReader::readHeader(CByteReader& header) {
  header.skip(kObjectHeaderSize);
  const u32 count = header.readLE32();
  header.skip(1);
  // The two reserved bytes follow the object count. Only the second is checked, and it must be 2.
  if (header.readU8() != 2 || header.failed()) return 0;
  for (u32 i = 0; i < count; ++i) {
    // One bad object fails the whole header, and initialize() then drops what the earlier ones had
    // stored.
    if (!readObject(header)) return 0;
  }
  // Must come after the last object: the objects may stand in any order, so a rate can be read
  // before the stream it belongs to is known.
  applyStreamTables();
  return 1;
}

// Takes one object and leaves `objects` at the next. An object of an unknown kind is passed over,
// because its bytes have already been split off into `data`.
int CWMVReader::readObject(CByteReader& objects) {
  const _GUID guid = readGUID(objects);
  const u64 size = objects.readLE64();
  if (objects.failed() || size < kObjectHeaderSize) return 0;
  CByteReader data = objects.subReader(size - kObjectHeaderSize);
  if (data.failed()) return 0;
  if (guid == g_ASF_File_Properties_Object_GUID) {
    readFileProperties(data);
  } else if (guid == g_ASF_Stream_Properties_Object_GUID) {
    readStreamProperties(data);
  } else if (guid == g_ASF_Stream_Bitrate_Properties_Object_GUID) {
    readStreamBitrates(data);
  } else if (guid == g_ASF_Codec_List_Object_GUID) {
    readCodecList(data);
  } else if (guid == g_ASF_Content_Description_Object_GUID) {
    if (!readContentDescription(data)) return 0;
  } else if (guid == g_ASF_Extended_Content_Description_Object_GUID) {
    if (!readExtendedContentDescription(data)) return 0;
  } else if (guid == g_ASF_Header_Extension_Object_GUID) {
    if (!readHeaderExtension(data)) return 0;
  } else if (guid == g_ASF_Extended_Stream_Properties_Object_GUID) {
    readExtendedStreamProperties(data);
  } else if (guid == g_ASF_Metadata_Object_GUID) {
    if (!readMetadata(data)) return 0;
  }
  // The void readers called above have no result of their own; one that runs past the end of its
  // object shows here and fails the header.
  return data.ok();
}

void CWMVReader::readFileProperties(CByteReader& data) {
  data.skip(40);  // file ID, file size, creation date, data packets
  const u64 playDuration = data.readLE64();
  data.skip(8);  // send duration
  // The play duration counts the preroll (milliseconds) before the first
  // sample is shown.
  const u64 preroll = data.readLE64() * 10000;
  // Duration counts units of 100 ns, so a preroll of 3,000 ms is 30,000,000 of them: 130,000,000
  // becomes 100,000,000, or 10 seconds. A duration no longer than the preroll is kept whole, since
  // the unsigned difference would wrap.
  m_playDuration = playDuration > preroll ? playDuration - preroll : playDuration;
  data.skip(12);  // flags, minimum and maximum data packet size
  m_maximumBitRate = data.readLE32();
}

// Keeps one audio and one video stream: when the header names several of a kind, the last one read
// replaces those before it. Streams of other kinds are ignored.
void CWMVReader::readStreamProperties(CByteReader& data) {
  const _GUID type = readGUID(data);
  if (type != g_ASF_Audio_Media_GUID && type != g_ASF_Video_Media_GUID) return;
  data.skip(16);  // error correction type
  data.skip(16);  // time offset, the two data lengths
  // The stream number is the low 7 bits of the flags. 0 is no valid number, and m_audioStream and
  // m_videoStream use it for "none".
  const u16 stream = data.readLE16() & 0x7F;
  if (data.failed() || stream == 0) return;
  if (type == g_ASF_Audio_Media_GUID) {
    m_audioStream = stream;
    data.skip(6);  // reserved, format tag
    m_channels = data.readLE16();
    m_samplesPerSecond = data.readLE32();
    m_averageBytesPerSecond = data.readLE32();
    data.skip(2);  // block alignment
    m_bitsPerSample = data.readLE16();
  } else {
    m_videoStream = stream;
    data.skip(4);  // reserved
    m_width = data.readLE32();
    m_height = data.readLE32();
  }
}

void CWMVReader::readStreamBitrates(CByteReader& data) {
  const u16 count = data.readLE16();
  for (u16 i = 0; i < count && data.ok(); ++i) {
    const u16 stream = data.readLE16() & 0x7F;
    const u32 rate = data.readLE32();
    if (data.failed()) return;
    // While the streams are not yet known the rate is kept under its stream number for
    // applyStreamTables(). Afterwards it fills only a rate that is still 0, so one from the
    // extended stream properties is not overwritten.
    if (!streamsKnown()) {
      m_streamBitRate[stream] = rate;
    } else if (stream == m_videoStream && !m_videoBitRate) {
      m_videoBitRate = rate;
    } else if (stream == m_audioStream && !m_audioBitRate) {
      m_audioBitRate = rate;
    }
  }
}

void CWMVReader::readCodecList(CByteReader& data) {
  data.skip(16);  // reserved
  const u32 count = data.readLE32();
  for (u32 i = 0; i < count && data.ok(); ++i) {
    const u16 type = data.readLE16();
    tCodec codec;
    // The length counts UTF-16 units, hence the doubling. It is read as the argument, before
    // readUTF16() takes its bytes from the same reader.
    codec.name = readUTF16(data, 2 * u64(data.readLE16()));
    codec.description = readUTF16(data, 2 * u64(data.readLE16()));
    CByteReader information = data.subReader(data.readLE16());
    while (information.left() && *information.current()) codec.information += char(information.readU8());
    // Checked before the codec is stored, so an entry cut short never replaces a whole one.
    if (data.failed()) return;
    // Type 1 is video and type 2 audio. Of several entries of one type the last is kept.
    if (type == 1) m_videoCodec = codec;
    if (type == 2) m_audioCodec = codec;
  }
}

int CWMVReader::readContentDescription(CByteReader& data) {
  u16 lengths[kContentStrings];
  // All the lengths stand together ahead of the strings, so they are gathered first. They count
  // bytes, and an odd one cannot be UTF-16.
  for (u16& length : lengths) {
    length = data.readLE16();
    if (length % 2) return 0;
  }
  for (int i = 0; i < kContentStrings; ++i) m_content[i] = readUTF16(data, lengths[i]);
  return data.ok();
}

int CWMVReader::readExtendedContentDescription(CByteReader& data) {
  const u16 count = data.readLE16();
  for (u16 i = 0; i < count; ++i) {
    const u16 nameLength = data.readLE16();
    if (data.failed() || nameLength == 0 || nameLength % 2) return 0;
    const tKnownDescriptor* known = nullptr;
    for (const tKnownDescriptor& descriptor : g_wszKnownDescriptors) {
      // Must look at the name before the skip below; namedAs() works on a copy and leaves `data`
      // at the name.
      if (namedAs(data, nameLength, descriptor.name)) known = &descriptor;
    }
    data.skip(nameLength);
    const u16 type = data.readLE16();
    const u16 valueLength = data.readLE16();
    if (data.failed() || valueLength == 0 || valueLength % 2) return 0;
    CByteReader value = data.subReader(valueLength);
    if (data.failed()) return 0;
    // The value has been split off already, so an unknown descriptor needs no further work and its
    // type does not matter.
    if (!known) continue;
    if (type != known->type) return 0;
    if (type == kTypeString) {
      m_strings[known->slot] = readUTF16(value, valueLength);
    } else {
      m_numbers[known->slot] = value.readLE32();
    }
    // Catches a number whose value has fewer than four bytes.
    if (value.failed()) return 0;
  }
  return 1;
}

int CWMVReader::readHeaderExtension(CByteReader& data) {
  data.skip(18);  // reserved GUID and word
  // The size is read first, as the argument, and the nested objects are then kept within it.
  CByteReader objects = data.subReader(data.readLE32());
  if (data.failed()) return 0;
  while (!objects.atEnd()) {
    const _GUID guid = readGUID(objects);
    const u64 size = objects.readLE64();
    // Every nested object must fit in what is left of the extension. As each takes at least 24
    // bytes, the loop is sure to end.
    if (objects.failed() || size < kObjectHeaderSize || size - kObjectHeaderSize > objects.left()) return 0;
    CByteReader object = objects.subReader(size - kObjectHeaderSize);
    // Only these two kinds are used here; the others are passed over by their size.
    if (guid == g_ASF_Metadata_Object_GUID) {
      if (!readMetadata(object)) return 0;
    } else if (guid == g_ASF_Extended_Stream_Properties_Object_GUID) {
      readExtendedStreamProperties(object);
    }
    if (object.failed()) return 0;
  }
  return 1;
}

// May run before or after the stream properties. If its stream is known by then, the values go
// straight to the members, else into the tables for applyStreamTables().
void CWMVReader::readExtendedStreamProperties(CByteReader& data) {
  data.skip(16);  // start and end time
  const u32 bitRate = data.readLE32();
  data.skip(28);  // buffer sizes, alternate rates, maximum object size, flags
  const u16 stream = data.readLE16();
  data.skip(2);  // language index
  const u64 timePerFrame = data.readLE64();
  if (data.failed()) return;
  data.skip(data.left());  // stream names, payload extensions, properties
  // 400,000 units of 100 ns per frame make 25 frames a second. A time of 0 means that no rate is
  // given, and leaves an earlier one in place.
  const double frameRate = timePerFrame ? kUnitsPerSecond / double(timePerFrame) : 0;
  if (stream && stream == m_videoStream) {
    // Only a stand-by for a header without a play duration; it stays 0 if no frame count has been
    // read by now.
    if (!m_playDuration) m_playDuration = m_numberOfFrames * timePerFrame;
    m_videoBitRate = bitRate;
    if (timePerFrame) m_frameRate = frameRate;
  } else if (stream && stream == m_audioStream) {
    m_audioBitRate = bitRate;
  } else if (stream < kStreams && !streamsKnown()) {
    m_streamBitRate[stream] = bitRate;
    if (timePerFrame) m_streamFrameRate[stream] = frameRate;
  }
}

int CWMVReader::readMetadata(CByteReader& data) {
  const u16 count = data.readLE16();
  for (u16 i = 0; i < count; ++i) {
    data.skip(2);  // reserved
    const u16 stream = data.readLE16();
    const u16 nameLength = data.readLE16();
    const u16 type = data.readLE16();
    const u32 dataLength = data.readLE32();
    // Refuses a value longer than 65,535 bytes as damage.
    if (data.failed() || nameLength % 2 || dataLength > 0xFFFF) return 0;
    // A record counts only when both name and type fit; otherwise it is passed over, not refused.
    // As in the extended content description, the name is compared before it is skipped.
    const bool isVBR = type == kTypeBool16 && namedAs(data, nameLength, "IsVBR");
    const bool frames = type == kTypeQWord && namedAs(data, nameLength, "NumberOfFrames");
    data.skip(nameLength);
    CByteReader value = data.subReader(dataLength);
    if (data.failed()) return 0;
    // Also keeps the index into the stream tables below within bounds.
    if ((!isVBR && !frames) || stream >= kStreams) continue;
    const u64 number = isVBR ? value.readLE16() : value.readLE64();
    if (value.failed()) return 0;
    if (stream && stream == m_videoStream) {
      if (isVBR) m_videoIsVBR = number != 0;
      if (frames) m_videoFrames = number;
    } else if (stream && stream == m_audioStream) {
      if (isVBR) m_audioIsVBR = number != 0;
      if (frames) m_audioFrames = number;
    } else if (isVBR) {
      m_streamIsVBR[stream] = number != 0;
    } else {
      m_streamFrames[stream] = number;
    }
  }
  // Frame counts of sound do not take part: the frame rate is worked out from the video's count
  // alone.
  if (m_videoFrames) m_numberOfFrames = m_videoFrames;
  return 1;
}

// Settles what the order of the objects left open, now that the stream numbers are final. Bit
// rates and the frame count are taken from the tables only where still 0, whereas a frame rate in
// the table replaces the present one.
void CWMVReader::applyStreamTables() {
  if (m_videoStream >= 1 && m_videoStream < kStreams) {
    if (m_streamFrameRate[m_videoStream] > 0) m_frameRate = m_streamFrameRate[m_videoStream];
    if (!m_videoBitRate) m_videoBitRate = m_streamBitRate[m_videoStream];
    if (!m_numberOfFrames) {
      m_numberOfFrames = m_streamFrames[m_videoStream];
      if (m_numberOfFrames) {
        m_videoIsVBR = m_streamIsVBR[m_videoStream];
        if (m_audioStream < kStreams) m_audioIsVBR = m_streamIsVBR[m_audioStream];
      }
    }
  }
  if (m_audioStream >= 1 && m_audioStream < kStreams && !m_audioBitRate) {
    m_audioBitRate = m_streamBitRate[m_audioStream];
  }
  // Comes last, so the average wins over the nominal rate: 300 frames in 100,000,000 units, or 10
  // seconds, give 30 a second. Both must be nonzero, or the division would be by 0 or the result a
  // false 0.
  if (m_playDuration && m_numberOfFrames) m_frameRate = double(m_numberOfFrames) / (m_playDuration / kUnitsPerSecond);
}

// Like the other getters, returns 0 without touching the outputs when no header was read, so a
// caller that ignores the result must set them beforehand. A file of sound alone gives 1 with a
// size of 0 by 0.
int CWMVReader::getImageSizes(u32* width, u32* height, double* horizontalResolution, double* verticalResolution) const {
  if (!m_valid) return 0;
  *width = m_width;
  *height = m_height;
  *horizontalResolution = m_horizontalResolution;
  *verticalResolution = m_verticalResolution;
  return 1;
}

int CWMVReader::getWMVInfo(u64* playDuration, double* frameRate) const {
  if (!m_valid) return 0;
  *playDuration = m_playDuration;
  *frameRate = m_frameRate;
  return 1;
}

int CWMVReader::getWMVDataRates(u32* maximum, u32* video, u32* audio, u32* channels, u32* samplesPerSecond) const {
  if (!m_valid) return 0;
  *maximum = m_maximumBitRate;
  *video = m_videoBitRate;
  *audio = m_audioBitRate;
  *channels = m_channels;
  *samplesPerSecond = m_samplesPerSecond;
  return 1;
}

// Hands out pointers to the reader's own arrays and codecs, not copies. They are indexed by the
// slot constants of CWMVReader, and a later initialize() changes what they point to.
int CWMVReader::getDescriptors(const CXString** content, const CXString** strings, const u32** numbers,
                               const tCodec** videoCodec, const tCodec** audioCodec, bool* videoIsVBR,
                               bool* audioIsVBR) const {
  if (!m_valid) return 0;
  *content = m_content;
  *strings = m_strings;
  *numbers = m_numbers;
  *videoCodec = &m_videoCodec;
  *audioCodec = &m_audioCodec;
  *videoIsVBR = m_videoIsVBR;
  *audioIsVBR = m_audioIsVBR;
  return 1;
}

int CWMVReader::getPreview(IPixmap** pixmap, u32 seconds, IUnknown* host) const {
  // A valid header is not enough: the movie is opened from the asset, so the reader must have been
  // initialized with one.
  if (!m_valid || !m_access) return 0;
  CInterfacePtr<IAssetStoreMgr> manager;
  if (host) host->QueryInterface(IID_IAssetStoreMgr, reinterpret_cast<void**>(&manager));
  // A failed begin returns at once, without the matching end.
  if (!CQuickTimeUtils::beginQuickTime()) return 0;
  CInterfacePtr<IQuickTimeMovie> movie;
  // The result is held in a variable so that endQuickTime() is reached whether or not a frame
  // came. The frame is only asked for if the movie could be opened.
  const int got =
      CQuickTimeMovie::newObject(m_access, manager, &movie) && CQuickTimeUtils::getPixmap(movie, seconds, pixmap);
  CQuickTimeUtils::endQuickTime();
  return got;
}
