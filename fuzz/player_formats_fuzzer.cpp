// Feeds arbitrary bytes to the readers of the animation, portable-player
// and raw video formats. So far the FLIC reader, over the whole input, and
// the raw YUV reader, whose file name is the input's first line and its
// frames the rest. Besides running clean it checks what the readers
// promise: a FLIC is described exactly when it is recognised; a YUV name
// taken gives even dimensions of at most 16384 and a positive frame rate,
// the file it describes holds whole frames, and a preview is a picture of
// the name's size.

#include <cstddef>
#include <cstdint>
#include <string>

#include "CXString.h"
#include "FlicReader.h"
#include "FuzzBytesAsset.h"
#include "FuzzCheck.h"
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
  if (reader.getYUVPreview(&preview, width, height, rate, u32(size % 7))) {
    unsigned bits = 0, shownWidth = 0, shownHeight = 0;
    preview->getInfo(&bits, &shownWidth, &shownHeight);
    fuzzCheck(bits == 24 && shownWidth == width && shownHeight == height);
    preview->Release();
  }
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
  readFlic(data, size);
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const size_t line = bytes.find('\n');
  if (line == std::string::npos) return 0;
  readYUV(bytes.substr(0, line), data + line + 1, size - line - 1);
  return 0;
}
