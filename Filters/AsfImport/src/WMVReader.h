// CWMVReader: the header of a Windows Media file (the header object of the
// Advanced Systems Format and the objects inside it): picture size, play
// duration, frame rate, bit rates, the audio format, the content
// description, a few extended content descriptors, the codec list and the
// variable-bit-rate flags. Only the header is read; the movie's frames come
// from the movie services. One reader serves one read of one file.
//
// The header object is read whole (its size checked against the stream)
// and parsed through CByteReader: an object whose sizes or lengths run past
// what holds it, an odd UTF-16 length, a known descriptor of an unexpected
// value type or a metadata value longer than 0xFFFF makes the whole header
// unreadable, with every value reset. The data object's header after it is
// read too, for the end of the packets it declares.

#ifndef WMV_READER_H
#define WMV_READER_H

#include <string>

#include "CXString.h"
#include "OrvanTypes.h"

class CByteReader;
class IAssetAccess;
class IDataStream;
class IPixmap;
class IUnknown;

class CWMVReader {
 public:
  // The extended content descriptors kept as strings and as numbers.
  enum { kApplication, kSDKVersion, kSDKNeeded, kStringDescriptors };
  enum { kAspectRatioX, kAspectRatioY, kNumberDescriptors };
  // The content description's strings.
  enum { kTitle, kAuthor, kCopyright, kDescription, kRating, kContentStrings };

  // What a codec list entry of a video or audio codec gives.
  struct tCodec {
    CXString name;
    CXString description;
    std::string information;  // up to its first zero byte
  };

  CWMVReader() { reset(); }
  CWMVReader(const CWMVReader&) = delete;
  CWMVReader& operator=(const CWMVReader&) = delete;

  // Whether the data stream of `access` is longer than 16 bytes and starts
  // with the header object's GUID.
  static int isWMV(IAssetAccess* access);
  // Reads the header of the data stream of `access`; 0, with every value
  // reset, when it cannot be read.
  int initialize(IAssetAccess* access);
  int initialize(IDataStream* stream);
  bool valid() const { return m_valid; }
  // Whether the header names an audio and a video stream. REQUIRES: valid().
  bool hasAudio() const { return m_audioStream != 0; }
  bool hasVideo() const { return m_videoStream != 0; }
  // Where the data object that follows the header says the packets end,
  // and the stream's size: a data object running past the stream is a file
  // cut short. 0 when no data object follows the header. REQUIRES: valid().
  u64 dataEnd() const { return m_dataEnd; }
  u64 streamSize() const { return m_streamSize; }

  // Each getter answers valid() and fills its outputs only when valid.
  // Pixels and dots per inch.
  int getImageSizes(u32* width, u32* height, double* horizontalResolution, double* verticalResolution) const;
  // Units of 100 ns, and frames per second (0 when not known).
  int getWMVInfo(u64* playDuration, double* frameRate) const;
  // Bit/s, channels, Hz.
  int getWMVDataRates(u32* maximum, u32* video, u32* audio, u32* channels, u32* samplesPerSecond) const;
  // The content description's strings (kTitle ...), the descriptors, the
  // codecs and the variable-bit-rate flags.
  int getDescriptors(const CXString** content, const CXString** strings, const u32** numbers, const tCodec** videoCodec,
                     const tCodec** audioCodec, bool* videoIsVBR, bool* audioIsVBR) const;
  // The frame at `seconds` of the movie, through the movie services, with
  // the asset-store manager of `host` for assets that are no local file.
  int getPreview(IPixmap** pixmap, u32 seconds, IUnknown* host) const;

 private:
  static constexpr u32 kStreams = 128;

  void reset();
  int readHeader(CByteReader& header);
  int readObject(CByteReader& objects);
  void readFileProperties(CByteReader& data);
  void readStreamProperties(CByteReader& data);
  void readStreamBitrates(CByteReader& data);
  void readCodecList(CByteReader& data);
  int readContentDescription(CByteReader& data);
  int readExtendedContentDescription(CByteReader& data);
  int readHeaderExtension(CByteReader& data);
  void readExtendedStreamProperties(CByteReader& data);
  int readMetadata(CByteReader& data);
  // The per-stream values gathered while the streams were not known.
  void applyStreamTables();
  bool streamsKnown() const { return m_audioStream && m_videoStream; }

  // The data object's end after a header of `headerSize` bytes, or 0.
  static u64 readDataEnd(IDataStream* stream, u64 headerSize);

  IAssetAccess* m_access = nullptr;  // borrowed, for getPreview
  bool m_valid = false;
  u64 m_dataEnd = 0, m_streamSize = 0;
  u32 m_width = 0, m_height = 0;
  double m_horizontalResolution = 72.0, m_verticalResolution = 72.0;
  double m_frameRate = 0;
  u64 m_numberOfFrames = 0;
  u16 m_audioStream = 0, m_videoStream = 0;
  u64 m_playDuration = 0;
  u32 m_maximumBitRate = 0, m_videoBitRate = 0, m_audioBitRate = 0;
  CXString m_content[kContentStrings];
  CXString m_strings[kStringDescriptors];
  u32 m_numbers[kNumberDescriptors] = {};
  tCodec m_videoCodec, m_audioCodec;
  bool m_videoIsVBR = false, m_audioIsVBR = false;
  u64 m_videoFrames = 0, m_audioFrames = 0;
  u16 m_channels = 0, m_bitsPerSample = 0;
  u32 m_samplesPerSecond = 0, m_averageBytesPerSecond = 0;
  u32 m_streamBitRate[kStreams] = {};
  double m_streamFrameRate[kStreams] = {};
  bool m_streamIsVBR[kStreams] = {};
  u64 m_streamFrames[kStreams] = {};
};

#endif  // WMV_READER_H
