// What the converter's tests share: memory pixmaps and streams of the
// built OrvanComponents, a small IICCPixmap with pixels and a profile of
// the test's own, a stream that fails a chosen write, and memory handles
// filled from bytes.

#ifndef PIXELRECAST_TESTS_TEST_SUPPORT_H
#define PIXELRECAST_TESTS_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "Parameters.h"
#include "TestUnknown.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"

typedef CInterfacePtr<IPixmap> tPixmapRef;

// Parameters read from `text`, which must be accepted.
inline CParameters parametersOf(const char* text) {
  CParameters parameters;
  EXPECT_EQ(1, parameters.initFromString(CXString(text)));
  return parameters;
}
typedef CInterfacePtr<IDataStream> tStreamRef;

// A memory pixmap of `bitsPerPixel` holding `pixels` (packed rows).
inline tPixmapRef memoryPixmap(unsigned bitsPerPixel, unsigned width, unsigned height, std::vector<u8> pixels) {
  tPixmapRef pixmap;
  EXPECT_EQ(kcomSuccess, createMemoryPixmapInstance(&pixmap));
  CInterfacePtr<IPixmapOperations> operations;
  EXPECT_EQ(kcomSuccess, pixmap->QueryInterface(IID_IPixmapOperations, reinterpret_cast<void**>(&operations)));
  EXPECT_EQ(kcomSuccess, operations->setInfo(bitsPerPixel, width, height));
  if (!pixels.empty()) {
    EXPECT_EQ(kcomSuccess, operations->setPixelsInRect(bitsPerPixel, width, height, unsigned(pixels.size()),
                                                       pixels.data(), 0, 0, width, height));
  }
  return pixmap;
}

// `count` pixels of the bytes of `pixel`, one after another.
inline std::vector<u8> repeatedPixel(const std::vector<u8>& pixel, size_t count) {
  std::vector<u8> bytes;
  for (size_t i = 0; i < count; ++i) bytes.insert(bytes.end(), pixel.begin(), pixel.end());
  return bytes;
}

// Pixels with a gradient in each sample, so that coding faults show.
inline std::vector<u8> gradientPixels(unsigned bytesPerPixel, unsigned width, unsigned height) {
  std::vector<u8> bytes(size_t(bytesPerPixel) * width * height);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const size_t pixel = i / bytesPerPixel;
    bytes[i] = u8((pixel % width) * 7 + (pixel / width) * 3 + (i % bytesPerPixel) * 60);
  }
  return bytes;
}

inline tStreamRef memoryStream() {
  tStreamRef stream;
  EXPECT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
  return stream;
}

inline std::string streamBytes(IDataStream* stream) {
  u64 size = 0;
  EXPECT_EQ(kcomSuccess, stream->getSize(&size));
  std::string bytes(size, '\0');
  EXPECT_EQ(kcomSuccess, stream->setPos(0));
  if (size) {
    EXPECT_EQ(kcomSuccess, stream->read(bytes.data(), size));
  }
  return bytes;
}

// A memory handle that frees itself.
class CTestHandle {
 public:
  explicit CTestHandle(const std::string& bytes) {
    EXPECT_EQ(1, ommNewHdl(u32(bytes.size()), 0, &m_handle));
    if (!bytes.empty()) std::memcpy(*m_handle, bytes.data(), bytes.size());
  }
  ~CTestHandle() { ommDisposeHdl(m_handle); }
  CTestHandle(const CTestHandle&) = delete;
  CTestHandle& operator=(const CTestHandle&) = delete;
  unsigned char** get() const { return m_handle; }

 private:
  unsigned char** m_handle = nullptr;
};

