// The header that encoders put in place of the first audio frame's
// samples: the Xing header ("Xing" for a variable bit rate, "Info" for a
// constant one, after the frame's side information) and the Fraunhofer
// VBRI header (32 bytes after the frame header). It counts the stream's
// frames and bytes, which give the true duration and average bit rate of a
// stream whose frames differ in bit rate, and tell a stream cut short.

#ifndef MP3_VBR_HEADER_H
#define MP3_VBR_HEADER_H

#include "OrvanTypes.h"

struct tMP3VbrHeader {
  // Whether the frames' bit rates vary ("Xing", "VBRI"), not ("Info").
  bool variable = false;
  u32 frames = 0;  // audio frames after this one; 0 when not given
  u32 bytes = 0;   // the stream's bytes, this frame included; 0 when not given
};

// The samples of one frame of MPEG `version` (0 MPEG 2.5, 2 MPEG 2, 3
// MPEG 1) and `layer` (1 III, 2 II, 3 I); 0 for reserved values.
u32 mp3SamplesPerFrame(u32 version, u32 layer);

// The header in the first frame `frame` (`length` bytes from its frame
// header on) of MPEG `version` in channel mode `channelMode` (3 mono),
// its frame header `crc` protected or not; false when the frame holds
// none.
bool readMP3VbrHeader(const u8* frame, u64 length, u32 version, u32 channelMode, bool crc, tMP3VbrHeader* header);

#endif  // MP3_VBR_HEADER_H
