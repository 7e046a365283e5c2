// The Xing and VBRI headers of an MPEG audio stream's first frame
// (MP3VbrHeader.h).

#include "MP3VbrHeader.h"

#include "CByteReader.h"

namespace {

constexpr u32 kFramesFlag = 1, kBytesFlag = 2;

// Where the Xing header begins: after the 4-byte frame header, its 2-byte
// checksum, and the side information of Layer III (MPEG 1: 32 bytes for
// two channels, 17 for one; MPEG 2 and 2.5: 17 and 9).
u64 xingOffset(u32 version, u32 channelMode, bool crc) {
  const bool mono = channelMode == 3;
  const u64 sideInformation = version == 3 ? (mono ? 17 : 32) : (mono ? 9 : 17);
  return 4 + (crc ? 2 : 0) + sideInformation;
}

}  // namespace

u32 mp3SamplesPerFrame(u32 version, u32 layer) {
  if (version == 1 || version > 3 || layer == 0 || layer > 3) return 0;
  if (layer == 3) return 384;
  return layer == 1 && version != 3 ? 576 : 1152;
}

bool readMP3VbrHeader(const u8* frame, u64 length, u32 version, u32 channelMode, bool crc, tMP3VbrHeader* header) {
  CByteReader xing(frame, length);
  xing.skip(xingOffset(version, channelMode, crc));
  const bool variable = xing.startsWith("Xing", 4);
  if (variable || xing.startsWith("Info", 4)) {
    xing.skip(4);
    const u32 flags = xing.readBE32();
    const u32 frames = flags & kFramesFlag ? xing.readBE32() : 0;
    const u32 bytes = flags & kBytesFlag ? xing.readBE32() : 0;
    if (xing.failed()) return false;
    *header = {variable, frames, bytes};
    return true;
  }
  // VBRI: the tag, version, delay and quality (2 bytes each), bytes and
  // frames.
  CByteReader vbri(frame, length);
  vbri.skip(4 + 32);
  if (!vbri.startsWith("VBRI", 4)) return false;
  vbri.skip(4 + 2 + 2 + 2);
  const u32 bytes = vbri.readBE32();
  const u32 frames = vbri.readBE32();
  if (vbri.failed()) return false;
  *header = {true, frames, bytes};
  return true;
}
