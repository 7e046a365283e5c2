// Feeds arbitrary bytes to the readers of the animation, portable-player
// and raw video formats: the AVI, FLIC, MTV, NXV and SMV readers over the
// whole input, and the raw YUV reader, whose file name is the input's first
// line and its frames the rest. Besides running clean it checks what the
// readers promise (and the raw frame decoder reads the frames the readers
// describe, at an index past the last too): an AVI is of one kind at most
// (XVID's 4 also 5); a FLIC
// is described exactly when it is recognised; MTV and NXV properties come
// only from files of their signature; every preview is a 24-bit picture of
// the size asked for; an SMV's frames fill its blocks; a YUV name taken
// gives even dimensions of at most 16384 and a positive frame rate, and the
// file it describes holds whole frames.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "AVIReader.h"
#include "CXString.h"
#include "FlicReader.h"
#include "FuzzBytesAsset.h"
#include "FuzzCheck.h"
#include "MTVReader.h"
#include "SMVReader.h"
#include "VideoTmpFileHandling.h"
#include "YUVReader.h"

namespace {

// A named file over the fuzz input's bytes.
class CNamedBytesAsset final : public CAssetAccessStub {
 public:
  CNamedBytesAsset(const std::string& name, IDataStream* stream) : m_name(name), m_stream(stream) {}

