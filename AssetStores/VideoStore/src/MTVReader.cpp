// The MTV and NXV reader (MTVReader.h). The 512-byte header, and for NXV
// the WAV header after it, are read whole and decoded through the bounded
// reader; a preview reads one frame.

#include "MTVReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "CByteReader.h"
#include "CInterfacePtr.h"
#include "DataReading.h"
#include "VideoPixmap.h"
#include "uerErrors.h"

namespace {

constexpr int kOutOfMemory = 1000;
constexpr u32 kMTVSampleRate = 44100;
// The date text follows directly behind the two letters "TL" at 74.
constexpr u32 kMTVDateOffset = 76;
constexpr u32 kNXVProbeSize = 17;
// The WAV header of an NXV up to its bytes per second.
constexpr u32 kNXVWaveSize = 32;
constexpr u32 kNXVFramesPer32Blocks = 32;
// Counts for a year without a leap day; the date reader adds that day itself.
constexpr u32 kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// Compares without the terminator and without a bounds check, so the caller must know that
// `offset` plus the text lies within `bytes`.
bool hasText(const u8* bytes, u32 offset, const char* text) {
  return std::memcmp(bytes + offset, text, std::strlen(text)) == 0;
}

// An asset's stream, its size and its first `length` bytes.
struct tStart {
  // The stream is kept open for callers that read on behind the header. `bytes` starts as zeros,
  // so what a short probe does not fill cannot hold stray data.
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  u8 bytes[CMTVReader::kHeaderSize] = {};

