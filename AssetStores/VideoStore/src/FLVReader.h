// CFLVReader: Flash Video files. The container half (FLVReader.cpp)
// recognises them, finds the codec of the first video tag, reads the
// metadata of the "onMetaData" script tag and of the first video and audio
// tags, and works out a frame rate; its operations are static. The
// preview half (FLVPreview.cpp) makes the picture at a given time from the
// key frame nearest to it: Sorenson H.263 through the MPEG reader's decoder,
// Screen Video with its own block decoder; it works on the reader's
// stream.
//
// Layout (numbers most significant byte first): "FLV", a version byte,
// flags (bit 0 video present, bit 2 audio present), the header size h (at
// least 9); at h the previous tag's size (4 bytes); then the tags. Tag:
// type (8 audio, 9 video, 18 script data), data size (3 bytes), timestamp
// (3 bytes, then the high byte of the 32-bit millisecond count), stream
// identifier (3 bytes), the data, the tag's size (4 bytes). A video tag's
// first data byte holds the frame type (high 4 bits, 1 a key frame) and
// the codec (low 4 bits: 2 Sorenson H.263, 3 Screen Video, 6 Screen Video
// version 2); an audio tag's first data byte the sound format in its high 4
// bits. Every tag's data must lie inside the file: a size that reaches
// past it is bad input, as is a header that fails the check below.
//
// Operations answer 1 or 0; outputs written before a failure stay
// written. A reader serves one asset; not shared between threads.

#ifndef VIDEO_STORE_FLV_READER_H
#define VIDEO_STORE_FLV_READER_H

#include <vector>

#include "CInterfacePtr.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "MetadataStrings.h"
#include "OrvanTypes.h"

class ICodec;

// The "onMetaData" properties read, in the order of the metadata values
// (getMetadata) and of the text rows.
extern const char* const g_pucFLVNamesDouble[8];
extern const u16 g_pusFLVNamesDoubleLength[8];
extern const char* const g_pucFLVNamesString[2];
extern const u16 g_pusFLVNamesStringLength[2];

// One tag's header, as readTag finds it.
struct tFLVTag {
  u8 type;
  u32 dataSize;
  u32 timestamp;   // milliseconds, the extension byte on top
  u64 start;       // the tag's first byte
  u64 dataStart;   // its first data byte
  u64 next;        // the next tag's first byte
};

class CFLVReader {
 public:
  enum : u8 { kTagAudio = 8, kTagVideo = 9, kTagScript = 18 };
  enum : u32 { kCodecSorenson = 2, kCodecScreenVideo = 3, kCodecScreenVideo2 = 6 };
  // Indices of the metadata values: "duration", "width", "height",
  // "videodatarate", "audiodatarate", "framerate", "audiocodecid",
  // "videocodecid"; text rows "encoder", "metadatacreator".
  enum : u32 { kValues = 8, kRows = 2 };
  // The bytes getFrameRate searches.
  static constexpr u32 kFrameRateSearch = 4096;
  // The largest script tag read into memory.
  static constexpr u32 kMaxScriptData = 1 << 20;

  // Keeps one reference to `stream`.
  explicit CFLVReader(IDataStream* stream);
  CFLVReader(const CFLVReader&) = delete;
  CFLVReader& operator=(const CFLVReader&) = delete;

  // ---- Container and metadata (FLVReader.cpp)
  // 1 when the stream is longer than 3 bytes and begins "FLV".
  static int isFLV(IDataStream* stream);
  // isFLV on the asset's data; when `isScreenVideo` is given, the result is
  // that of getVideoCodec, and `isScreenVideo` tells whether the codec is
  // Screen Video (3).
  static int isFLV(IAssetAccess* access, int* isScreenVideo);
  // The codec of the first video tag and the position of its first data
  // byte, at which the stream is left.
  static int getVideoCodec(IDataStream* stream, u32* codec, u64* position);
  // `size` the file size; `values` (kValues doubles) and `strings` (8-bit
  // rows) from the "onMetaData" tag when the file starts with it, then the
  // width, height and codec of the first video tag and the sound format of
  // the first audio tag (when the audio flag is set) over them. Uses
  // `stream`, else the asset's data stream. Fails for a wanted property of
  // another type than number (texts: string), and for a Sorenson picture
  // size code of 7.
  static int getMetadata(IAssetAccess* access, IDataStream* stream, double* values, u64* size,
                         CMetadataStrings* strings);
  // The "framerate" property found by a byte search of the first
  // kFrameRateSearch bytes of a file longer than that.
  static int getFrameRate(IAssetAccess* access, double* rate);
  // 1000 / the milliseconds between the first two video tags, 0 when they
  // do not rise; `rate` is written (0 on failure) whenever given. Uses
  // `stream`, else the asset's data stream.
  static int getFrameRateInStream(IAssetAccess* access, IDataStream* stream, double* rate);

