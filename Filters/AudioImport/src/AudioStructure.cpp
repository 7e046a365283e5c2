// Walking the top level of a sound file (AudioStructure.h).

#include "AudioStructure.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "ADTSFrames.h"
#include "CByteReader.h"
#include "IDataStream.h"

namespace {

// Sizes a writer leaves when it cannot seek back: the part runs to the end.
constexpr u32 kUnknownSize = 0xFFFFFFFF;
// At most this many chunks or boxes are walked; past them the rest is
// taken as it is.
constexpr unsigned kMaxParts = 4096;
// The largest Ogg page: its header, 255 segment sizes and 255 x 255 bytes.
constexpr u64 kMaxOggPage = 27 + 255 + 255 * 255;

bool readAt(IDataStream* stream, u64 at, void* bytes, u64 count) {
  return stream->setPos(at) == kcomSuccess && stream->read(bytes, count) == kcomSuccess;
}

void cutShortAt(tAudioStructure* structure, u64 at, u64 expectedEnd) {
  structure->cutShort = true;
  structure->damagedAt = at;
  structure->expectedEnd = expectedEnd;
}

void brokenAt(tAudioStructure* structure, u64 at) {
  structure->broken = true;
  structure->damagedAt = at;
}

// The data chunk of RIFF ("data") and IFF ("SSND", whose sound follows an
// offset and a block size).
void keepData(tAudioStructure* structure, const u8* id, u64 body, u64 bodySize, u64 fileSize) {
  u64 skip = 0;
  if (std::memcmp(id, "SSND", 4) == 0) {
    skip = 8;
  } else if (std::memcmp(id, "data", 4) != 0) {
    return;
  }
  structure->dataStart = std::min(body + skip, fileSize);
  structure->dataBytes = std::min(bodySize > skip ? bodySize - skip : 0, fileSize - structure->dataStart);
}

// An IEEE 754 extended-precision number (IFF's sample rate) as an integer;
// 0 for one out of range.
u32 extendedToInteger(CByteReader& reader) {
  const u16 signAndExponent = reader.readBE16();
  const u64 mantissa = reader.readBE64();
  const int exponent = int(signAndExponent & 0x7FFF) - 16383;
  if (signAndExponent & 0x8000 || exponent < 0 || exponent > 31) return 0;
  return u32(mantissa >> (63 - exponent));
}

// The format chunk of RIFF: format tag, channels, sample rate, byte rate,
// block alignment, bits per sample, and for the extensible format the
// sub-format's tag 24 bytes in.
void keepRIFFFormat(CByteReader body, tAudioFormatChunk* format) {
  format->formatTag = body.readLE16();
  format->channels = body.readLE16();
  format->sampleRate = body.readLE32();
  body.skip(6);
  format->bitsPerSample = body.readLE16();
  if (body.failed()) return;
  format->found = true;
  if (format->formatTag == 0xFFFE) {
    body.skip(8);
    const u16 subFormat = body.readLE16();
    if (body.ok()) format->formatTag = subFormat;
  }
}

// The common chunk of IFF: channels, frames, bits per sample, the sample
// rate as an extended number, and AIFF-C's compression type.
void keepIFFFormat(CByteReader body, tAudioFormatChunk* format) {
  format->channels = body.readBE16();
  body.skip(4);
  format->bitsPerSample = body.readBE16();
  format->sampleRate = extendedToInteger(body);
  if (body.failed()) return;
  format->found = true;
  if (body.left() >= 4) body.copyBytes(format->compression, 4);
}

// RIFF and IFF: a header of the form's size, then chunks of an identifier
// and a size, each padded to an even length.
tAudioStructure checkChunks(IDataStream* stream, u64 size, bool bigEndian) {
  tAudioStructure structure;
  u8 header[12];
  if (!readAt(stream, 0, header, sizeof header)) return structure;
  CByteReader form(header, sizeof header);
  form.skip(4);
  const u32 formSize = form.read32(bigEndian);
  if (formSize != kUnknownSize && 8 + u64(formSize) > size) cutShortAt(&structure, 0, 8 + u64(formSize));
  u64 at = 12;
  for (unsigned parts = 0; parts < kMaxParts && at + 8 <= size; ++parts) {
    u8 chunk[8];
    if (!readAt(stream, at, chunk, sizeof chunk)) break;
    CByteReader reader(chunk, sizeof chunk);
    const u8* id = reader.readBytes(4);
    const u32 declared = reader.read32(bigEndian);
    const u64 body = at + 8;
    const bool toEnd = declared == kUnknownSize || (declared == 0 && std::memcmp(id, "data", 4) == 0);
    const u64 bodySize = toEnd ? size - body : declared;
    keepData(&structure, id, body, bodySize, size);
    const bool formatChunk = std::memcmp(id, bigEndian ? "COMM" : "fmt ", 4) == 0;
    u8 format[40];
    const u64 formatBytes = std::min<u64>({bodySize, sizeof format, size - std::min(body, size)});
    if (formatChunk && readAt(stream, body, format, formatBytes)) {
      (bigEndian ? keepIFFFormat : keepRIFFFormat)(CByteReader(format, formatBytes), &structure.format);
    }
    if (body + bodySize > size) {
      cutShortAt(&structure, at, body + bodySize);
      break;
    }
    at = body + bodySize + (bodySize & 1);
  }
  return structure;
}

// MPEG-4: boxes of a 32-bit size (1: a 64-bit size follows the type; 0:
// to the end) and a type.
tAudioStructure checkBoxes(IDataStream* stream, u64 size) {
  tAudioStructure structure;
  u64 at = 0;
  for (unsigned parts = 0; parts < kMaxParts && at + 8 <= size; ++parts) {
    u8 box[16] = {};
    if (!readAt(stream, at, box, std::min<u64>(16, size - at))) break;
    CByteReader reader(box, sizeof box);
    u64 boxSize = reader.readBE32();
    reader.skip(4);
    u64 header = 8;
    if (boxSize == 1) {
      boxSize = reader.readBE64();
      header = 16;
    } else if (boxSize == 0) {
      boxSize = size - at;
    }
    if (boxSize < header) {
      brokenAt(&structure, at);
      break;
    }
    if (boxSize > size - at) {
      cutShortAt(&structure, at, at + boxSize);
      break;
    }
    at += boxSize;
  }
  return structure;
}

// Sun audio: a header of its own size, then the data of a stated size.
tAudioStructure checkSunAudio(IDataStream* stream, u64 size) {
  tAudioStructure structure;
  u8 header[12];
  if (!readAt(stream, 0, header, sizeof header)) return structure;
  CByteReader reader(header, sizeof header);
  reader.skip(4);
  const u32 offset = reader.readBE32(), declared = reader.readBE32();
  if (offset < 24 || offset > size) {
    brokenAt(&structure, 4);
    return structure;
  }
  structure.dataStart = offset;
  structure.dataBytes = declared == kUnknownSize ? size - offset : std::min<u64>(declared, size - offset);
  if (declared != kUnknownSize && u64(offset) + declared > size) cutShortAt(&structure, offset, u64(offset) + declared);
  return structure;
}

// Ogg: the last page whose header lies in the file must end where the file
// does.
tAudioStructure checkLastOggPage(IDataStream* stream, u64 size) {
  tAudioStructure structure;
  const u64 tailSize = std::min(size, kMaxOggPage);
  std::vector<u8> tail(tailSize);
  if (!readAt(stream, size - tailSize, tail.data(), tailSize)) return structure;
  // From the last place a page's capture pattern and version fit.
  for (u64 at = tailSize >= 5 ? tailSize - 5 + 1 : 0; at-- > 0;) {
    CByteReader page(tail.data() + at, tailSize - at);
    if (!page.startsWith("OggS", 4) || tail[at + 4] != 0) continue;
    page.skip(26);
    const u8 segments = page.readU8();
    const u8* sizes = page.readBytes(segments);
    u64 end = 27 + u64(segments);
    for (unsigned i = 0; sizes && i < segments; ++i) end += sizes[i];
    const u64 pageStart = size - tailSize + at;
    CByteReader granule(tail.data() + at + 6, tailSize - at - 6);
    structure.lastGranule = granule.readLE64();
    if (!sizes || pageStart + end > size) cutShortAt(&structure, pageStart, pageStart + end);
    return structure;
  }
  return structure;
}

// ADTS: its frames from the first.
tAudioStructure checkADTSFrames(IDataStream* stream, u64 size, u64 start) {
  tAudioStructure structure;
  const tADTSWalk walk = walkADTSFrames(stream, start, size);
  structure.dataStart = start;
  structure.dataBytes = walk.frameBytes;
  structure.aacBlocks = walk.blocks;
  if (walk.cutShort) cutShortAt(&structure, walk.end, walk.expectedEnd);
  if (walk.broken) brokenAt(&structure, walk.end);
  return structure;
}

}  // namespace

tAudioStructure checkAudioStructure(IDataStream* stream, u64 size, const tAudioKind& kind) {
  switch (kind.layout) {
    case tAudioLayout::kRIFF:
      return checkChunks(stream, size, false);
    case tAudioLayout::kIFF:
      return checkChunks(stream, size, true);
    case tAudioLayout::kBoxes:
      return checkBoxes(stream, size);
    case tAudioLayout::kSunAudio:
      return checkSunAudio(stream, size);
    case tAudioLayout::kOggVorbis:
    case tAudioLayout::kOggOpus:
    case tAudioLayout::kOggFLAC:
      return checkLastOggPage(stream, size);
    case tAudioLayout::kADTS:
      return checkADTSFrames(stream, size, std::min(kind.framesStart, size));
    case tAudioLayout::kFLAC:
      break;
  }
  return tAudioStructure();
}
