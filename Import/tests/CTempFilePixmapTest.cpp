// The temporary-file pixmap over pictures of the test's own and memory
// pixmaps of the built OrvanComponents: rows and profile read back as the
// source gave them, the file gone with the last reference.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CTempFilePixmap.h"
#include "IPixmap.h"
#include "OpenTemporaryFiles.h"
#include "TestUnknown.h"
#include "comsComponentsFactory.h"

namespace {

// A picture that answers IICCPixmap, or only IPixmap; rows packed, 16-bit
// samples in host order. `infoFails` makes getInfo fail.
class CPicture : public CTestCounted<IICCPixmap>, public IPixmap {
 public:
  // The choice of icc decides which interface id the base answers to. The pixels follow a pattern
  // that differs from byte to byte, so a shifted row or column does not look like the right one.
  CPicture(unsigned bits, unsigned width, unsigned height, tICCColorSpace colorSpace, bool icc,
           std::string profile = {})
      : CTestCounted(icc ? IID_IICCPixmap : IID_IPixmap),
        bits(bits),
        width(width),
        height(height),
        colorSpace(colorSpace),
        profile(std::move(profile)) {
    pixels.resize(pixmapRowBytes(width, bits) * height);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = u8(i * 37 + i / 7);
  }
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    // The class has two interface bases, and the cast picks the IPixmap one before the address
    // becomes a void pointer. Other ids go to the base, which knows the id given to the
    // constructor.
    if (iid != IID_IPixmap) return CTestCounted::QueryInterface(iid, out);
    *out = static_cast<IPixmap*>(this);
    AddRef();
    return kcomSuccess;
  }
  // Both bases declare AddRef and Release; these overrides send them to the one count, whichever
  // interface the caller holds.
  u32 AddRef() override { return CTestCounted::AddRef(); }
  u32 Release() override { return CTestCounted::Release(); }
  tResultCode getProfileSize(unsigned* size) override {
    *size = unsigned(profile.size());
    return kcomSuccess;
  }
  tResultCode getProfileData(void* buffer, unsigned size) override {
    std::memcpy(buffer, profile.data(), std::min<size_t>(size, profile.size()));
    return kcomSuccess;
  }
  // With the pointer form refused, the profile can only be had by its size and then a copy of its
  // bytes.
  tResultCode getProfileDataPtr(const unsigned char**) override { return kcomNotImplemented; }
  tResultCode releaseProfileDataPtr() override { return kcomNotImplemented; }
  tResultCode getInfo(unsigned* b, unsigned* w, unsigned* h, tICCColorSpace* c) override {
    *c = colorSpace;
    return getInfo(b, w, h);
  }
  tResultCode getInfo(unsigned* b, unsigned* w, unsigned* h) override {
    *b = bits;
    *w = width;
    *h = height;
    // The outputs are filled even when the call fails, so a reader that ignored the result would
    // go on with plausible numbers.
    return infoFails ? kcomFailure : kcomSuccess;
  }
  // Whole rows only: the copy reads row by row.
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned size,
                              void* buffer) override {
    // The size is worked out in 64 bits, and the buffer may be larger than the rows need but not
    // smaller.
    const u64 rowBytes = pixmapRowBytes(width, bits);
    if (left != 0 || right != width || bottom > height || top >= bottom || size < rowBytes * (bottom - top))
      return kcomFailure;
    std::memcpy(buffer, pixels.data() + rowBytes * top, rowBytes * (bottom - top));
    return kcomSuccess;
  }
  tResultCode getQuality(int* quality) override {
    *quality = 1;
    return kcomSuccess;
  }
  tResultCode setQuality(int) override { return kcomSuccess; }

  const unsigned bits, width, height;
  const tICCColorSpace colorSpace;
  const std::string profile;
  std::vector<u8> pixels;
  bool infoFails = false;

 private:
  // The pictures are local variables of the tests, so the last release must not delete them.
  void released(u32) override {}
};

// The bits of `rows` (packed rows of `width` pixels) in columns left to
// right - 1 of rows top to bottom - 1, packed again.
std::vector<u8> rectOf(const std::vector<u8>& rows, unsigned bits, unsigned width, unsigned left, unsigned top,
                       unsigned right, unsigned bottom) {
  // The source and the result have different row lengths. Pixels are moved bit by bit so that one
  // loop serves every depth: for column 2 of a 1-bit row, from is 2, the mask is 0x20, and the bit
  // lands at 0x80 of the result.
  const u64 stride = pixmapRowBytes(width, bits), rowBytes = pixmapRowBytes(right - left, bits);
  std::vector<u8> out(rowBytes * (bottom - top), 0);
  for (unsigned y = top; y < bottom; ++y)
    for (u64 bit = 0; bit < u64(right - left) * bits; ++bit) {
      const u64 from = u64(left) * bits + bit;
      if (rows[y * stride + from / 8] & (0x80 >> (from % 8))) out[(y - top) * rowBytes + bit / 8] |= u8(0x80 >> (bit % 8));
    }
  return out;
}

// `rows` with the bits past the last pixel of each row cleared: they carry
// nothing.
std::vector<u8> withoutPadding(std::vector<u8> rows, unsigned bits, unsigned width) {
  const u64 rowBytes = pixmapRowBytes(width, bits);
  // This is how many bits of the last byte carry pixels. For 13 pixels of 1 bit it is 5, and
  // 0xFF00 >> 5 cut to a byte is 0xF8, which keeps the upper five. At 0 the last byte is full and
  // must not be masked.
  const unsigned used = unsigned((u64(width) * bits) % 8);
  if (used == 0) return rows;
  for (u64 end = rowBytes; end <= rows.size(); end += rowBytes) rows[end - 1] &= u8(0xFF00 >> used);
  return rows;
}

}  // namespace

