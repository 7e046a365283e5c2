// CMP3Reader: an MPEG audio stream of an asset (an optional run of zero
// bytes, an optional ID3 version 2 tag, the audio frames, an optional ID3
// version 1 tag) and the header of its first audio frame. The tags come
// from the ID3 reader it derives from; the audio stream is the part between
// the tags, whose frame count (from an encoder's header in the first frame,
// MP3VbrHeader.h), or else whose length at the first frame's bit rate,
// gives the duration.

#ifndef MP3_READER_H
#define MP3_READER_H

#include "CInterfacePtr.h"
#include "ID3TagUtils.h"
#include "IDataStream.h"

class IAssetAccess;

// The fields of an MPEG audio frame header.
struct tMP3Info {
  u32 version;  // 0 MPEG 2.5, 1 reserved, 2 MPEG 2, 3 MPEG 1
  u32 layer;    // 0 reserved, 1 Layer III, 2 Layer II, 3 Layer I
  u32 crc;      // 1 when the frames carry a checksum
  u32 bitRateIndex;
  u32 samplingRateIndex;
  u32 padding;
  u32 privateBit;
  u32 channelMode;  // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
  u32 modeExtension;
  u32 copyright;
  u32 original;
  u32 emphasis;
  // Seconds: the frames an encoder's header counts (MP3VbrHeader.h) at the
  // samples of a frame, else the audio's length at the first frame's bit
  // rate; 0 when neither is known.
  double duration;
  // kbit/s over the whole stream when the encoder's header says the frames
  // differ in bit rate; 0 otherwise.
  u32 averageBitRate;
  // The audio's bytes between the tags, and those the encoder's header
  // counts (0 when it gives none): fewer at hand than counted is a stream
  // cut short.
  u64 audioBytes;
  u64 countedBytes;
};

class CMP3Reader : public CID3TagUtils {
 public:
  // Opens the stream of `access`; valid() tells whether that worked.
  explicit CMP3Reader(IAssetAccess* access);
  CMP3Reader(const CMP3Reader&) = delete;
  CMP3Reader& operator=(const CMP3Reader&) = delete;

  bool valid() const { return m_valid; }

  // Whether `access` holds an MPEG audio stream; a shot of a video
  // (IVideoAssetAccess) does not.
  static int isMP3Asset(IAssetAccess* access);
  // Whether `stream` holds one: after zero bytes, a frame sync of MPEG 1 or
  // 2 Layer III (or MPEG 1 Layer II without a checksum) or an ID3 version 2
  // tag. *offset is where that starts.
  static int isMP3Stream(IDataStream* stream, u64* offset);
  // The header of the first audio frame and what an encoder's header in it
  // counts. REQUIRES: valid().
  int getInformation(tMP3Info* info);
  // Whether a header's fields are ones a frame can have (no reserved
  // version, layer, bit-rate or sampling-rate index).
  static bool isValidHeader(const tMP3Info& info);
  // Whether the header is that of an ADTS frame of AAC sound rather than
  // of MPEG audio: layer 0 after the full 12 bits of sync (version 2 or 3).
  // Such a file, behind an ID3 tag too, is the sound filter's.
  static bool isADTSHeader(const tMP3Info& info);

  // kbit/s of a header's fields, 0 for a free or bad index.
  static u32 bitRate(u32 version, u32 layer, u32 index);
  // Hz, 0 for a reserved version or index.
  static u32 samplingRate(u32 version, u32 index);

 private:
  // The position of the first audio frame from `from` on in `stream`; 0
  // when no frame sync follows within 4096 bytes.
  static int findFrameSync(IDataStream* stream, u64 from, u64* position);

  CInterfacePtr<IDataStream> m_audio;
  bool m_valid = false;
};

#endif  // MP3_READER_H
