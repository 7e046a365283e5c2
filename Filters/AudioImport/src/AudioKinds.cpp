// Telling sound files by their first bytes (AudioKinds.h).

#include "AudioKinds.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "ADTSFrames.h"
#include "CByteReader.h"
#include "CXString.h"
#include "IDataStream.h"

namespace {

// Enough for a file-type box's brands and the first Ogg page's first
// packet header.
constexpr u64 kHeadBytes = 512;

bool isOneOf(const u8* code, std::initializer_list<const char*> codes) {
  for (const char* candidate : codes) {
    if (std::memcmp(code, candidate, 4) == 0) return true;
  }
  return false;
}

bool isSoundName(const CXString& extension) {
  for (const char* name : {"m4a", "m4b", "m4p", "m4r"}) {
    if (extension.equals(CXString(name), kStringCompareIgnoreCase)) return true;
  }
  return false;
}

// The sound files of the MPEG-4 box format: of a sound brand, or of a
// sound file's name unless the brand is a picture's.
bool isSoundBoxFile(CByteReader head, const CXString& extension) {
  const u32 boxSize = head.readBE32();
  head.skip(4);
  const u8* major = head.readBytes(4);
  if (!major || boxSize < 16) return false;
  if (isOneOf(major, {"M4A ", "M4B ", "M4P ", "F4A ", "F4B "})) return true;
  return isSoundName(extension) &&
         !isOneOf(major, {"heic", "heix", "hevc", "hevx", "heim", "heis", "mif1", "msf1", "avif", "avis", "crx "});
}

// The layout of an Ogg stream by the first packet of its first page.
bool oggLayoutOf(CByteReader page, tAudioLayout* layout) {
  page.skip(26);
  const u8 segments = page.readU8();
  page.skip(segments);
  if (page.failed()) return false;
  if (page.startsWith("\x01vorbis", 7)) {
    *layout = tAudioLayout::kOggVorbis;
  } else if (page.startsWith("OpusHead", 8)) {
    *layout = tAudioLayout::kOggOpus;
  } else if (page.startsWith("\x7F"
                             "FLAC",
                             5)) {
    *layout = tAudioLayout::kOggFLAC;
  } else {
    return false;
  }
  return true;
}

// The end of an ID3 version 2 tag at the head (its size is a syncsafe
// integer of 28 bits); 0 when there is none.
u64 id3TagEnd(CByteReader head) {
  if (!head.startsWith("ID3", 3)) return 0;
  head.skip(5);
  const u8 flags = head.readU8();
  u64 size = 0;
  for (int i = 0; i < 4; ++i) size = size << 7 | (head.readU8() & 0x7F);
  if (head.failed()) return 0;
  // A footer repeats the header's ten bytes after the frames.
  return 10 + size + (flags & 0x10 ? 10 : 0);
}

bool readAt(IDataStream* stream, u64 at, u8* bytes, u64 count) {
  return stream->setPos(at) == kcomSuccess && stream->read(bytes, count) == kcomSuccess;
}

// A frame header of ADTS sound at `start`, and a second one of the same
// sampling frequency where the first frame ends (unless the file ends
// there or before), so that bytes that merely begin as a header are not
// taken.
bool beginsAsADTS(IDataStream* stream, u64 start, u64 size) {
  u8 bytes[kADTSHeaderBytes];
  tADTSHeader first, second;
  if (start > size || size - start < kADTSHeaderBytes || !readAt(stream, start, bytes, kADTSHeaderBytes) ||
      !readADTSHeader(bytes, &first)) {
    return false;
  }
  const u64 next = start + first.frameBytes;
  if (next > size || size - next < kADTSHeaderBytes) return true;
  return readAt(stream, next, bytes, kADTSHeaderBytes) && readADTSHeader(bytes, &second) &&
         second.sampleRate == first.sampleRate;
}

}  // namespace

tAudioKind audioKindOf(IDataStream* stream, const CXString& extension) {
  tAudioKind kind;
  u64 size = 0;
  u8 head[kHeadBytes];
  if (!stream || stream->getSize(&size) != kcomSuccess || size < 12) return kind;
  const u64 length = std::min(size, kHeadBytes);
  if (!readAt(stream, 0, head, length)) return kind;
  const CByteReader bytes(head, length);
  const auto is = [&](tAudioFormat format, tAudioLayout layout) {
    kind.format = format;
    kind.layout = layout;
    return kind;
  };
  if (bytes.startsWith("RIFF", 4) && std::memcmp(head + 8, "WAVE", 4) == 0) {
    return is(tAudioFormat::kWAVE, tAudioLayout::kRIFF);
  }
  if (bytes.startsWith("FORM", 4) && (std::memcmp(head + 8, "AIFF", 4) == 0 || std::memcmp(head + 8, "AIFC", 4) == 0)) {
    return is(tAudioFormat::kAIFF, tAudioLayout::kIFF);
  }
  if (bytes.startsWith(".snd", 4)) return is(tAudioFormat::kSunAudio, tAudioLayout::kSunAudio);
  if (bytes.startsWith("fLaC", 4)) return is(tAudioFormat::kFLAC, tAudioLayout::kFLAC);
  if (std::memcmp(head + 4, "ftyp", 4) == 0) {
    return isSoundBoxFile(bytes, extension) ? is(tAudioFormat::kMPEG4, tAudioLayout::kBoxes) : kind;
  }
  tAudioLayout layout;
  if (bytes.startsWith("OggS", 4) && oggLayoutOf(bytes, &layout)) {
    const tAudioFormat format = layout == tAudioLayout::kOggVorbis ? tAudioFormat::kOggVorbis
                                : layout == tAudioLayout::kOggOpus ? tAudioFormat::kOpus
                                                                   : tAudioFormat::kFLAC;
    return is(format, layout);
  }
  // FLAC behind an ID3 version 2 tag, as some taggers write it; ADTS
  // behind one or at the start.
  const u64 tagEnd = id3TagEnd(bytes);
  u8 marker[4];
  if (tagEnd && tagEnd + 4 <= size && readAt(stream, tagEnd, marker, 4) && std::memcmp(marker, "fLaC", 4) == 0) {
    return is(tAudioFormat::kFLAC, tAudioLayout::kFLAC);
  }
  if (beginsAsADTS(stream, tagEnd, size)) {
    kind.framesStart = tagEnd;
    return is(tAudioFormat::kAAC, tAudioLayout::kADTS);
  }
  return kind;
}
