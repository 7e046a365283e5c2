// The frames of raw AAC sound in the Audio Data Transport Stream (ADTS),
// as .aac files hold it: each frame begins with a header of 7 bytes (9
// with a checksum) that gives its sampling frequency, channels and length,
// and carries one to four raw data blocks of 1024 samples each. The file
// has no header of its own: what it holds is the sum of its frames.
//
// Header bits, most significant first: sync 0xFFF (12), MPEG version (1),
// layer 0 (2), no checksum (1), profile (2), sampling frequency index (4),
// private (1), channel configuration (3), four flags (4), frame length
// including the header (13), buffer fullness (11), raw data blocks less
// one (2).

#ifndef AUDIO_ADTS_FRAMES_H
#define AUDIO_ADTS_FRAMES_H

#include "OrvanTypes.h"

class IDataStream;

inline constexpr u64 kADTSHeaderBytes = 7;
inline constexpr unsigned kAACBlockSamples = 1024;

struct tADTSHeader {
  unsigned sampleRate = 0;  // per second
  unsigned channels = 0;    // 0 when the stream's own configuration gives them
  unsigned frameBytes = 0;  // the whole frame, header included
  unsigned blocks = 0;      // raw data blocks, 1 to 4
};

// Whether the 7 bytes at `bytes` are an ADTS frame header of a known
// sampling frequency whose frame holds at least its header; the header in
// `header` when they are.
bool readADTSHeader(const u8* bytes, tADTSHeader* header);

// What a walk over the frames from `start` to the end of `stream` (of
// `size` bytes) found. The walk ends at the end, at a trailing tag (ID3
// version 1 or APE), at a frame that runs past the end, or at bytes that
// are no frame header.
struct tADTSWalk {
  u64 frames = 0;
  u64 blocks = 0;         // raw data blocks of the whole frames
  u64 frameBytes = 0;     // bytes of the whole frames
  u64 end = 0;            // where the walk ended
  bool cutShort = false;  // the frame at `end` runs past the end of the file
  u64 expectedEnd = 0;    // where that frame would end
  bool broken = false;    // the bytes at `end` are neither a frame nor a tag
};

tADTSWalk walkADTSFrames(IDataStream* stream, u64 start, u64 size);

#endif  // AUDIO_ADTS_FRAMES_H
