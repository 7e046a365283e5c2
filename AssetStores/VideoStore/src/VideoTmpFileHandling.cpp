// The sound tracks and raw frames of the player formats
// (VideoTmpFileHandling.h). Headers are checked by the formats' readers;
// the sound is written through the extraction protocol of
// TmpFileHandling.h, every byte folded into the file's hash code.

#include "VideoTmpFileHandling.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "CByteReader.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "DataReading.h"
#include "ExtMatCoeff.h"
#include "VideoPixmap.h"
#include "YUVReader.h"

namespace {

// An MTV audio block's MP3 data start 12 bytes into it; both formats take
// 500 bytes of each block.
constexpr u32 kMTVSoundOffset = 12;
constexpr u32 kSoundBytesPerBlock = 500;
// An SMV sound part up to its "data" chunk's bytes, and where that chunk
// tells their number.
constexpr u32 kSMVSoundHeader = 60;
constexpr u32 kSMVDataSizeOffset = 56;
// The "SMV0" after the sound and the video header's first fields.
constexpr u32 kSMVSignatureAndFields = 8;
// The only format chunk size accepted, because the offsets 56 and 60 above are fixed and hold only
// for this layout.
constexpr u32 kWaveFormatSize = 20;
// Kept as a double so that a huge duration is compared before it is converted to 32 bits.
constexpr double kLargestSilentFile = 0xFFFFFFFEu;

// Writes `count` bytes, folding them into the hash code and the length.
bool appendHashed(IDataStream* out, const u8* bytes, u64 count, u32* hash, u64* length) {
  // Nothing to write counts as success and does not touch the stream.
  if (count == 0) return true;
  // The hash code and the length advance only after a successful write, so they never count bytes
  // the output refused.
  if (out->write(bytes, count) != kcomSuccess) return false;
  CTmpFileHandling::hash(bytes, count, hash);
  *length += count;
  return true;
}

// The asset's data, or its host asset's when it has none of its own.
CInterfacePtr<IDataStream> openData(IAssetAccess* source) {
  CInterfacePtr<IDataStream> stream;
  // Success with a null stream is treated like a failure, and the host asset is tried next.
  if (source->getDataStream(0, &stream) == kcomSuccess && stream) return stream;
  stream = nullptr;
  CInterfacePtr<IAssetAccessInAsset> inAsset;
  CInterfacePtr<IAssetAccess> host;
  if (source->QueryInterface(IID_IAssetAccessInAsset, reinterpret_cast<void**>(&inAsset)) == kcomSuccess &&
      inAsset->getHostAssetAccess(&host) == kcomSuccess && host && host->getDataStream(0, &stream) != kcomSuccess) {
    stream = nullptr;
  }
  // Null when neither the asset nor its host gives a stream; the caller has to test for it.
  return stream;
}

// What a container's header gives, and the writer of its sound.
struct tPlayerFile {
  u32 width = 0, height = 0;
  double frameRate = 0;
  tMTVInfo2 mtv;
  tSMVJPEGInfo2 smv;
  // Made while the header is read but run later by extract. It holds a plain pointer to the
  // stream, not a reference, so the stream must stay alive until extract returns.
  CTmpFileHandling::tExtractionWriter writer;
};

CTmpFileHandling::tExtractionWriter silentWriter(IDataStream* stream, double duration) {
  return [stream, duration](IDataStream* out, u32* hash, u64* length) {
    // The buffer is made only when the writer runs, not when the header is read.
    std::vector<u8> buffer(CVideoTmpFileHandling::kBufferSize);
    return CVideoTmpFileHandling::buildSilentAudioFile(stream, out, duration, buffer.data(), hash, length) ==
           kcomSuccess;
  };
}

// The 500 bytes from `offset` into each audio block of every record.
CTmpFileHandling::tExtractionWriter blockSoundWriter(IDataStream* stream, u64 size, u32 width, u32 height,
                                                     u32 blocks, u32 offset) {
  return [=](IDataStream* out, u32* hash, u64* length) {
    // Counts records from the file's size, so that the loop below stays inside the file.
    const u64 records = CMTVReader::countRecords(size, blocks, width, height);
    const u64 audioBytes = u64(blocks) * CMTVReader::kAudioBlockSize;
    // A record is its audio blocks followed by a picture of 2 bytes per pixel. Width is widened to
    // 64 bits first, so the product cannot wrap at 32 bits.
    const u64 recordBytes = audioBytes + u64(width) * height * 2;
    // A file without a record gives an empty sound, which is not an error.
    if (records == 0) return true;
    // A record lies within the file, so its audio does too.
    std::vector<u8> audio;
    // Running out of memory becomes an ordinary failure of the writer instead of an exception
    // passing through extract.
    try {
      audio.resize(size_t(audioBytes));
    } catch (const std::bad_alloc&) {
      return false;
    }
    for (u64 record = 0; record < records; ++record) {
      // Each record is sought afresh because only its audio is read; the picture after it is
      // skipped.
      if (stream->setPos(CMTVReader::kHeaderSize + record * recordBytes) != kcomSuccess ||
          !CDataReading::moveAndRead8(stream, 0, audio.data(), u32(audioBytes))) {
        return false;
      }
      for (u32 block = 0; block < blocks; ++block) {
        // With offset 12, for example, bytes 12 to 511 of each block are kept and the rest of the
        // block is dropped.
        if (!appendHashed(out, audio.data() + block * CMTVReader::kAudioBlockSize + offset, kSoundBytesPerBlock, hash,
                          length)) {
          return false;
        }
      }
    }
    return true;
  };
}

// The first `count` bytes of the stream as they stand.
CTmpFileHandling::tExtractionWriter copyWriter(IDataStream* stream, u64 count) {
  return [stream, count](IDataStream* out, u32* hash, u64* length) {
    std::vector<u8> piece(CVideoTmpFileHandling::kBufferSize);
    // Reading the header has moved the stream, so the copy must go back to the start.
    if (stream->setPos(0) != kcomSuccess) return false;
    for (u64 done = 0; done < count;) {
      // The last piece may be short: 70000 bytes are copied as 32768, 32768 and 4464.
      const u32 take = u32(std::min<u64>(piece.size(), count - done));
      if (!CDataReading::moveAndRead8(stream, 0, piece.data(), take) ||
          !appendHashed(out, piece.data(), take, hash, length)) {
        return false;
      }
      done += take;
    }
    return true;
  };
}

bool readMTVFile(IDataStream* stream, u64 size, bool isNXV, tPlayerFile* file) {
  const int read = isNXV ? CMTVReader::readNXVPicture(stream, &file->width, &file->height, &file->frameRate, &file->mtv)
                         : CMTVReader::readMTVPicture(stream, &file->width, &file->height, &file->frameRate, &file->mtv);
  if (!read) return false;
  // The writer copies the size and block count by value, so it can be made only after the header
  // has filled them in.
  file->writer = blockSoundWriter(stream, size, file->width, file->height, file->mtv.blocksPerFrame,
                                  isNXV ? 0 : kMTVSoundOffset);
  return true;
}

// An SMV file's sound part, or a silent track for one without, then its
// video header and blocks.
bool readSMVFile(IDataStream* stream, u64 size, tPlayerFile* file) {
  u8 start[kSMVSoundHeader];
  tSMVVideoHeader header;
  // Four bytes are enough to tell a sound part from a bare video header; the 4-byte minimum is
  // tested before anything is read.
  if (size < 4 || stream->setPos(0) != kcomSuccess || !CDataReading::moveAndRead8(stream, 0, start, 4)) return false;
  if (std::memcmp(start, "RIFF", 4) == 0) {
    // The read goes on at byte 4, where the first one stopped, and completes the 60-byte header.
    if (size < kSMVSoundHeader || !CDataReading::moveAndRead8(stream, 0, start + 4, kSMVSoundHeader - 4)) return false;
    CByteReader reader(start, sizeof start);
    reader.seek(16);
    const u32 formatSize = reader.readLE32();
    reader.seek(kSMVDataSizeOffset);
    // Held in 64 bits so that adding the header sizes below cannot wrap, even for a declared size
    // near 4 GB.
    const u64 soundSize = reader.readLE32();
    // Something must follow the sound and the 8 bytes after it. With 1000 bytes of sound the video
    // header is read at 1060, and a file of 1068 bytes or less is refused.
    if (std::memcmp(start + 8, "WAVE", 4) != 0 || std::memcmp(start + 12, "fmt ", 4) != 0 ||
        formatSize != kWaveFormatSize || soundSize == 0 || soundSize + kSMVSoundHeader + kSMVSignatureAndFields >= size ||
        stream->setPos(soundSize + kSMVSoundHeader) != kcomSuccess || !CSMVReader::readVideoHeader(stream, &header)) {
      return false;
    }
    // The count includes the 60 header bytes, so the copy is a complete WAVE file and not bare
    // samples.
    file->writer = copyWriter(stream, soundSize + kSMVSoundHeader);
  } else {
    // Goes back over the 4 bytes already read. A frame rate of 0 would make the division below
    // meaningless, and 0 frames would give no duration.
    if (stream->setPos(0) != kcomSuccess || !CSMVReader::readVideoHeader(stream, &header) || header.frameRate == 0 ||
        header.frames == 0) {
      return false;
    }
    // For example, 300 frames at 15 per second give 20 seconds, which become 160000 silent
    // samples.
    file->writer = silentWriter(stream, double(header.frames) / header.frameRate);
  }
  // Both kinds of file pass through this check, so a bad frame layout refuses the file even when
  // its sound was acceptable.
  if (!CSMVReader::jpegLayout(header, size, &file->smv)) return false;
  file->width = header.width;
  file->height = header.height;
  file->frameRate = header.frameRate;
  return true;
}

// A raw YUV file's picture from its name, and a silent track as long as
// its whole frames last.
bool readYUVFile(IAssetAccess* source, IDataStream* stream, u64 size, tPlayerFile* file) {
  CXString name;
  // The file has no header, so a name that does not parse leaves no way to read it.
  if (!CTmpFileHandling::getAssetName(source, &name) ||
      !CYUVReader::parseName(name.getUTF8String(), &file->width, &file->height, &file->frameRate)) {
    return false;
  }
  const u64 frame = CYUVReader::frameSize(file->width, file->height);
  // A remainder means that the size in the name does not fit the data, so the file is refused
  // rather than cut to whole frames.
  if (size % frame != 0) return false;
  file->writer = silentWriter(stream, double(size / frame) / file->frameRate);
  return true;
}

// Rows of `height` x `width` RGB pixels, copied bottom row first.
void copyRowsBottomUp(const u8* rgb, u32 width, u32 height, u8* out) {
  const u64 rowBytes = u64(width) * 3;
  for (u32 y = 0; y < height; ++y) std::memcpy(out + (height - 1 - y) * rowBytes, rgb + y * rowBytes, rowBytes);
}

bool readYUVFrame(IDataStream* stream, u64 size, u32 width, u32 height, u64 index, u8* out) {
  // Each chroma sample serves a 2 x 2 square, so odd sizes would not fit the plane arithmetic
  // below.
  if (width % 2 != 0 || height % 2 != 0) return false;
  const u64 frame = CYUVReader::frameSize(width, height), frames = size / frame;
  // The read below takes a 32-bit count, so a larger frame is refused instead of being cut short.
  if (frames == 0 || frame > 0xFFFFFFFFu) return false;
  // A later index gives the last frame: with 10 frames, index 25 becomes 9.
  index = std::min(index, frames - 1);
  // The frame lies within the file.
  std::vector<u8> bytes;
  try {
    bytes.resize(size_t(frame));
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (stream->setPos(index * frame) != kcomSuccess || !CDataReading::moveAndRead8(stream, 0, bytes.data(), u32(frame))) {
    return false;
  }
  const u64 pixels = u64(width) * height, chromaWidth = width / 2;
  const u8* const luminance = bytes.data();
  // The planes follow each other: for 176 x 144, luminance fills 25344 bytes, blue starts there
  // and red starts at 31680.
  const u8* const blue = luminance + pixels;
  const u8* const red = blue + pixels / 4;
  for (u32 y = 0; y < height; ++y) {
    // The top picture row goes to the end of `out`, which gives the bottom-first order.
    u8* row = out + u64(height - 1 - y) * width * 3;
    for (u32 x = 0; x < width; ++x, row += 3) {
      // Two neighbouring columns and two rows share one sample: at width 176, x = 5 and y = 3 use
      // sample 1 * 88 + 2 = 90.
      const u64 chroma = y / 2 * chromaWidth + x / 2;
      CVideoPixmap::convertPixel(g_extMatCoeff, luminance[u64(y) * width + x], blue[chroma], red[chroma], row);
    }
  }
  return true;
}

}  // namespace

tResultCode CVideoTmpFileHandling::getAudioFileFromVideoFile(IAssetAccess* source, IAssetStoreMgr* mgr,
                                                             const char* ext, u32* width, u32* height,
                                                             double* frameRate, tMTVInfo2* mtvInfo,
                                                             tSMVJPEGInfo2* smvInfo, CTempFileInfo* info,
                                                             tTmpFileSettings* settings) {
  if (!source || !mgr || !ext || !info) return kcomFailure;
  // This reference keeps the stream alive for the writer, which runs inside extract below.
  const CInterfacePtr<IDataStream> stream = openData(source);
  u64 size = 0;
  if (!stream || stream->getSize(&size) != kcomSuccess) return kcomFailure;
  tPlayerFile file;
  // Stays false for a name with none of the four endings, which then fails like an unreadable
  // header.
  bool read = false;
  if (nameEndsWith(source, ".mtv")) {
    read = readMTVFile(stream, size, false, &file);
  } else if (nameEndsWith(source, ".nxv")) {
    read = readMTVFile(stream, size, true, &file);
  } else if (nameEndsWith(source, ".smv")) {
    read = readSMVFile(stream, size, &file);
  } else if (nameEndsWith(source, ".yuv")) {
    read = readYUVFile(source, stream, size, &file);
  }
  // The outputs below are set only after the sound file is ready, so a failure leaves the caller's
  // values untouched.
  if (!read || !extract(mgr, source, ext, settings, info, file.writer)) return kcomFailure;
  if (width) *width = file.width;
  if (height) *height = file.height;
  if (frameRate) *frameRate = file.frameRate;
  if (mtvInfo) *mtvInfo = file.mtv;
  if (smvInfo) *smvInfo = file.smv;
  return kcomSuccess;
}

tResultCode CVideoTmpFileHandling::buildSilentAudioFile(IDataStream* source, IDataStream* out, double duration,
                                                        u8* buffer, u32* hash, u64* length) {
  // `source` must be given but is not read. The negated comparison also refuses a duration that is
  // not a number.
  if (!source || !out || !buffer || !hash || !length || !(duration >= 0)) return kcomFailure;
  const double samples = std::trunc(duration * kSilentSampleRate);
  // Tested before the conversion, since an infinite or huge value does not fit a u32. It also
  // keeps count + 36 in the header within 32 bits.
  if (!(samples + 40 <= kLargestSilentFile)) return kcomFailure;
  const u32 count = u32(samples);
  u8 header[kSilentHeaderSize];
  // Each row is an offset, a value and its width in bytes. A sample is one byte, so `count` serves
  // as the data size too: 1.5 seconds give 12000 there and 12036 at offset 4.
  const struct {
    u32 offset;
    u64 value;
    u32 bytes;
  } fields[] = {{4, count + 36u, 4}, {16, 16, 4},   {20, 1, 2},   {22, 1, 2},
                {24, kSilentSampleRate, 4}, {28, kSilentSampleRate, 4}, {32, 1, 2}, {34, 8, 2}, {40, count, 4}};
  std::memcpy(header, "RIFF", 4);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  std::memcpy(header + 36, "data", 4);
  for (const auto& field : fields) CDataReading::setInBuffer(header + field.offset, field.value, field.bytes, 1);
  if (!appendHashed(out, header, sizeof header, hash, length)) return kcomFailure;
  // The caller's buffer is overwritten with zeros once, then written out repeatedly.
  std::memset(buffer, 0, kBufferSize);
  for (u32 done = 0; done < count;) {
    const u32 take = std::min(kBufferSize, count - done);
    if (!appendHashed(out, buffer, take, hash, length)) return kcomFailure;
    done += take;
  }
  return kcomSuccess;
}

tResultCode CVideoTmpFileHandling::getFrame(IDataStream* stream, u32 width, u32 height, u32 kind, u64 frameIndex,
                                            tMTVInfo2 mtv, tSMVJPEGInfo2 smv, u8* out) {
  u64 size = 0;
  // `out` must have room for width * height * 3 bytes; its size is not known here and cannot be
  // checked.
  if (!stream || !out || width == 0 || height == 0 || stream->getSize(&size) != kcomSuccess || size == 0) {
    return kcomFailure;
  }
  std::vector<u8> rgb;
  bool decoded = false;
  switch (kind) {
    case kFrameMTV:
    case kFrameNXV:
      decoded = CMTVReader::readFrame(stream, width, height, mtv, frameIndex, kind == kFrameNXV, out);
      break;
    case kFrameSMV:
      // The SMV reader fills its own vector, which is then turned over into `out`; the other kinds
      // are decoded straight into it.
      decoded = CSMVReader::readFrame(stream, width, height, smv, frameIndex, &rgb);
      if (decoded) copyRowsBottomUp(rgb.data(), width, height, out);
      break;
    case kFrameYUV:
      decoded = readYUVFrame(stream, size, width, height, frameIndex, out);
      break;
    default:
      break;
  }
  return decoded ? kcomSuccess : kcomFailure;
}