TEST(CTempFilePixmap, ReadsBackTheSourcesRowsByRectangle) {
  const struct {
    unsigned bits, width, height;
    tICCColorSpace colorSpace;
    bool icc;
    const char* profile;
  } cases[] = {
      {48, 7, 5, 6, true, "an ICC profile's bytes"},  // 16-bit RGB with its profile
      {40, 3, 4, 19, true, ""},                       // CMYK+alpha
      {24, 9, 3, 6, false, ""},
      {1, 13, 3, 14, false, ""},  // line art: rectangles start inside a byte
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    CPicture source(c.bits, c.width, c.height, c.colorSpace, c.icc, c.profile);
    CInterfacePtr<IPixmap> copy;
    // newObject reads the source here; afterwards the copy must give the same rows by itself.
    ASSERT_EQ(1, CTempFilePixmap::newObject(static_cast<IPixmap*>(&source), &copy));
    unsigned bits = 0, width = 0, height = 0;
    ASSERT_EQ(kcomSuccess, copy->getInfo(&bits, &width, &height));
    EXPECT_EQ(c.bits, bits);
    EXPECT_EQ(c.width, width);
    EXPECT_EQ(c.height, height);
    CInterfacePtr<IICCPixmap> managed;
    // The copy offers the ICC interface exactly when its source did, which the profile checks
    // below depend on.
    EXPECT_EQ(c.icc, copy->QueryInterface(IID_IICCPixmap, reinterpret_cast<void**>(&managed)) == kcomSuccess);
    if (managed) {
      tICCColorSpace colorSpace = 0;
      ASSERT_EQ(kcomSuccess, managed->getInfo(&bits, &width, &height, &colorSpace));
      EXPECT_EQ(c.colorSpace, colorSpace);
      unsigned size = 0;
      ASSERT_EQ(kcomSuccess, managed->getProfileSize(&size));
      std::string profile(size, '\0');
      ASSERT_EQ(kcomSuccess, managed->getProfileData(profile.data(), size));
      EXPECT_EQ(c.profile, profile);
    }
    // The whole picture, then one without its first column and its first and last rows, then a
    // single pixel. Pixel 2, 2 exists in each case, as no picture is smaller than 3 x 3.
    const unsigned rects[][4] = {{0, 0, c.width, c.height}, {1, 1, c.width, c.height - 1}, {2, 2, 3, 3}};
    for (const auto& r : rects) {
      const std::vector<u8> expected = rectOf(source.pixels, c.bits, c.width, r[0], r[1], r[2], r[3]);
      // The buffer has exactly the size of the packed rectangle, and its fill makes bytes that
      // were never written stand out.
      std::vector<u8> read(expected.size(), 0xEE);
      ASSERT_EQ(kcomSuccess, copy->getPixelsInRect(r[0], r[1], r[2], r[3], unsigned(read.size()), read.data()));
      // Only the copy's bytes need their padding cleared; rectOf starts from zeros and sets pixel
      // bits only.
      EXPECT_EQ(expected, withoutPadding(read, c.bits, r[2] - r[0])) << r[0] << "," << r[1];
    }
    // A rectangle outside the picture, or a buffer too small for it.
    std::vector<u8> buffer(4096);
    // One column too many is refused for the rectangle itself, since 4096 bytes would hold that
    // row at each depth used here.
    EXPECT_EQ(kcomFailure, copy->getPixelsInRect(0, 0, c.width + 1, 1, unsigned(buffer.size()), buffer.data()));
    EXPECT_EQ(kcomFailure, copy->getPixelsInRect(0, 0, c.width, c.height, 1, buffer.data()));
    // The copy holds no reference to its source.
    copy = nullptr;
    managed = nullptr;
  }
}

TEST(CTempFilePixmap, TheFileGoesWithTheLastReference) {
  CPicture source(24, 4, 4, 6, false);
  // Files of the same name pattern may already be open, so the test looks only at what was added
  // since this moment.
  const std::set<std::string> before = openTemporaryFiles("Orvan", ".tmp");
  CInterfacePtr<IPixmap> copy;
  ASSERT_EQ(1, CTempFilePixmap::newObject(static_cast<IPixmap*>(&source), &copy));
  std::set<std::string> made;
  for (const std::string& file : openTemporaryFiles("Orvan", ".tmp"))
    if (!before.count(file)) made.insert(file);
  ASSERT_EQ(1u, made.size());
  const std::string file = *made.begin();
  EXPECT_TRUE(std::filesystem::exists(file));
  // The second pointer shares the object, so clearing the first must leave the file where it is.
  CInterfacePtr<IPixmap> second = copy;
  copy = nullptr;
  EXPECT_TRUE(std::filesystem::exists(file));
  second = nullptr;
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(CTempFilePixmap, ASourceThatCannotBeReadGivesNone) {
  CPicture failing(24, 4, 4, 6, true);
  failing.infoFails = true;
  // A width of 0 passes getInfo without an error, so newObject has to refuse the empty picture on
  // its size.
  CPicture empty(24, 0, 4, 6, false);
  CTestUnknown neither;
  // The casts go through IPixmap to name one path to IUnknown. The last source is neither kind of
  // pixmap, so it fails before any picture is read.
  for (IUnknown* source : {static_cast<IUnknown*>(static_cast<IPixmap*>(&failing)),
                           static_cast<IUnknown*>(static_cast<IPixmap*>(&empty)), static_cast<IUnknown*>(&neither)}) {
    CInterfacePtr<IPixmap> copy;
    EXPECT_EQ(0, CTempFilePixmap::newObject(source, &copy));
    EXPECT_FALSE(copy);
  }
}
