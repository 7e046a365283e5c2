// The container half of the FLV reader (FLVReader.h): the format test, the
// tag walks and the metadata. Tag headers and the script tag are read
// whole from the stream and decoded through the bounded reader.

#include "FLVReader.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "CByteReader.h"
#include "DataReading.h"

// The position of a name here is also its index in the values array: readEntries stores a match at
// values[number], and the tag readers overwrite the same slots through kWidth, kHeight and the
// codec indices. Reordering this table means reordering its lengths and the enum below too.
const char* const g_pucFLVNamesDouble[8] = {"duration",      "width",     "height",       "videodatarate",
                                            "audiodatarate", "framerate", "audiocodecid", "videocodecid"};
const u16 g_pusFLVNamesDoubleLength[8] = {8, 5, 6, 13, 13, 9, 12, 12};
const char* const g_pucFLVNamesString[2] = {"encoder", "metadatacreator"};
const u16 g_pusFLVNamesStringLength[2] = {7, 15};

namespace {

constexpr u32 kFileHeader = 9;
constexpr u32 kTagHeader = 11;
constexpr u32 kTagTrailer = 4;
constexpr u8 kVideoFlag = 0x01;
constexpr u8 kAudioFlag = 0x04;

enum : u32 { kDuration, kWidth, kHeight, kVideoRate, kAudioRate, kFrameRate, kAudioCodec, kVideoCodec };

// Where a file that starts with its metadata tag has the script name, and
// the low byte of the array's entry count.
constexpr u64 kScriptName = 27;
// With a 9-byte file header and the 4-byte size after it, the first tag starts at 13 and its data
// at 24. One type byte and a 2-byte length put the name at 27; its 10 characters end at 37, where
// the array's type byte stands, and the 4-byte count fills 38 to 41.
constexpr u64 kEntryCount = 41;
constexpr char kOnMetaData[] = "onMetaData";

enum : u8 { kNumber = 0, kBoolean = 1, kString = 2, kDate = 11 };
// A script date is an 8-byte number followed by a 2-byte time zone.
constexpr u32 kDateSize = 10;

// Positions are absolute, so a caller need not know where an earlier read left the stream. After a
// successful call the stream stands behind the bytes read.
bool readAt(IDataStream* stream, u64 position, u8* bytes, u32 count) {
  return stream->setPos(position) == kcomSuccess && CDataReading::moveAndRead8(stream, 0, bytes, count);
}

// The asset's data stream when no stream is given.
IDataStream* streamOf(IAssetAccess* access, IDataStream* stream, CInterfacePtr<IDataStream>& own) {
  // The result is a borrowed pointer. When the stream comes from the asset, `own` holds the
  // reference, so it has to live as long as the caller uses the result.
  if (stream) return stream;
  if (!access || access->getDataStream(0, &own) != kcomSuccess) return nullptr;
  return own;
}

// The index of `name` in a table of names still wanted, or `count`.
u32 wantedIndex(const u8* name, u16 length, const char* const* names, const u16* lengths, u32 count,
                const bool* taken) {
  // Names in the file carry a length and no terminator, so the lengths are compared before memcmp
  // touches the bytes. A name already taken no longer matches: a repeated property is passed over
  // by its type and the first value stands.
  for (u32 i = 0; i < count; ++i) {
    if (!taken[i] && lengths[i] == length && std::memcmp(name, names[i], length) == 0) return i;
  }
  return count;
}

// The metadata array's entries: 1 at its end or an entry of a type that
// cannot be passed over, 0 for a failed read or a wanted property of the
// wrong type.
int readEntries(CByteReader entries, u32 count, double* values, CMetadataStrings* strings) {
  bool takenDouble[CFLVReader::kValues] = {}, takenString[CFLVReader::kRows] = {};
  for (u32 entry = 0; entry < count; ++entry) {
    const u16 length = entries.readBE16();
    // A zero length means the end of the array only if it was really read; after a failed read the
    // failed() test below decides instead.
    if (entries.ok() && length == 0) return 1;
    const u8* const name = entries.readBytes(length);
    const u8 type = entries.readU8();
    if (entries.failed()) return 0;
    const u32 number = wantedIndex(name, length, g_pucFLVNamesDouble, g_pusFLVNamesDoubleLength,
                                   CFLVReader::kValues, takenDouble);
    const u32 text = wantedIndex(name, length, g_pucFLVNamesString, g_pusFLVNamesStringLength, CFLVReader::kRows,
                                 takenString);
    if (number != CFLVReader::kValues) {
      takenDouble[number] = true;
      // Numbers are stored as big-endian IEEE doubles, so the 64 bits are put in order first and
      // then reinterpreted, not converted.
      const double value = std::bit_cast<double>(entries.readBE64());
      if (type != kNumber || entries.failed()) return 0;
      if (values) values[number] = value;
    } else if (text != CFLVReader::kRows) {
      takenString[text] = true;
      if (type != kString) return 0;
      const u16 size = entries.readBE16();
      const u8* const characters = entries.readBytes(size);
      if (entries.failed()) return 0;
      void* row = nullptr;
      // The characters have been consumed by now, so an empty text, or one the caller has no row
      // for, leaves the reader at the next entry. An empty text gets no row allocated.
      if (size != 0 && strings && text < strings->getCount()) {
        if (!strings->allocIndStringPtr(text, size, &row)) return 0;
        std::memcpy(row, characters, size);
      }
    } else if (type == kNumber || type == kBoolean || type == kDate) {
      entries.skip(type == kNumber ? 8 : type == kBoolean ? 1 : kDateSize);
    } else if (type == kString) {
      // The string's own 16-bit length is consumed first, then that many characters; a failure in
      // either shows in the test at the end of the loop.
      entries.skip(entries.readBE16());
    } else {
      // Without a known size the next entry cannot be located. The values gathered so far stand
      // and the walk counts as a success.
      return 1;
    }
    if (entries.failed()) return 0;
  }
  return 1;
}

// The "onMetaData" tag when the file starts with it.
int readScriptMetadata(IDataStream* stream, u64 fileSize, double* values, CMetadataStrings* strings) {
  u8 name[sizeof kOnMetaData - 1];
  u8 count = 0;
  // A file too short to hold the name has no metadata tag, only tags.
  if (fileSize < kScriptName + sizeof name) return 1;
  if (!readAt(stream, kScriptName, name, sizeof name)) return 0;
  // A first tag of another kind is no error: getMetadata goes on to the video and audio tags.
  if (std::memcmp(name, kOnMetaData, sizeof name) != 0) return 1;
  tFLVTag tag{};
  if (!readAt(stream, kEntryCount, &count, 1) || !CFLVReader::readTag(stream, kFileHeader + kTagTrailer, fileSize, &tag)) {
    return 0;
  }
  const u64 entriesStart = kEntryCount + 1;
  const u64 end = tag.dataStart + tag.dataSize;
  // The first comparison keeps the unsigned subtraction from wrapping when the tag ends before the
  // entries start; the second bounds the allocation made from a size found in the file.
  if (end <= entriesStart || end - entriesStart > CFLVReader::kMaxScriptData) return 0;
  std::vector<u8> bytes(end - entriesStart);
  if (!readAt(stream, entriesStart, bytes.data(), u32(bytes.size()))) return 0;
  return readEntries(CByteReader(bytes.data(), bytes.size()), count, values, strings);
}

// Width and height from the bits of a Sorenson picture header.
int sorensonSize(u64 bits, double* values) {
  static const u16 kSizes[5][2] = {{352, 288}, {176, 144}, {128, 96}, {320, 240}, {160, 120}};
  // The size code starts 30 bits into the picture header. The caller has skipped 24 of them,
  // leaving 6 above the 3-bit code, hence the shift of 64 - 6 - 3 = 55. Code 0 is followed by two
  // 8-bit sizes, code 1 by two 16-bit ones, and codes 2 to 6 select a row: code 3 gives 176 x 144.
  const u32 code = u32(bits >> 55) & 7;
  u32 width = 0, height = 0;
  if (code == 0) {
    width = u32(bits >> 47) & 0xFF;
    height = u32(bits >> 39) & 0xFF;
  } else if (code == 1) {
    width = u32(bits >> 39) & 0xFFFF;
    height = u32(bits >> 23) & 0xFFFF;
  } else if (code <= 6) {
    width = kSizes[code - 2][0];
    height = kSizes[code - 2][1];
  } else {
    return 0;
  }
  values[kWidth] = width;
  values[kHeight] = height;
  return 1;
}

// The first video tag's codec and picture size.
int readVideoTag(IDataStream* stream, const tFLVTag& tag, double* values) {
  u8 bytes[12];
  // Twelve bytes cover the longest case, Sorenson's 4 skipped bytes and 8 read. A shorter tag is
  // read as far as it goes, which is enough for a codec whose size is not decoded here.
  const u32 wanted = std::min<u32>(tag.dataSize, sizeof bytes);
  if (wanted == 0 || !readAt(stream, tag.dataStart, bytes, wanted)) return 0;
  const u32 codec = bytes[0] & 0x0F;
  values[kVideoCodec] = codec;
  const bool sorenson = codec == CFLVReader::kCodecSorenson;
  // For other codecs the width and height stay as they were, such as those from the script tag.
  if (!sorenson && codec != CFLVReader::kCodecScreenVideo && codec != CFLVReader::kCodecScreenVideo2) return 1;
  // Sorenson: the 64 bits behind the codec byte's first three followers;
  // Screen Video: those right behind the codec byte.
  CByteReader header(bytes, wanted);
  header.skip(sorenson ? 4 : 1);
  const u64 bits = header.readBE64();
  if (header.failed()) return 0;
  if (sorenson) return sorensonSize(bits, values);
  // Each 12-bit size sits below a 4-bit block code. Bytes 11 40 10 F0 give a width of 0x140 = 320
  // and a height of 0x0F0 = 240.
  values[kWidth] = u32(bits >> 48) & 0xFFF;
  values[kHeight] = u32(bits >> 32) & 0xFFF;
  return 1;
}

// The tag walk of getMetadata: the first video tag and, when the audio
// flag is set, the first audio tag.
int readFirstTags(IDataStream* stream, u64 fileSize, double* values) {
  u8 flags = 0;
  u64 position = 0;
  if (!CFLVReader::checkHeader(stream, fileSize, &flags, &position)) return 0;
  // Without the audio flag the audio part counts as done, so the walk can stop at the first video
  // tag. With the flag set, a file that has no audio tag runs to its end and fails in readTag.
  bool videoRead = false, audioRead = (flags & kAudioFlag) == 0;
  while (!videoRead || !audioRead) {
    tFLVTag tag{};
    if (!CFLVReader::readTag(stream, position, fileSize, &tag)) return 0;
    if (tag.type == CFLVReader::kTagVideo && !videoRead) {
      if (!readVideoTag(stream, tag, values)) return 0;
      videoRead = true;
    } else if (tag.type == CFLVReader::kTagAudio && !audioRead) {
      u8 format = 0;
      if (tag.dataSize == 0 || !readAt(stream, tag.dataStart, &format, 1)) return 0;
      values[kAudioCodec] = format >> 4;
      audioRead = true;
    }
    position = tag.next;
  }
  return 1;
}

}  // namespace