  // `length` must not exceed kHeaderSize, the size of `bytes`. A file shorter than `length` fails.
  // On success the stream stands directly behind the bytes read, which the NXV decoding relies on.
  bool read(IDataStream* from, u32 length) {
    stream = from;
    return stream && stream->getSize(&size) == kcomSuccess && size >= length && stream->setPos(0) == kcomSuccess &&
           CDataReading::moveAndRead8(stream, 0, bytes, length);
  }
  bool read(IAssetAccess* access, u32 length) {
    CInterfacePtr<IDataStream> opened;
    return access && access->getDataStream(0, &opened) == kcomSuccess && read(opened, length);
  }
};

bool isMTVStart(const tStart& start) { return hasText(start.bytes, 0, g_MTV_File_Identifier); }

bool isNXVStart(const tStart& start) {
  return hasText(start.bytes, 0, g_NXV_File_Identifier) && hasText(start.bytes, 12, g_NXV_Supported_Version_Identifier);
}

// The records of audio blocks and one frame after the header.
u64 recordsOf(u64 fileSize, u64 blocks, u64 width, u64 height) {
  // Two bytes per pixel: a 96 x 64 frame takes 12288 bytes beside its audio blocks. The division
  // drops an incomplete record at the end, and a record size of 0 gives no records instead of a
  // division by zero.
  const u64 record = blocks * CMTVReader::kAudioBlockSize + width * height * 2;
  return fileSize > CMTVReader::kHeaderSize && record > 0 ? (fileSize - CMTVReader::kHeaderSize) / record : 0;
}

// Converting a double beyond the range of u32 is undefined, so large values stop at the maximum.
// The value must not be negative.
u32 clampedBits(double value) { return value >= 4294967295.0 ? 0xFFFFFFFFu : u32(value); }

// The file's bit rate over its duration and the video's share of it: what
// the audio does not take (none when the audio claims more).
void writeBitRates(u64 fileSize, double duration, u32 audioBitRate, u32* bitRate, u32* videoBitRate) {
  // Written as a negation so that NaN is refused as well as 0; both results then keep the caller's
  // values.
  if (!(duration > 0)) return;
  // For example, 1500000 bytes over 60 seconds are 200000 bits per second; with audio at 128000,
  // 72000 are left for the video.
  const u32 total = clampedBits(double(fileSize) * 8 / duration);
  if (bitRate) *bitRate = total;
  if (videoBitRate) *videoBitRate = total > audioBitRate ? total - audioBitRate : 0;
}

// A pixel of a first (high) and a second byte into red, green, blue.
void expandPixel(u16 pixel, bool sixGreenBits, u8* rgb) {
  // The color bits are moved to the top of each byte and the low bits stay 0, so full red is 248
  // and not 255.
  const u32 first = pixel >> 8, second = pixel & 0xFF;
  rgb[0] = u8(first & 0xF8);
  if (sixGreenBits) {
    // Three green bits come from the first byte and three from the second: 0xFFE0 gives (7 * 8 +
    // 7) * 4 = 252, with blue 0.
    rgb[1] = u8(((first & 7) * 8 + second / 32) * 4);
    rgb[2] = u8((second & 0x1F) * 8);
  } else {
    // With five green bits, two come from the second byte, and blue is the five bits above its
    // lowest bit, which is dropped: 0x07FF gives green (7 * 4 + 3) * 8 = 248 and blue 31 * 8 =
    // 248.
    rgb[1] = u8(((first & 7) * 4 + second / 64) * 8);
    rgb[2] = u8((second & 0x3F) / 2 * 8);
  }
}

// The MTV header's fields up to the blocks per frame, checked.
struct tMTVPicture {
  // The rate divides by the blocks per frame, so it may be asked for only after decodeMTVPicture
  // has accepted the header. 128 kilobits and 2 blocks give 16 frames per second; 64 kilobits and
  // 20 blocks give 0.
  u32 audioKilobits = 0, width = 0, height = 0;
  tMTVInfo info;
  // (A div 4) div blocks, in whole numbers; may be 0.
  u32 frameRate() const { return audioKilobits / 4 / info.blocksPerFrame; }
};

bool decodeMTVPicture(const tStart& start, tMTVPicture* picture) {
  if (!isMTVStart(start) || !hasText(start.bytes, 11, g_MTV_Actions_Identifier) ||
      !hasText(start.bytes, 43, g_MTV_MP3_Identifier)) {
    return false;
  }
  CByteReader reader(start.bytes, CMTVReader::kHeaderSize);
  reader.seek(46);
  const u32 audioKilobits = reader.readLE16();
  // The initializers of one declaration run from left to right, so the order of the names here is
  // the order of the fields in the file.
  const u8 red = reader.readU8(), green = reader.readU8(), blue = reader.readU8(), bitsPerPixel = reader.readU8();
  const u32 w = reader.readLE16(), h = reader.readLE16(), frameBytes = reader.readLE16();
  reader.seek(62);
  const u16 blocks = reader.readLE16();
  // The stored frame size must agree with the dimensions at two bytes per pixel, as 32768 does for
  // 128 x 128. Zero blocks are refused because the frame rate divides by them.
  if ((audioKilobits != 64 && audioKilobits != 128) || bitsPerPixel != 16 || frameBytes != w * h * 2 || blocks == 0) {
    return false;
  }
  *picture = {audioKilobits, w, h, tMTVInfo{red, green, blue, blocks, 0}};
  return true;
}

// The NXV header and the WAV header after it, checked.
struct tNXVPicture {
  // `blocks` must not be 0 when the rate is asked for; the decoder sees to that. Unlike the MTV
  // rate this one keeps its fraction: 3 blocks give 10.67.
  u32 width = 0, height = 0, blocks = 0;
  u16 channels = 0;
  u32 sampleRate = 0, audioBits = 0;
  double frameRate() const { return double(kNXVFramesPer32Blocks) / blocks; }
};

bool decodeNXVPicture(const tStart& start, tNXVPicture* picture) {
  u8 wave[kNXVWaveSize];
  // The WAV header is read from where the stream stands, so `start` must have been read with the
  // full kHeaderSize; after a short probe these would be other bytes.
  if (!isNXVStart(start) || !CDataReading::moveAndRead8(start.stream, 0, wave, sizeof wave)) return false;
  // Byte 23 is the index of the byte that holds the block count: with 24 there, the count is byte
  // 24. An index of at most 255 stays within the 512-byte header.
  const u32 w = start.bytes[20], h = start.bytes[21], blocks = start.bytes[start.bytes[23]];
  if (w == 0 || h == 0 || blocks == 0 || !hasText(wave, 0, "RIFF") || !hasText(wave, 8, "WAVE") ||
      !hasText(wave, 12, "fmt ")) {
    return false;
  }
  CByteReader reader(wave, sizeof wave);
  // Offset 22 of a WAV header begins the channels, the sample rate and the bytes per second, which
  // follow one another.
  reader.seek(22);
  picture->width = w;
  picture->height = h;
  picture->blocks = blocks;
  picture->channels = reader.readLE16();
  picture->sampleRate = reader.readLE32();
  // Multiplied as a double, so a large byte rate is clamped and does not wrap: 16000 bytes become
  // 128000 bits.
  picture->audioBits = clampedBits(double(reader.readLE32()) * 8);
  return true;
}

}  // namespace

