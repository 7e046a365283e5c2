// The colour-managed pixmap: geometry, rectangles copied in and out through
// its interfaces, the profile's copy, take-over and lock counting, and its
// life in the module's object count.

#include "ColorSyncPixmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "OrvanModule.h"
#include "TestErrors.h"
#include "ommMemory.h"
#include "ummHandles.h"

namespace {

// Each test works on one pixmap that SetUp creates. m_icc holds the only counted reference, so it
// decides how long the object lives, while m_pixmap is a plain pointer for the calls made on the
// class itself.
class ColorSyncPixmap : public testing::Test {
 protected:
  void SetUp() override {
    m_pixmap = new CColorSyncPixmap;
    ASSERT_EQ(kcomSuccess, m_pixmap->ExternalQueryInterface(IID_IICCPixmap, reinterpret_cast<void**>(&m_icc)));
    // The reference that came with `new` is given up once m_icc has its own. The order matters:
    // released before the query, the object would lose its last reference and m_icc would be
    // filled from a dead object.
    m_pixmap->ExternalRelease();
  }

  // The local pointer gives its reference back on return, so the caller gets a borrowed interface
  // that must not be released. It stays usable because m_icc still holds the pixmap.
  IColorSyncPixmapOps* ops() {
    CInterfacePtr<IColorSyncPixmapOps> result;
    EXPECT_EQ(kcomSuccess, m_icc->QueryInterface(IID_IColorSyncPixmapOps, reinterpret_cast<void**>(&result)));
    return result;
  }