CFLVReader::CFLVReader(IDataStream* stream) : m_stream(stream) {
  // A size of 0 makes checkHeader refuse the file, so a preview from such a reader ends in the
  // empty picture.
  if (stream && stream->getSize(&m_size) != kcomSuccess) m_size = 0;
}

int CFLVReader::isFLV(IDataStream* stream) {
  u64 size = 0;
  u8 signature[3];
  return stream && stream->getSize(&size) == kcomSuccess && size > 3 && readAt(stream, 0, signature, 3) &&
         std::memcmp(signature, "FLV", 3) == 0;
}

int CFLVReader::isFLV(IAssetAccess* access, int* isScreenVideo) {
  CInterfacePtr<IDataStream> stream;
  if (!access || access->getDataStream(0, &stream) != kcomSuccess || !isFLV(stream)) return 0;
  // Without `isScreenVideo` the signature alone decides. With it, a file that begins "FLV" but has
  // no readable video tag also answers 0.
  if (!isScreenVideo) return 1;
  u32 codec = 0;
  u64 position = 0;
  const int found = getVideoCodec(stream, &codec, &position);
  *isScreenVideo = found && codec == kCodecScreenVideo;
  return found;
}

int CFLVReader::checkHeader(IDataStream* stream, u64 fileSize, u8* flags, u64* firstTag) {
  u8 bytes[kFileHeader];
  if (!stream || !readAt(stream, 0, bytes, sizeof bytes) || std::memcmp(bytes, "FLV", 3) != 0) return 0;
  // The reader starts at the flags byte; the version byte before it is not examined.
  CByteReader header(bytes + 4, sizeof bytes - 4);
  const u8 flagBits = header.readU8();
  const u32 headerSize = header.readBE32();
  if ((flagBits & kVideoFlag) == 0 || headerSize < kFileHeader || headerSize >= fileSize) return 0;
  if (flags) *flags = flagBits;
  *firstTag = u64(headerSize) + kTagTrailer;
  return 1;
}