// A pixmap in its own colour space: IICCPixmap with `pixels` as stored
// (16-bit samples in host order) and a profile, and IPixmap over the same
// info; with `answersICC` false a plain IPixmap of any depth. Lives on the
// test's stack.
class CTestICCPixmap : public CTestCounted<IICCPixmap>, public IPixmap {
 public:
  CTestICCPixmap(unsigned bitsPerPixel, unsigned width, unsigned height, tICCColorSpace colorSpace,
                 std::vector<u8> pixels, std::string profile = {}, bool answersICC = true)
      : CTestCounted(answersICC ? IID_IICCPixmap : IID_IPixmap),
        m_bits(bitsPerPixel),
        m_width(width),
        m_height(height),
        m_colorSpace(colorSpace),
        m_pixels(std::move(pixels)),
        m_profile(std::move(profile)) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid == IID_IPixmap) {
      *out = static_cast<IPixmap*>(this);
      AddRef();
      return kcomSuccess;
    }
    return CTestCounted::QueryInterface(iid, out);
  }
  u32 AddRef() override { return CTestCounted::AddRef(); }
  u32 Release() override { return CTestCounted::Release(); }

  tResultCode getProfileSize(unsigned* size) override {
    *size = unsigned(m_profile.size());
    return kcomSuccess;
  }
  tResultCode getProfileData(void* buffer, unsigned size) override {
    std::memcpy(buffer, m_profile.data(), std::min<size_t>(size, m_profile.size()));
    return kcomSuccess;
  }
  tResultCode getProfileDataPtr(const unsigned char** data) override {
    *data = reinterpret_cast<const unsigned char*>(m_profile.data());
    return kcomSuccess;
  }
  tResultCode releaseProfileDataPtr() override { return kcomSuccess; }
  tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height, tICCColorSpace* colorSpace) override {
    *colorSpace = m_colorSpace;
    return getInfo(bitsPerPixel, width, height);
  }
  tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) override {
    *bitsPerPixel = m_bits;
    *width = m_width;
    *height = m_height;
    return kcomSuccess;
  }
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                              void* buffer) override {
    const u64 rowBytes = pixmapRowBytes(right - left, m_bits);
    if (right > m_width || bottom > m_height || left >= right || top >= bottom ||
        bufferSize < rowBytes * (bottom - top) || (m_bits % 8 != 0 && left != 0)) {
      return kcomFailure;
    }
    const u64 stride = pixmapRowBytes(m_width, m_bits);
    for (unsigned y = top; y < bottom; ++y) {
      std::memcpy(static_cast<u8*>(buffer) + (y - top) * rowBytes, m_pixels.data() + y * stride + left * m_bits / 8,
                  rowBytes);
    }
    return kcomSuccess;
  }
  tResultCode getQuality(int* quality) override {
    *quality = 1;
    return kcomSuccess;
  }
  tResultCode setQuality(int) override { return kcomSuccess; }

 private:
  void released(u32) override {}

  unsigned m_bits;
  unsigned m_width;
  unsigned m_height;
  tICCColorSpace m_colorSpace;
  std::vector<u8> m_pixels;
  std::string m_profile;
};

// A memory stream whose `failingWrite`-th write (1 the first) and every
// later one fail; what was written before stays.
class CFailingStream : public CTestCounted<IDataStream> {
 public:
  explicit CFailingStream(unsigned failingWrite) : CTestCounted(IID_IDataStream), m_failingWrite(failingWrite) {}

  int32 getSize(u64* size) override { return m_stream->getSize(size); }
  int32 setSize(u64 size) override { return m_stream->setSize(size); }
  int32 getPos(u64* position) override { return m_stream->getPos(position); }
  int32 setPos(u64 position) override { return m_stream->setPos(position); }
  int32 movePos(int64 distance) override { return m_stream->movePos(distance); }
  int32 read(void* buffer, u64 count) override { return m_stream->read(buffer, count); }
  int32 write(const void* buffer, u64 count) override {
    if (++m_writes >= m_failingWrite) return int32(kcomFailure);
    return m_stream->write(buffer, count);
  }
  int32 flush() override { return m_stream->flush(); }

  std::string bytes() { return streamBytes(m_stream); }

 private:
  void released(u32) override {}

  tStreamRef m_stream = memoryStream();
  unsigned m_failingWrite;
  unsigned m_writes = 0;
};

// A pixmap of `bits` whose rows cannot be read; with `bits` 0 not even its
// info.
class CBrokenPixmap : public CTestCounted<IPixmap> {
 public:
  explicit CBrokenPixmap(unsigned bits) : CTestCounted(IID_IPixmap), m_bits(bits) {}
  tResultCode getInfo(unsigned* bits, unsigned* width, unsigned* height) override {
    *bits = m_bits;
    *width = *height = 4;
    return m_bits ? kcomSuccess : kcomFailure;
  }
  tResultCode getPixelsInRect(unsigned, unsigned, unsigned, unsigned, unsigned, void*) override { return kcomFailure; }
  tResultCode getQuality(int* quality) override {
    *quality = 1;
    return kcomSuccess;
  }
  tResultCode setQuality(int) override { return kcomSuccess; }

 private:
  void released(u32) override {}
  unsigned m_bits;
};

// A stream that keeps no bytes and starts at a chosen position.
class CPositionStream : public CTestCounted<IDataStream> {
 public:
  explicit CPositionStream(u64 position) : CTestCounted(IID_IDataStream), m_position(position) {}
  int32 getSize(u64* size) override {
    *size = m_position;
    return 0;
  }
  int32 setSize(u64) override { return 0; }
  int32 getPos(u64* position) override {
    *position = m_position;
    return 0;
  }
  int32 setPos(u64 position) override {
    m_position = position;
    return 0;
  }
  int32 movePos(int64 distance) override {
    m_position += distance;
    return 0;
  }
  int32 read(void*, u64) override { return int32(kcomFailure); }
  int32 write(const void*, u64 count) override {
    m_position += count;
    return 0;
  }
  int32 flush() override { return 0; }

 private:
  void released(u32) override {}
  u64 m_position;
};

#endif  // PIXELRECAST_TESTS_TEST_SUPPORT_H
