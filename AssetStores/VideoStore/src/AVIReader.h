// CAVIReader: RIFF AVI files. It recognises them and some of their codec
// families for the store's quick test, and reads the main header and the
// first two stream headers into the values the caller has not yet set (so
// that it can complete what another source already reported). Numbers are
// least significant byte first; four-character codes are compared byte by
// byte.
//
// Kinds of AVI (isAVI), taken from the file's first 1024 bytes:
//   -1  only 16 bytes, "RIFF", size, "AVI ", "LIST"
//    0  a CD-XA RIFF file ("CDXA" at 8, "fmt " at 12), or an AVI whose
//       first video handler is none of the codes below
//    1  video handler "DIV" and a digit
//    2  "goog" at offset 20
//    3  video handler "iv" and two digits
//    4  video handler "XVID" (also kind 5)

#ifndef VIDEO_STORE_AVI_READER_H
#define VIDEO_STORE_AVI_READER_H

#include "CInterfacePtr.h"
#include "CodecInfo.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "OrvanTypes.h"

class CAVIReader {
 public:
  // Opens the asset's data stream for reading.
  explicit CAVIReader(IAssetAccess* access);
  // Keeps a reference to the stream.
  explicit CAVIReader(IDataStream* stream);
  CAVIReader(const CAVIReader&) = delete;
  CAVIReader& operator=(const CAVIReader&) = delete;

  // 1 when the file is of the requested kind (see above).
  static int isAVI(IDataStream* stream, int kind);
  static int isAVI(IAssetAccess* access, int kind);

  // Reads the headers of the reader's stream; `duration` is not written.
  // Video and audio bit rates above the caller's maximum bytes per second
  // are cleared first. A frame rate not above 0 becomes 1000000 / the
  // microseconds per frame; maximum bytes per second, width and height take
  // the main header's values, then the video format's (the height's
  // magnitude: a negative one marks rows stored top first). For the first two
  // streams: an audio stream's handler fills an empty audio codec, its
  // format the channels when 0, the sample rate, and an audio bit rate of 0
  // (average bytes per second x 8); a video stream's handler, or else its
  // compression code, fills an empty video codec. Any other stream type, a
  // failed read or a chunk code or size that does not fit gives 0; values
  // written before stay written.
  int readAVIMetadata(double* duration, double* frameRate, u32* width, u32* height, u32* maxBytesPerSecond,
                      u32* videoBitRate, u32* audioBitRate, u32* sampleRate, u16* channels,
                      CVideoCodecInfo* videoCodec, CAudioCodecInfo* audioCodec);

 private:
  struct tOutputs;

  bool readMainHeader(tOutputs* out, u32* streams);
  bool readStreamList(tOutputs* out);

  CInterfacePtr<IDataStream> m_stream;
};

#endif  // VIDEO_STORE_AVI_READER_H
