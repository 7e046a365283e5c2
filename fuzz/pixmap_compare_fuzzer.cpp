// The class library's picture comparison and pixmap object over pictures
// of any size and depth (widths up to 2^24 + 255 among them): the input
// gives the sizes, depths and settings, then the pixel bytes. The pictures
// are synthetic and check every request: a rectangle outside the picture,
// or a buffer smaller than the rows it must hold, is refused; every byte
// of a buffer the callers claim is touched, so that the address sanitizer
// sees a claim larger than the buffer. Nothing may crash or write outside
// its buffers.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "CPixmap.h"
#include "CPixmapCompare.h"
#include "CStdArray.h"
#include "IPixmap.h"

namespace {

// Pixels a picture may have, so that one run stays short; a wider picture
// has one row.
constexpr uint64_t kAreaLimit = 1u << 20;

class tInput {
 public:
  tInput(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  uint32_t take(int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | (m_at < m_size ? m_data[m_at++] : 0);
    return value;
  }
  const uint8_t* rest() const { return m_data + m_at; }
  size_t restSize() const { return m_size - m_at; }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
};

class FakePixmap final : public IPixmap, public IPixmapOperations {
 public:
  FakePixmap(unsigned depth, unsigned width, unsigned height, const uint8_t* bytes, size_t count)
      : m_depth(depth), m_width(width), m_height(height), m_bytes(bytes), m_count(count) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid == IID_IPixmap) *out = static_cast<IPixmap*>(this);
    if (iid == IID_IPixmapOperations) *out = static_cast<IPixmapOperations*>(this);
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }

  tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) override {
    *bitsPerPixel = m_depth, *width = m_width, *height = m_height;
    return kcomSuccess;
  }
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                              void* buffer) override {
    if (!inside(left, top, right, bottom)) return kcomFailure;
    const uint64_t needed = pixmapRowBytes(right - left, m_depth) * (bottom - top);
    if (needed > bufferSize) return kcomFailure;
    auto* out = static_cast<uint8_t*>(buffer);
    for (uint64_t i = 0; i < needed; ++i) out[i] = m_count ? m_bytes[i % m_count] : uint8_t(i);
    return kcomSuccess;
  }
  tResultCode getQuality(int* quality) override {
    *quality = 1;
    return kcomSuccess;
  }
  tResultCode setQuality(int) override { return kcomSuccess; }

  tResultCode setInfo(unsigned, unsigned, unsigned) override { return kcomFailure; }
  tResultCode setPixmapInRect(IPixmap*, unsigned, unsigned, unsigned, unsigned) override { return kcomFailure; }
  tResultCode optimize() override { return kcomFailure; }
  tResultCode rotate(int) override { return kcomFailure; }
  tResultCode setPixelsInRect(unsigned bufferBits, unsigned bufferWidth, unsigned bufferHeight, unsigned bufferSize,
                              void* buffer, unsigned left, unsigned top, unsigned right, unsigned bottom) override {
    if (!inside(left, top, right, bottom)) return kcomFailure;
    const uint64_t needed = pixmapRowBytes(bufferWidth, bufferBits) * bufferHeight;
    if (needed > bufferSize) return kcomFailure;
    const auto* in = static_cast<const uint8_t*>(buffer);
    for (uint64_t i = 0; i < needed; ++i) m_checksum += in[i];
    return kcomSuccess;
  }
  tResultCode convertToNativeBitmap(void**) override { return kcomFailure; }
  tResultCode compressToPack(IPack**) override { return kcomFailure; }
  tResultCode compressToJPEG(double, IDataStream*) override { return kcomFailure; }
  tResultCode measurePixmap(int*, int*) override { return kcomFailure; }
  tResultCode flip(int, int) override { return kcomFailure; }
  tResultCode filter(const tIPixmapFilterParams&) override { return kcomFailure; }

 private:
  bool inside(unsigned left, unsigned top, unsigned right, unsigned bottom) const {
    return left <= right && top <= bottom && right <= m_width && bottom <= m_height;
  }

  unsigned m_depth, m_width, m_height;
  const uint8_t* m_bytes;
  size_t m_count;
  uint64_t m_checksum = 0;
};

unsigned depthOf(uint32_t choice) {
  static const unsigned kDepths[] = {1, 8, 16, 24, 32, 0, 48, 24};
  return kDepths[choice % 8];
}

// A width up to 2^24 + 255 and a height that keeps the area in bounds.
void sizeOf(tInput& input, unsigned* width, unsigned* height) {
  *width = input.take(3) + input.take(1);
  const uint64_t wanted = input.take(2);
  const uint64_t most = *width ? std::max<uint64_t>(1, kAreaLimit / *width) : kAreaLimit;
  *height = unsigned(wanted <= most ? wanted : most);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tInput input(data, size);
  unsigned w1, h1, w2, h2;
  const unsigned d1 = depthOf(input.take(1)), d2 = depthOf(input.take(1));
  sizeOf(input, &w1, &h1);
  sizeOf(input, &w2, &h2);
  CPixmapCompareParams params;
  params.noDiffColor = input.take(3);
  params.tolerance = input.take(2);
  const uint32_t flags = input.take(1);
  params.scaleToFit = flags & 1;
  params.blackOrWhiteBase = (flags >> 1) & 1;
  params.invert = (flags >> 2) & 1;
  const uint32_t resultDepthChoice = input.take(1);
  const uint32_t rect[4] = {input.take(4), input.take(4), input.take(4), input.take(4)};

  FakePixmap first(d1, w1, h1, input.rest(), input.restSize());
  FakePixmap second(d2, w2, h2, input.rest(), input.restSize() / 2);
  unsigned depth = 0, width = 0, height = 0;
  if (CPixmapCompare::getResultDimensions(&first, &second, params, &depth, &width, &height, nullptr) &&
      uint64_t(width) * height <= 2 * std::max<uint64_t>(kAreaLimit, width)) {
    // Mostly the size asked for, sometimes a deeper or a wrong one.
    const unsigned resultDepth = resultDepthChoice & 1 ? depthOf(resultDepthChoice >> 1) : depth;
    const unsigned resultWidth = resultDepthChoice & 0x80 ? width + 1 : width;
    FakePixmap result(resultDepth, resultWidth, height, nullptr, 0);
    CPixmapCompare::process(&first, &second, params, &result);
  }

  // The pixmap object's rectangle reads over the first picture.
  CPixmap* pixmap = nullptr;
  if (CPixmap::newObject(&first, &pixmap)) {
    CStdArray<unsigned char> pixels;
    pixmap->getPixelsInRect(rect[0] % (w1 + 2), rect[1] % (h1 + 2), rect[2] % (w1 + 2), rect[3] % (h1 + 2), &pixels);
    pixmap->getPixelsInRect(rect[0], rect[1], rect[2], rect[3], &pixels);
    pixmap->Release();
  }
  return 0;
}