  // The header check of every walk: "FLV", a version, the video flag set,
  // a header size of at least 9 inside the file; `flags` the flags byte,
  // `firstTag` the position of the first tag.
  static int checkHeader(IDataStream* stream, u64 fileSize, u8* flags, u64* firstTag);
  // The header of the tag at `position` of a file of `fileSize` bytes; its
  // data must lie inside the file.
  static int readTag(IDataStream* stream, u64 position, u64 fileSize, tFLVTag* tag);

  // ---- Preview (FLVPreview.cpp)
  // The member preview of a reader over the asset's data stream.
  static int getPreview(IAssetAccess* access, double frameRate, u32 seconds, IPixmap** out);
  // The picture `seconds` into the file (frames 1 / `frameRate` apart),
  // from the key frame nearest to it; when none is found, the codec is
  // another or the decoding fails, a black picture of the size last
  // decoded (0 x 0 when none was). Fails only when even that cannot be
  // made.
  int getPreview(IPixmap** out, double frameRate, u32 seconds);
  // The key-frame search from the tag at `position` while inside the file:
  // each video tag adds `step` to `time`; stops when the next frame would
  // be farther from `target` than the last key frame (`keyTime`,
  // `keyPosition` just after its codec byte) or when a key frame or a
  // Screen Video frame reaches the target; `codec` the last frame's. 1
  // when a key frame was found.
  int findVideoID(double step, double target, u64* position, double* time, double* keyTime, u32* codec,
                  u64* keyPosition);
  // Decodes the Screen Video key frame whose header is at the stream
  // position (at `time`) and the frames after it up to `target` into a new
  // picture.
  int readScreenVideoFrame(IPixmap** out, double target, double step, double time);
  // Decodes `frames` Screen Video frames from the frame-type byte at
  // `position` into `image`, leaving `position` at the next video tag's
  // frame-type byte; `isKeyFrame` whether the last frame was a key frame,
  // `endReached` whether the file ended (the loop stops at once when it is
  // set already). An empty `image` becomes the zero-filled picture of the
  // first frame's header, whose size the reader then remembers; a frame of
  // another size than the remembered one fails.
  int decodeScreenVideoFrame(IDataStream* stream, u64 size, u32 frames, u64* position, std::vector<u8>* image,
                             int* isKeyFrame, int* endReached);
  // The block list of one frame at the stream position over `image`
  // (width x height x 3 bytes, red, green, blue, top row first); `blocks`
  // must be the number of blocks of that grid. Unchanged blocks keep their
  // pixels.
  static int decodeCurrentScreenVideoFrame(IDataStream* stream, ICodec* codec, u32 width, u32 height,
                                           u32 blockWidth, u32 blockHeight, u32 blocks, std::vector<u8>* image);
  // From the video tag at `position` (its data when `atData` is set, else
  // its start): its key-frame flag, then the next video tag (`found`,
  // `position` its start) or the end of the file (`endReached`, `position`
  // where the walk stopped: within 4 bytes of the end, or the last byte
  // when a tag would reach past it).
  static int findScreenVideoFrame(IDataStream* stream, u64 size, int atData, u64* position, int* isKeyFrame,
                                  int* found, int* endReached);

  u32 width() const { return m_width; }
  u32 height() const { return m_height; }

 private:
  CInterfacePtr<IDataStream> m_stream;
  u64 m_size = 0;
  u32 m_width = 0;
  u32 m_height = 0;
  // The last Screen Video picture decoded, kept until the reader goes.
  std::vector<u8> m_image;
};

#endif  // VIDEO_STORE_FLV_READER_H