// Five bytes are enough for this test, so a file too short to have a whole header can still be
// recognized.
int CMTVReader::isMTV(IDataStream* stream) {
  tStart start;
  return start.read(stream, 5) && isMTVStart(start);
}

int CMTVReader::isMTV(IAssetAccess* access) {
  tStart start;
  return start.read(access, 5) && isMTVStart(start);
}

int CMTVReader::isNXV(IDataStream* stream) {
  tStart start;
  return start.read(stream, kNXVProbeSize) && isNXVStart(start);
}

int CMTVReader::isNXV(IAssetAccess* access) {
  tStart start;
  return start.read(access, kNXVProbeSize) && isNXVStart(start);
}

int CMTVReader::getMTVMetadata(IAssetAccess* access, double* duration, u32* bitRate, double* frameRate,
                               u32* videoBitRate, u32* width, u32* height, u16* channels, u32* sampleRate,
                               u32* audioBitRate, u32* creationDate, tMTVInfo* info) {
  tStart start;
  tMTVPicture picture;
  if (!start.read(access, kHeaderSize) || !decodeMTVPicture(start, &picture)) return 0;
  const u32 audioKilobits = picture.audioKilobits;
  if (info) *info = picture.info;
  // The whole-number rate can come out as 0; the caller's value is then left alone.
  if (frameRate && picture.frameRate() > 0) *frameRate = picture.frameRate();
  if (width) *width = picture.width;
  if (height) *height = picture.height;
  // 64 kilobits count as one channel and 128 as two, the two rates the header check lets through.
  if (channels) *channels = u16(audioKilobits / 64);
  if (sampleRate) *sampleRate = kMTVSampleRate;
  if (audioBitRate) *audioBitRate = audioKilobits * 1000;
  CByteReader reader(start.bytes, kHeaderSize);
  // Three bytes hold the duration: 0, 3 and 25 are 205 seconds.
  reader.seek(71);
  const u32 hours = reader.readU8(), minutes = reader.readU8(), seconds = reader.readU8();
  const double length = hours * 3600.0 + minutes * 60 + seconds;
  if (duration) *duration = length;
  writeBitRates(start.size, length, audioKilobits * 1000, bitRate, videoBitRate);
  // The results above are already stored when a missing "TL" or an unreadable date makes the
  // answer 0. A null `creationDate` skips the date but not this test.
  if (!hasText(start.bytes, 74, "TL")) return 0;
  return !creationDate ||
         (start.stream->setPos(kMTVDateOffset) == kcomSuccess && readMTVCreationDate(start.stream, creationDate));
}

