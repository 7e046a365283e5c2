// CMPEGAudio: the header of the first MPEG audio frame of a system stream
// (after ISO/IEC 11172-3 and 13818-3), kept in tMPEGInfo's audio fields.
// The audio bit rate enters the bit-rate estimate of streams coded at a
// variable video rate. Every operation answers 1 or 0 and none throws; a
// stream without audio is no failure, it only clears audioPresent.

#ifndef VIDEO_STORE_MPEG_AUDIO_H
#define VIDEO_STORE_MPEG_AUDIO_H

#include "MPEGInfo.h"
#include "OrvanTypes.h"

class IDataStream;

// kbit/s by [bit-rate index][version bits][layer bits]. Free format (index
// 0) holds 2, the invalid index 15 holds 1, reserved versions and layers 0.
extern const double (&g_tableBitrateAudio)[16][4][4];

class CMPEGAudio {
 public:
  // How far from the start the first audio packet may lie, and how far
  // behind its start code the frame sync.
  static constexpr u64 kPacketWindow = 1000000;
  static constexpr u32 kSyncWindow = 101;

  // From position 0, the first packet of audio stream 0 (00 00 01 C0) and
  // behind it the first frame sync (0xFF, then 0xF0 to 0xFE); the stream
  // then stands behind the sync. audioPresent becomes 0 when either is
  // missing. Fails only when the stream does.
  static int findAudioHeader(IDataStream* stream, tMPEGInfo& info);
  // The 4-byte frame header beginning 2 bytes before the stream position:
  // version, layer, bit-rate and sampling indices and mode.
  static int readAudioHeaderInformation(IDataStream* stream, tMPEGInfo& info);
  // The audio bit rate of the stored header in kbit/s.
  static double bitRate(const tMPEGInfo& info);
};

#endif  // VIDEO_STORE_MPEG_AUDIO_H
