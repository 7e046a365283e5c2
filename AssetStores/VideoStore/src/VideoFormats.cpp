// videoFormatOf (VideoFormats.h): a video's format code from its first
// bytes and its name extension. The cheap tests of the
// first word come first; the readers' probes follow in an order where the
// stricter formats are asked before the looser ones, so that the name
// extension "mp4" decides only what no content test claimed.

#include "AVIReader.h"
#include "CByteReader.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "DataReading.h"
#include "FLVReader.h"
#include "FlicReader.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "IVideoAssetAccess.h"
#include "MKVReader.h"
#include "MPEGReader.h"
#include "MTVReader.h"
#include "MXFReader.h"
#include "SMVReader.h"
#include "VIVOReader.h"
#include "VideoFormats.h"
#include "VideoReader.h"
#include "uStringUtils.h"

namespace {

constexpr u64 kShortestVideo = 5;
// Six transport packets of 188 bytes: less is never taken for a stream.
constexpr u64 kShortestTransportStream = 6 * 188;

constexpr u32 kPackHeader = 0x000001BA;
constexpr u32 kVideoPacket = 0x000001E0;
constexpr u32 kSequenceHeader = 0x000001B3;
constexpr u32 kPVA1 = 0x41560100;
constexpr u32 kPVA2 = 0x41560200;
constexpr u32 kGIF = 0x47494638;  // "GIF8"
constexpr u32 kRIFF = 0x52494646;
constexpr u32 kAVI = 0x41564920;   // "AVI "
constexpr u32 kLIST = 0x4C495354;

bool extensionIs(const CXString& extension, const char* wanted) {
  return extension.compareTo(CXString(wanted), kStringCompareIgnoreCase) == 0;
}

// The big-endian word at `offset`; false when the stream is shorter.
bool wordAt(IDataStream* stream, u64 offset, u32* word) {
  u8 bytes[4];
  if (stream->setPos(offset) != kcomSuccess || !CDataReading::moveAndRead8(stream, 0, bytes, sizeof bytes)) {
    return false;
  }
  CByteReader reader(bytes, sizeof bytes);
  *word = reader.readBE32();
  return true;
}

// The code of the MPEG family and its containers, kVideoNone when the
// stream is none of them.
u32 mpegFormat(IDataStream* stream, u32 first, u64 size) {
  if (first == kPackHeader || first == kVideoPacket) return kVideoMPEGProgram;
  if (first == kSequenceHeader) return kVideoMPEGElementary;
  if ((first >> 24) == 0x47 && first != kGIF && size >= kShortestTransportStream &&
      CMPEGReader::isTransportStream(stream)) {
    return kVideoMPEGTransport;
  }
  int isMPEG2 = 0;
  if (first == kPVA1 || first == kPVA2 || CMPEGReader::isGXF(stream, &isMPEG2)) return kVideoMPEGElementary;
  return kVideoNone;
}

// The code of the formats of the other readers and the movie layer. FLV,
// Matroska and Vivo files have readers of their own and are described as
// the containers the movie layer opens are.
u32 otherFormat(IDataStream* stream, const CXString& extension) {
  if (CSMVReader::isSMV(stream)) return kVideoSMV;
  if (CMTVReader::isMTV(stream)) return kVideoMTV;
  if (CMTVReader::isNXV(stream)) return kVideoNXV;
  if (CVideoReader::isWMVStream(stream)) return kVideoWindowsMedia;
  if (extensionIs(extension, "yuv")) return kVideoRawYUV;
  if (CVideoReader::isMOV(stream) || CVideoReader::isQT(stream) || CVideoReader::isMPEGQT(stream) ||
      extensionIs(extension, "mp4") || CVideoReader::isDV(stream) || CVideoReader::isSWF(stream) ||
      CFlicReader::isFlic(stream) || CVideoReader::is3GP(stream, 0) || CAVIReader::isAVI(stream, 0) ||
      CFLVReader::isFLV(stream) || CMKVReader::isMKVStream(stream) || CVIVOReader::isVivo(stream)) {
    return kVideoMovie;
  }
  if (CMXFReader::isMXF(stream)) return kVideoMXF;
  return kVideoNone;
}

// An AVI file that the movie layer's tests missed: "RIFF", then "AVI "
// and "LIST".
bool isRIFFAVI(IDataStream* stream, u32 first) {
  u32 form = 0, chunk = 0;
  return first == kRIFF && wordAt(stream, 8, &form) && wordAt(stream, 12, &chunk) && form == kAVI && chunk == kLIST;
}

}  // namespace

bool videoFormatOf(IAssetAccess* access, u32* format) {
  *format = kVideoNone;
  if (!access) return false;
  CInterfacePtr<IVideoAssetAccess> shot;
  if (access->QueryInterface(IID_IVideoAssetAccess, reinterpret_cast<void**>(&shot)) == kcomSuccess) {
    u32 code = kVideoNone;
    if (shot->getFileType(&code) != kcomSuccess) return false;
    *format = code;
    return true;
  }
  unsigned short* units = nullptr;
  if (access->getFileNameExtension(&units) != kcomSuccess) {
    uStringDispose(units);
    return false;
  }
  const CXString extension(units);
  uStringDispose(units);
  if (extensionIs(extension, "tmp")) return false;

  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  u32 first = 0;
  if (access->getDataStream(0, &stream) != kcomSuccess || !stream || stream->getSize(&size) != kcomSuccess ||
      size < kShortestVideo || !wordAt(stream, 0, &first)) {
    return false;
  }
  u32 code = mpegFormat(stream, first, size);
  // The tests share the one stream opened here.
  if (code == kVideoNone) code = otherFormat(stream, extension);
  if (code == kVideoNone && isRIFFAVI(stream, first)) code = kVideoMovie;
  *format = code;
  return code != kVideoNone;
}