int CFLVReader::readTag(IDataStream* stream, u64 position, u64 fileSize, tFLVTag* tag) {
  u8 bytes[kTagHeader];
  // The position is tested before the subtraction, which would wrap for a position past the end.
  if (position >= fileSize || fileSize - position < kTagHeader || !readAt(stream, position, bytes, sizeof bytes)) {
    return 0;
  }
  CByteReader header(bytes, sizeof bytes);
  tag->type = header.readU8();
  tag->dataSize = header.readBE24();
  // The low 24 bits come first in the file, so they are read in a statement of their own; inside
  // one expression the order of the two reads would be unspecified. Bytes 00 03 E8 and then 01
  // give 0x010003E8 milliseconds.
  const u32 low = header.readBE24();
  tag->timestamp = u32(header.readU8()) << 24 | low;
  tag->start = position;
  tag->dataStart = position + kTagHeader;
  // Even a tag without data advances by 15 bytes, so the walks that follow `next` come to an end.
  // It may lie past the file after the last tag; the next readTag then refuses it.
  tag->next = tag->dataStart + tag->dataSize + kTagTrailer;
  // The fields are filled in before this test, so they are set even when the answer is 0.
  return tag->dataSize <= fileSize - tag->dataStart;
}

int CFLVReader::getVideoCodec(IDataStream* stream, u32* codec, u64* position) {
  u64 size = 0, at = 0;
  if (!stream || stream->getSize(&size) != kcomSuccess || !checkHeader(stream, size, nullptr, &at)) return 0;
  for (;;) {
    tFLVTag tag{};
    if (!readTag(stream, at, size, &tag)) return 0;
    u8 first = 0;
    if (tag.type == kTagVideo) {
      if (tag.dataSize == 0 || !readAt(stream, tag.dataStart, &first, 1)) return 0;
      if (codec) *codec = first & 0x0F;
      if (position) *position = tag.dataStart;
      // Reading the codec byte moved the stream one byte on, so it is set back to the start of the
      // data.
      return stream->setPos(tag.dataStart) == kcomSuccess;
    }
    at = tag.next;
  }
}

