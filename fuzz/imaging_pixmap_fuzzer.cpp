// The imaging pixmap's picture over previews of any size, depth, colour
// space and profile bytes: the input gives the description, a profile and
// then the pixel bytes; the preview refuses every request that reaches
// outside the picture or claims a buffer smaller than its rows, and touches
// every byte it is given, so that the address sanitizer sees a claim larger
// than the buffer. The picture is then copied for display, read by a
// rectangle and edited. Nothing may crash or write outside its buffers.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "IPixmap.h"
#include "items/CImagingPicture.h"

namespace {

// Pixels a picture may have, so that one run stays short.
constexpr uint64_t kAreaLimit = 1u << 16;

class tInput {
 public:
  tInput(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  uint32_t take(int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | (m_at < m_size ? m_data[m_at++] : 0);
    return value;
  }
  std::vector<uint8_t> takeBytes(size_t count) {
    count = count < m_size - m_at ? count : m_size - m_at;
    std::vector<uint8_t> bytes(m_data + m_at, m_data + m_at + count);
    m_at += count;
    return bytes;
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
};

class FuzzPreview : public IICCPixmap {
 public:
  FuzzPreview(unsigned bits, unsigned width, unsigned height, tICCColorSpace colorSpace, std::vector<uint8_t> profile,
              std::vector<uint8_t> pixels)
      : m_bits(bits), m_width(width), m_height(height), m_colorSpace(colorSpace), m_profile(std::move(profile)),
        m_pixels(std::move(pixels)) {}

  tResultCode QueryInterface(const _GUID&, void**) override { return kcomNoInterface; }
  u32 AddRef() override { return 2; }
  u32 Release() override { return 1; }
  tResultCode getProfileSize(unsigned* size) override {
    *size = unsigned(m_profile.size());
    return kcomSuccess;
  }
  tResultCode getProfileData(void* buffer, unsigned size) override {
    std::memcpy(buffer, m_profile.data(), size < m_profile.size() ? size : m_profile.size());
    return kcomSuccess;
  }
  tResultCode getProfileDataPtr(const unsigned char**) override { return kcomNotImplemented; }
  tResultCode releaseProfileDataPtr() override { return kcomNotImplemented; }
  tResultCode getInfo(unsigned* bits, unsigned* width, unsigned* height, tICCColorSpace* colorSpace) override {
    *bits = m_bits, *width = m_width, *height = m_height, *colorSpace = m_colorSpace;
    return kcomSuccess;
  }
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned size,
                              void* buffer) override {
    if (left > right || right > m_width || top > bottom || bottom > m_height) return kcomFailure;
    const uint64_t rows = pixmapRowBytes(right - left, m_bits) * (bottom - top);
    if (rows > size) return kcomFailure;
    auto* const out = static_cast<uint8_t*>(buffer);
    for (uint64_t at = 0; at < size; ++at) out[at] = m_pixels.empty() ? 0 : m_pixels[at % m_pixels.size()];
    return kcomSuccess;
  }

 private:
  unsigned m_bits, m_width, m_height;
  tICCColorSpace m_colorSpace;
  std::vector<uint8_t> m_profile, m_pixels;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const unsigned kDepths[] = {1, 2, 4, 8, 16, 24, 32, 40, 48, 64};
  tInput input(data, size);
  const unsigned bits = kDepths[input.take(1) % 10];
  const unsigned width = input.take(2), height = input.take(2);
  if (uint64_t(width) * height > kAreaLimit) return 0;
  const tICCColorSpace colorSpace = input.take(1) % 24;
  const unsigned operation = input.take(1);
  std::vector<uint8_t> profile = input.takeBytes(input.take(2));
  FuzzPreview preview(bits, width, height, colorSpace, std::move(profile), input.takeBytes(SIZE_MAX));

  CImagingPicture picture;
  if (!picture.load(&preview, nullptr)) return 0;
  std::vector<uint8_t> display(uint64_t(width) * height * 4 + 1);
  picture.copyTo(display.data(), unsigned(display.size() - 1));
  std::vector<uint8_t> rect(pixmapRowBytes(width, bits) * height);
  picture.getPixelsInRect(width / 3, height / 3, width, height, unsigned(rect.size()), rect.data());
  switch (operation % 6) {
    case 0:
      picture.adjustGamma(1.7, operation & 8, nullptr, 0);
      break;
    case 1:
      picture.adjustBrightnessContrast(0.3, -0.4, operation & 8, display.data(), unsigned(display.size() - 1));
      break;
    case 2:
      picture.rotate(int(operation >> 3));
      break;
    case 3:
      picture.scale(width / 2 + 1, height / 2 + 1);
      break;
    case 4:
      picture.crop(width / 4, height / 4, width / 2, height / 2);
      break;
    default:
      picture.filter(upmFilterType(operation % 6), 1.5, 0.5, nullptr, 0);
      break;
  }
  std::vector<uint8_t> after(display.size());
  if (picture.getInfo(nullptr, nullptr, nullptr, nullptr)) picture.copyTo(after.data(), unsigned(after.size() - 1));
  return 0;
}