// Unlike in getMTVMetadata, the results must not be null, and a frame rate of 0 is handed on as it
// is.
int CMTVReader::readMTVPicture(IDataStream* stream, u32* width, u32* height, double* frameRate, tMTVInfo* info) {
  tStart start;
  tMTVPicture picture;
  if (!start.read(stream, kHeaderSize) || !decodeMTVPicture(start, &picture)) return 0;
  *width = picture.width;
  *height = picture.height;
  *frameRate = picture.frameRate();
  *info = picture.info;
  return 1;
}

int CMTVReader::getNXVMetadata(IAssetAccess* access, double* duration, u32* bitRate, double* frameRate,
                               u32* videoBitRate, u32* width, u32* height, u16* channels, u32* sampleRate,
                               u32* audioBitRate, tMTVInfo* info) {
  tStart start;
  tNXVPicture picture;
  if (!start.read(access, kHeaderSize) || !decodeNXVPicture(start, &picture)) return 0;
  const u64 records = recordsOf(start.size, picture.blocks, picture.width, picture.height);
  // The duration follows from the record count, one frame per record: 320 records with 2 blocks
  // each, at 16 frames per second, last 20 seconds.
  const double rate = picture.frameRate(), length = double(records) / rate;
  if (width) *width = picture.width;
  if (height) *height = picture.height;
  if (channels) *channels = picture.channels;
  if (sampleRate) *sampleRate = picture.sampleRate;
  if (audioBitRate) *audioBitRate = picture.audioBits;
  if (frameRate) *frameRate = rate;
  if (duration) *duration = length;
  writeBitRates(start.size, length, picture.audioBits, bitRate, videoBitRate);
  // The pixel layout is fixed at 5, 6 and 5 bits here, not read from the file. The block count
  // came from one byte, so it fits a u16; the record count is clamped to 32 bits.
  if (info) *info = tMTVInfo{5, 6, 5, u16(picture.blocks), u32(std::min<u64>(records, 0xFFFFFFFFu))};
  return 1;
}

// Fills `info` just as getNXVMetadata does, but the results must not be null.
int CMTVReader::readNXVPicture(IDataStream* stream, u32* width, u32* height, double* frameRate, tMTVInfo* info) {
  tStart start;
  tNXVPicture picture;
  if (!start.read(stream, kHeaderSize) || !decodeNXVPicture(start, &picture)) return 0;
  *width = picture.width;
  *height = picture.height;
  *frameRate = picture.frameRate();
  *info = tMTVInfo{5, 6, 5, u16(picture.blocks), u32(std::min<u64>(
                                                      recordsOf(start.size, picture.blocks, picture.width, picture.height),
                                                      0xFFFFFFFFu))};
  return 1;
}

u64 CMTVReader::countRecords(u64 fileSize, u32 blocksPerFrame, u32 width, u32 height) {
  return recordsOf(fileSize, blocksPerFrame, width, height);
}

int CMTVReader::getMTVPreview(IAssetAccess* access, IPixmap** out, double frameRate, u32 width, u32 height,
                              tMTVInfo info, u32 seconds, int bottomUp) {
  // Only the two layouts that expandPixel can take apart are let through.
  if (!out || info.redBits != 5 || info.blueBits != 5 || (info.greenBits != 5 && info.greenBits != 6)) return 0;
  tStart start;
  // A record lies within the file, so the picture is no larger than the
  // file's frame bytes make it.
  if (!start.read(access, kHeaderSize) || info.blocksPerFrame == 0 ||
      recordsOf(start.size, info.blocksPerFrame, width, height) == 0) {
    return 0;
  }
  // The index of the frame at the requested second: second 3 at 16 frames per second is frame 48.
  // readFrame brings an index beyond the end back to the last record.
  const double wanted = std::trunc(double(seconds) * frameRate);
  std::vector<u8> rgb;
  try {
    rgb.resize(size_t(u64(width) * height * 3));
  } catch (const std::bad_alloc&) {
    return uerNoError(kOutOfMemory);
  }
  // A negative or NaN product selects frame 0, and 1.8e19 lies just below 2^64, so the conversion
  // to u64 stays defined. The pixmap is made only when the frame was read.
  return readFrame(start.stream, width, height, info, wanted > 0 ? u64(std::min(wanted, 1.8e19)) : 0, bottomUp,
                   rgb.data()) &&
         CVideoPixmap::newRGB(width, height, rgb.data(), out);
}