  CColorSyncPixmap* m_pixmap = nullptr;
  CInterfacePtr<IICCPixmap> m_icc;
};

// Makes a new handle with a copy of the bytes. The caller must dispose of it, unless a
// setProfileData call with a second argument of 1 takes it over.
unsigned char** handleOf(const std::string& bytes) {
  unsigned char** handle = nullptr;
  ummNewHdlFromPtr(bytes.data(), u32(bytes.size()), &handle);
  return handle;
}

// Reads the profile in two steps, size and then bytes. With no profile the size is 0 and the data
// call is skipped, because getProfileData fails in that state; the empty string then stands for
// "no profile".
std::string profileOf(IICCPixmap* icc) {
  unsigned size = 0;
  EXPECT_EQ(kcomSuccess, icc->getProfileSize(&size));
  std::string bytes(size, '\0');
  if (size) {
    EXPECT_EQ(kcomSuccess, icc->getProfileData(bytes.data(), size));
  }
  return bytes;
}

TEST_F(ColorSyncPixmap, SetInfoRefusesDepthsBelowOneByteAndKeepsNoPixels) {
  EXPECT_EQ(0, m_pixmap->setInfo(1, 10, 10, 14));
  u8 byte = 0;
  EXPECT_EQ(kcomFailure, m_icc->getPixelsInRect(0, 0, 1, 1, 1, &byte));
  EXPECT_EQ(unsigned(CColorSyncPixmap::kErrorBadRectangle), takeError());
  // The outputs start at 9 so that the zeros checked below must have been written by getInfo,
  // which succeeds even when no geometry was ever accepted.
  unsigned bits = 9, width = 9, height = 9;
  tICCColorSpace colorSpace = 9;
  EXPECT_EQ(kcomSuccess, m_icc->getInfo(&bits, &width, &height, &colorSpace));
  EXPECT_EQ(0u, bits);
  EXPECT_EQ(0u, width);

  ASSERT_EQ(1, m_pixmap->setInfo(24, 4, 3, 6));
  // A refused setInfo must leave the earlier geometry alone: the values read back are the 24, 4,
  // 3, 6 of the call before, not a mix with 4, 2, 2, 14.
  EXPECT_EQ(0, m_pixmap->setInfo(4, 2, 2, 14));
  EXPECT_EQ(kcomSuccess, m_icc->getInfo(&bits, &width, &height, &colorSpace));
  EXPECT_EQ((std::vector<unsigned>{24, 4, 3, 6}), (std::vector<unsigned>{bits, width, height, colorSpace}));
}

TEST_F(ColorSyncPixmap, ARectangleOfPackedRowsIgnoresTheRowBytesArgument) {
  ASSERT_EQ(1, m_pixmap->setInfo(24, 12, 2, 6));
  for (unsigned rowBytes : {0u, 30u, 36u, 1000u}) {
    std::string out(40, '#');
    // The rectangle is 10 pixels wide and one row high, so 10 * 3 = 30 bytes are written whatever
    // rowBytes says. The ten '#' after them show a write that runs on, and the zeros show that
    // setInfo leaves the pixels cleared.
    EXPECT_EQ(kcomSuccess, m_icc->getPixelsInRect(1, 1, 11, 2, rowBytes, out.data()));
    EXPECT_EQ(std::string(30, '\0') + std::string(10, '#'), out) << rowBytes;
  }
}

TEST_F(ColorSyncPixmap, CMYKPixelsRoundTripThroughTheOpsAndBothReaders) {
  ASSERT_EQ(1, m_pixmap->setInfo(32, 5, 4, 10));
  std::string image(5 * 4 * 4, '\0');
  // Stepping by 7 gives all 80 bytes different values, so a swapped channel, pixel or row cannot
  // pass the comparison.
  for (size_t i = 0; i < image.size(); ++i) image[i] = char(i * 7 + 3);
  ASSERT_EQ(kcomSuccess, ops()->setPixelsInRect(0, 0, 5, 4, image.data()));

  std::string whole(image.size(), '\0');
  EXPECT_EQ(kcomSuccess, m_icc->getPixelsInRect(0, 0, 5, 4, 0, whole.data()));
  EXPECT_EQ(image, whole);

  CInterfacePtr<IColorSyncPixmap> colorSync;
  ASSERT_EQ(kcomSuccess, m_icc->QueryInterface(IID_IColorSyncPixmap, reinterpret_cast<void**>(&colorSync)));
  std::string part(2 * 2 * 4, '\0');
  EXPECT_EQ(kcomSuccess, colorSync->getPixelsInRect(3, 1, 5, 3, 0, part.data()));
  // Right and bottom are exclusive: columns 3 and 4 of rows 1 and 2. The rows start at (5 + 3) * 4
  // = 32 and (10 + 3) * 4 = 52, and the 8 bytes from each arrive with no gap between them.
  EXPECT_EQ(image.substr((1 * 5 + 3) * 4, 8) + image.substr((2 * 5 + 3) * 4, 8), part);

  const std::string patch(2 * 2 * 4, 'x');
  ASSERT_EQ(kcomSuccess, ops()->setPixelsInRect(1, 2, 3, 4, patch.data()));
  EXPECT_EQ(kcomSuccess, m_icc->getPixelsInRect(0, 0, 5, 4, 0, whole.data()));
  std::string expected = image;
  // The patch covers columns 1 and 2 of rows 2 and 3, which are the 8 bytes at 44 and the 8 at 64.
  // Comparing the whole image also proves that the neighbouring pixels kept their values.
  expected.replace((2 * 5 + 1) * 4, 8, 8, 'x');
  expected.replace((3 * 5 + 1) * 4, 8, 8, 'x');
  EXPECT_EQ(expected, whole);
}

TEST_F(ColorSyncPixmap, RectanglesOutsideTheImageFailWithoutTouchingMemory) {
  ASSERT_EQ(1, m_pixmap->setInfo(8, 4, 4, 7));
  struct tCase {
    unsigned left, top, right, bottom;
  };
  // The first two cases pass the right and bottom edges by one, and the next two have their edges
  // reversed. The last two guard the arithmetic: 1 - 0xFFFFFFFF wraps to a width of 2, and
  // 0xFFFFFFFF read as signed is -1, so either could slip past a check that subtracts first or
  // compares signed values.
  for (const tCase& c : {tCase{0, 0, 5, 1}, tCase{0, 0, 1, 5}, tCase{3, 0, 2, 1}, tCase{0, 3, 1, 2},
                         tCase{0xFFFFFFFFu, 0, 1, 1}, tCase{0, 0, 0xFFFFFFFFu, 1}}) {
    std::string out(4, '#');
    EXPECT_EQ(kcomFailure, m_icc->getPixelsInRect(c.left, c.top, c.right, c.bottom, 0, out.data()));
    EXPECT_EQ(unsigned(CColorSyncPixmap::kErrorBadRectangle), takeError());
    EXPECT_EQ(kcomFailure, ops()->setPixelsInRect(c.left, c.top, c.right, c.bottom, out.data()));
    EXPECT_EQ(std::string(4, '#'), out);
  }
  // The failing setPixelsInRect comes last in each round and its error is not taken there, so the
  // error state is cleared before another test looks at it.
  uerResetError();
}

TEST_F(ColorSyncPixmap, ThePlatformFormsAnswerNotImplemented) {
  CInterfacePtr<IColorSyncPixmap> colorSync;
  ASSERT_EQ(kcomSuccess, m_icc->QueryInterface(IID_IColorSyncPixmap, reinterpret_cast<void**>(&colorSync)));
  ASSERT_EQ(1, m_pixmap->setInfo(24, 2, 2, 6));
  unsigned bits = 0, width = 0, height = 0, format = 0;
  // Starts as a non-null address so that the null check below proves that getProfile clears its
  // output even while answering "not implemented".
  void* profile = &profile;
  EXPECT_EQ(kcomNotImplemented, colorSync->getInfo(&bits, &width, &height, &format));
  EXPECT_EQ(kcomNotImplemented, colorSync->getProfile(&profile));
  EXPECT_EQ(nullptr, profile);
  EXPECT_EQ(kcomNotImplemented, ops()->setProfile(nullptr, 0, 0));
  EXPECT_EQ(kcomNotImplemented, ops()->setInfo(24, 2, 2, 0));
}

TEST_F(ColorSyncPixmap, AProfileIsCopiedOrTakenOverAndAnEmptyOneKeepsThePrevious) {
  EXPECT_EQ(kcomFailure, m_icc->getProfileData(nullptr, 0));
  EXPECT_EQ("", profileOf(m_icc));

  unsigned char** first = handleOf("first profile");
  ASSERT_EQ(1, m_pixmap->setProfileData(first, 0));
  // With a second argument of 0 the pixmap copies the profile and the handle stays the caller's.
  // Disposing of it before reading back shows that the pixmap does not depend on it.
  ommDisposeHdl(first);
  EXPECT_EQ("first profile", profileOf(m_icc));

  unsigned char** empty = nullptr;
  ASSERT_TRUE(ommNewHdl(0, 0, &empty));
  // A refused handle is not taken over, even with the flag at 1, which is why the test still
  // disposes of `empty` afterwards. The casts on the null arguments choose between the handle and
  // the pointer overload.
  EXPECT_EQ(0, m_pixmap->setProfileData(empty, 1));
  EXPECT_EQ(0, m_pixmap->setProfileData(static_cast<unsigned char**>(nullptr), 0));
  EXPECT_EQ(0, m_pixmap->setProfileData("x", 0));
  EXPECT_EQ(0, m_pixmap->setProfileData(static_cast<const void*>(nullptr), 4));
  ommDisposeHdl(empty);
  EXPECT_EQ("first profile", profileOf(m_icc));

  unsigned char** adopted = handleOf("adopted");
  ASSERT_EQ(1, m_pixmap->setProfileData(adopted, 1));
  const unsigned char* data = nullptr;
  ASSERT_EQ(kcomSuccess, m_icc->getProfileDataPtr(&data));
  // Equal addresses show that the handle itself was taken over, not copied. From here on it
  // belongs to the pixmap and the test must not dispose of it.
  EXPECT_EQ(*adopted, data);
  EXPECT_EQ(kcomSuccess, m_icc->releaseProfileDataPtr());

  ASSERT_EQ(1, m_pixmap->setProfileData("copied bytes", 6));
  EXPECT_EQ("copied", profileOf(m_icc));
  std::string shortCopy(4, '-');
  // Asking for fewer bytes than the profile has is allowed and copies just that many: three arrive
  // and the fourth character stays '-'.
  EXPECT_EQ(kcomSuccess, m_icc->getProfileData(shortCopy.data(), 3));
  EXPECT_EQ("cop-", shortCopy);
}

TEST_F(ColorSyncPixmap, EachProfilePointerNeedsItsRelease) {
  const unsigned char* data = nullptr;
  EXPECT_EQ(kcomFailure, m_icc->getProfileDataPtr(&data));
  EXPECT_EQ(kcomFailure, m_icc->releaseProfileDataPtr());
  unsigned char** profile = handleOf("locked profile");
  ASSERT_EQ(1, m_pixmap->setProfileData(profile, 1));
  const unsigned char* second = nullptr;
  ASSERT_EQ(kcomSuccess, m_icc->getProfileDataPtr(&data));
  ASSERT_EQ(kcomSuccess, m_icc->getProfileDataPtr(&second));
  EXPECT_EQ(data, second);
  // Two pointers are out, yet the handle is locked once: the pixmap counts its users itself. The
  // count goes 2, 1, 0 and the handle is unlocked only at 0, so the first release must not unlock
  // it under the second user. A release beyond that fails.
  EXPECT_EQ(1, ommGetHdlLock(profile));
  EXPECT_EQ(kcomSuccess, m_icc->releaseProfileDataPtr());
  EXPECT_EQ(1, ommGetHdlLock(profile));
  EXPECT_EQ(kcomSuccess, m_icc->releaseProfileDataPtr());
  EXPECT_EQ(0, ommGetHdlLock(profile));
  EXPECT_EQ(kcomFailure, m_icc->releaseProfileDataPtr());
}

// Stands outside the fixture, whose own pixmap would be counted too. The first check also needs
// every earlier test to have released its objects, since the count belongs to the whole module.
TEST(ColorSyncPixmapLife, CountsOneLiveObjectUntilTheLastRelease) {
  ASSERT_EQ(0, DllCanUnloadNow());
  CColorSyncPixmap* pixmap = new CColorSyncPixmap;
  ASSERT_EQ(1, pixmap->setInfo(8, 2, 2, 7));
  ASSERT_EQ(1, pixmap->setProfileData("profile", 7));
  EXPECT_EQ(1, DllCanUnloadNow());
  pixmap->ExternalRelease();
  EXPECT_EQ(0, DllCanUnloadNow());
}

}  // namespace