  tResultCode QueryInterface(const _GUID&, void** out) override {
    *out = nullptr;
    return kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode getNameInContainer(unsigned short** name) override {
    return CXString(m_name.c_str()).getNewUString(name) ? kcomSuccess : kcomFailure;
  }
  int hasDataStream() override { return 0; }
  tResultCode getDataStream(int, IDataStream** out) override {
    *out = m_stream;
    return kcomSuccess;
  }

 private:
  std::string m_name;
  IDataStream* m_stream;
};

// The raw frame of `kind` at `index`, into a buffer of the picture's size
// (none is asked for above 16 MiB of pixels).
void readRawFrame(IDataStream* stream, u32 width, u32 height, u32 kind, u64 index, tMTVInfo mtv, tSMVJPEGInfo smv) {
  if (u64(width) * height > (u64(1) << 24) / 3) return;
  std::vector<u8> rgb(size_t(width) * height * 3);
  CVideoTmpFileHandling::getFrame(stream, width, height, kind, index, mtv, smv, rgb.data());
}

// A preview, when made, is a 24-bit picture of the size asked for.
void checkPreview(int made, IPixmap* preview, u32 width, u32 height) {
  fuzzCheck(made == (preview != nullptr));
  if (!preview) return;
  unsigned bits = 0, shownWidth = 0, shownHeight = 0;
  preview->getInfo(&bits, &shownWidth, &shownHeight);
  fuzzCheck(bits == 24 && shownWidth == width && shownHeight == height);
  preview->Release();
}

void readAVI(const uint8_t* data, size_t size) {
  CBytesStream stream(data, size);
  int kinds = 0;
  for (int kind = -1; kind <= 5; ++kind) kinds += CAVIReader::isAVI(&stream, kind);
  fuzzCheck(kinds <= 1 || (kinds == 2 && CAVIReader::isAVI(&stream, 4) && CAVIReader::isAVI(&stream, 5)));
  CAVIReader reader(static_cast<IDataStream*>(&stream));
  double rate = 0;
  u32 width = 0, height = 0, maxBytes = 0, videoBitRate = u32(size), audioBitRate = u32(size / 2), sampleRate = 0;
  u16 channels = 0;
  CVideoCodecInfo videoCodec;
  CAudioCodecInfo audioCodec;
  reader.readAVIMetadata(nullptr, &rate, &width, &height, &maxBytes, &videoBitRate, &audioBitRate, &sampleRate,
                         &channels, &videoCodec, &audioCodec);
  fuzzCheck(videoCodec.code.getLength() <= 4 && audioCodec.code.getLength() <= 4);
}

// The MTV and NXV metadata, then a preview from what they gave.
void readMTV(const uint8_t* data, size_t size) {
  CBytesStream stream(data, size);
  CBytesAsset file(&stream);
  const int mtv = CMTVReader::isMTV(&file), nxv = CMTVReader::isNXV(&file);
  double duration = 0, rate = 0;
  u32 bitRate = 0, videoBitRate = 0, width = 0, height = 0, sampleRate = 0, audioBitRate = 0, date = 0;
  u16 channels = 0;
  tMTVInfo info;
  if (CMTVReader::getMTVMetadata(&file, &duration, &bitRate, &rate, &videoBitRate, &width, &height, &channels,
                                 &sampleRate, &audioBitRate, size % 2 ? &date : nullptr, &info)) {
    fuzzCheck(mtv && (channels == 1 || channels == 2));
  } else if (CMTVReader::getNXVMetadata(&file, &duration, &bitRate, &rate, &videoBitRate, &width, &height, &channels,
                                        &sampleRate, &audioBitRate, &info)) {
    fuzzCheck(nxv && rate > 0 && width > 0 && height > 0);
  } else {
    return;
  }
  IPixmap* preview = nullptr;
  const int made = CMTVReader::getMTVPreview(&file, &preview, rate, width, height, info, u32(size % 5), int(size % 2));
  checkPreview(made, preview, width, height);
  readRawFrame(&stream, width, height, mtv ? CVideoTmpFileHandling::kFrameMTV : CVideoTmpFileHandling::kFrameNXV,
               size % 3 ? size % 4 : ~u64(0), info, {});
}

void readSMV(const uint8_t* data, size_t size) {
  CBytesStream stream(data, size);
  CBytesAsset file(&stream);
  CSMVReader::isSMV(&file);
  double duration = 0, rate = 0;
  u32 width = 0, height = 0, bitRate = 0, videoBitRate = 0, audioBitRate = 0, sampleRate = 0;
  u16 channels = 0;
  tSMVJPEGInfo info;
  if (!CSMVReader::getSMVInfo(&file, &duration, &rate, &width, &height, &bitRate, &videoBitRate, &audioBitRate,
                              &channels, &sampleRate, &info)) {
    return;
  }
  fuzzCheck(info.blockSize > 0 && info.dataStart <= size &&
            u64(info.frames) == (size - info.dataStart + 3) / info.blockSize * info.framesPerBlock);
  IPixmap* preview = nullptr;
  checkPreview(CSMVReader::getSMVPreview(&file, &preview, rate, width, height, info, u32(size % 5)), preview, width,
               height);
  readRawFrame(&stream, width, height, CVideoTmpFileHandling::kFrameSMV, size % 3 ? size % 4 : ~u64(0), {}, info);
}

void readYUV(const std::string& name, const uint8_t* data, size_t size) {
  u32 width = 0, height = 0;
  double rate = 0;
  if (CYUVReader::parseName(name, &width, &height, &rate)) {
    fuzzCheck(width > 0 && width % 2 == 0 && width <= CYUVReader::kMaxDimension);
    fuzzCheck(height > 0 && height % 2 == 0 && height <= CYUVReader::kMaxDimension && rate > 0);
  }
  CBytesStream stream(data, size);
  CNamedBytesAsset file(name, &stream);
  CYUVReader reader(&file);
  double duration = 0;
  if (!reader.getYUVInfo(&duration, &rate, &width, &height, nullptr)) return;
  fuzzCheck(size % CYUVReader::frameSize(width, height) == 0);
  IPixmap* preview = nullptr;
  checkPreview(reader.getYUVPreview(&preview, width, height, rate, u32(size % 7)), preview, width, height);
  readRawFrame(&stream, width, height, CVideoTmpFileHandling::kFrameYUV, size % 3 ? size % 4 : ~u64(0), {}, {});
}

void readFlic(const uint8_t* data, size_t size) {
  CBytesStream stream(data, size);
  CNamedBytesAsset file("a.flc", &stream);
  const int recognised = CFlicReader::isFlic(&file);
  u32 width = 0, height = 0, bitRate = 0;
  u16 aspectX = 0, aspectY = 0;
  double duration = 0, rate = 0;
  fuzzCheck(recognised ==
            CFlicReader::getFlicMetadata(&file, &width, &height, &aspectX, &aspectY, &duration, &rate, &bitRate));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  readAVI(data, size);
  readFlic(data, size);
  readMTV(data, size);
  readSMV(data, size);
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const size_t line = bytes.find('\n');
  if (line == std::string::npos) return 0;
  readYUV(bytes.substr(0, line), data + line + 1, size - line - 1);
  return 0;
}