int CMTVReader::readFrame(IDataStream* stream, u32 width, u32 height, const tMTVInfo& info, u64 index, int bottomUp,
                          u8* rgb) {
  u64 size = 0;
  if (!stream || !rgb || width == 0 || height == 0 || info.blocksPerFrame == 0 ||
      stream->getSize(&size) != kcomSuccess) {
    return 0;
  }
  // Counted again from the stream itself, since a caller may come here without having checked the
  // dimensions against the file.
  const u64 records = recordsOf(size, info.blocksPerFrame, width, height);
  const u64 frameBytes = u64(width) * height * 2, audioBytes = u64(info.blocksPerFrame) * kAudioBlockSize;
  // A record lies within the file, so a frame is no larger than the file.
  if (records == 0 || frameBytes > 0xFFFFFFFFu) return 0;
  // A time beyond the end shows the last frame. `records` is at least 1 here, so the subtraction
  // cannot wrap.
  index = std::min(index, records - 1);
  std::vector<u8> frame;
  try {
    frame.resize(size_t(frameBytes));
  } catch (const std::bad_alloc&) {
    return uerNoError(kOutOfMemory);
  }
  // The audio blocks come first in a record, so they are skipped once more behind the `index`
  // whole records.
  if (stream->setPos(kHeaderSize + index * (audioBytes + frameBytes) + audioBytes) != kcomSuccess ||
      !CDataReading::moveAndRead8(stream, 0, frame.data(), u32(frameBytes))) {
    return 0;
  }
  CByteReader pixels(frame.data(), frame.size());
  for (u32 y = 0; y < height; ++y) {
    // `rgb` must hold width * height * 3 bytes, rows without padding. Bottom-up, the first row of
    // the file goes to the last row of the buffer: for a height of 64, row 0 becomes 63.
    u8* row = rgb + u64(bottomUp ? height - 1 - y : y) * width * 3;
    for (u32 x = 0; x < width; ++x, row += 3) expandPixel(pixels.readBE16(), info.greenBits == 6, row);
  }
  return 1;
}

// Reads text of the form 2008/05/17/12:30:00 from the stream position, which the caller must have
// set, and turns it into seconds since 1970.
int CMTVReader::readMTVCreationDate(IDataStream* stream, u32* seconds) {
  u32 year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!CDataReading::readIntegerWithEndChar(stream, 4, '/', &year) ||
      !CDataReading::readIntegerWithEndChar(stream, 2, '/', &month) ||
      !CDataReading::readIntegerWithEndChar(stream, 2, '/', &day) ||
      !CDataReading::readIntegerWithEndChar(stream, 2, ':', &hour) ||
      !CDataReading::readIntegerWithEndChar(stream, 2, ':', &minute) ||
      !CDataReading::readIntegerWithEndChar(stream, 2, 0, &second)) {
    return 0;
  }
  // The year limits carry the arithmetic below: from 1970 to 2099 every fourth year is a leap
  // year, 2000 included, and the seconds still fit 32 bits.
  if (year < 1970 || year > 2099 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 ||
      second > 59) {
    return 0;
  }
  const u32 leapDay = year % 4 == 0 && month > 2 ? 1 : 0;
  // (year - 1969) / 4 counts the leap days of earlier years. For 2000/03/01 it is 10950 + 7 + 59 +
  // 1 + 1 - 1 = 11017 days.
  const u32 days = 365 * (year - 1970) + (year - 1969) / 4 + kDaysBeforeMonth[month - 1] + leapDay + day - 1;
  if (seconds) *seconds = ((days * 24 + hour) * 60 + minute) * 60 + second;
  return 1;
}