int CFLVReader::getMetadata(IAssetAccess* access, IDataStream* stream, double* values, u64* size,
                            CMetadataStrings* strings) {
  CInterfacePtr<IDataStream> own;
  stream = streamOf(access, stream, own);
  u64 fileSize = 0;
  if (!stream || !values || stream->getSize(&fileSize) != kcomSuccess) return 0;
  if (size) *size = fileSize;
  // The order matters: the tags' own picture size and codecs replace what the script tag claims. A
  // failure in the script tag leaves the other tags unread, and values found in neither place keep
  // what the caller put there.
  return readScriptMetadata(stream, fileSize, values, strings) && readFirstTags(stream, fileSize, values);
}

int CFLVReader::getFrameRate(IAssetAccess* access, double* rate) {
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  std::vector<u8> bytes(kFrameRateSearch);
  static const u8 kName[] = {'f', 'r', 'a', 'm', 'e', 'r', 'a', 't', 'e'};
  // The name, its type byte and the 8 bytes of its value inside the bytes
  // searched.
  constexpr u32 kValueTail = 1 + 8;
  int found = 0;
  u32 end = 0;
  if (!access || access->getDataStream(0, &stream) != kcomSuccess || stream->getSize(&size) != kcomSuccess ||
      size <= kFrameRateSearch || !readAt(stream, 0, bytes.data(), kFrameRateSearch) ||
      !CDataReading::findWord(kName, bytes.data(), sizeof kName, kFrameRateSearch - kValueTail, &found, &end) ||
      !found) {
    return 0;
  }
  // `end` is taken as the index just behind the name, so one more byte steps over the type to the
  // value.
  CByteReader value(bytes.data() + end + 1, 8);
  if (rate) *rate = std::bit_cast<double>(value.readBE64());
  return 1;
}

int CFLVReader::getFrameRateInStream(IAssetAccess* access, IDataStream* stream, double* rate) {
  if (rate) *rate = 0;
  CInterfacePtr<IDataStream> own;
  stream = streamOf(access, stream, own);
  u64 size = 0, at = 0;
  if (!stream || stream->getSize(&size) != kcomSuccess || !checkHeader(stream, size, nullptr, &at)) return 0;
  u32 times[2] = {};
  for (u32 found = 0; found < 2;) {
    tFLVTag tag{};
    if (!readTag(stream, at, size, &tag)) return 0;
    // Every video tag counts here, key frame or not.
    if (tag.type == kTagVideo) times[found++] = tag.timestamp;
    at = tag.next;
  }
  // Times of 0 and 40 give 25 frames a second. Equal or falling times leave the 0 written at the
  // start, which avoids a division by zero and an unsigned wrap, and the call still succeeds.
  if (rate && times[0] < times[1]) *rate = 1000.0 / (times[1] - times[0]);
  return 1;
}
