// The JPEG pixmaps: placement by the EXIF orientation, the choice of scale,
// the conversions with and without embedded profiles, the colour-managed
// form, the temporary-file path, the fallback to full size, and their
// lives. Expected pixels are libjpeg-turbo's own decode of the same data at
// the same scale, placed by the orientation's geometry and, for profiles,
// converted by Little CMS.

#include "JPEGPixmap.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CCthThread.h"
#include "FakeAssetAccess.h"
#include "JPEGTestData.h"
#include "OpenTemporaryFiles.h"
#include "OrvanModule.h"
#include "PhotoshopResourcesBuilder.h"
#include "TestErrors.h"
#include "TestStreams.h"
#include "upmColorConversion.h"

namespace {

// These profiles come from the system's colour folders. For a missing file fileBytes returns an
// empty string, which the conversion test checks before it embeds anything.
constexpr char kSRGBProfile[] = "/usr/share/color/icc/sRGB.icc";
constexpr char kWideRGBProfile[] = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";
constexpr char kCMYKProfileV2[] = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
constexpr char kCMYKProfileV4[] = "/usr/share/color/icc/ghostscript/ps_cmyk.icc";

std::string fileBytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string be32(u32 value) { return be16(value >> 16) + be16(value & 0xFFFF); }

// The data with `payload` written as segments of `marker` behind `prefix`
// by the base library's marker writer.
std::string withSegment(const std::string& jpeg, u8 marker, const std::string& prefix, const std::string& payload) {
  unsigned char** data = nullptr;
  if (!ummNewHdlFromPtr(jpeg.data(), u32(jpeg.size()), &data)) return std::string();
  if (!jpegWriteMarkerDataBuffer(data, marker, prefix.data(), u32(prefix.size()), payload.data(),
                                 u32(payload.size()))) {
    // The handle is disposed of here only when writing fails; otherwise it goes on to takeHandle.
    // An empty result tells the caller that no segment was written.
    ommDisposeHdl(data);
    return std::string();
  }
  return takeHandle(data);
}

// A big-endian first IFD holding only the orientation.
std::string withOrientation(const std::string& jpeg, u32 orientation) {
  // The value is padded to four bytes behind the SHORT, and the closing zero says that no second
  // IFD follows. The whole block is 26 bytes.
  const std::string tiff =
      "MM" + be16(42) + be32(8) + be16(1) + be16(0x0112) + be16(3) + be32(1) + be16(orientation) + be16(0) + be32(0);
  return withSegment(jpeg, 0xE1, std::string("Exif\0\0", 6), tiff);
}

std::string withICCChunk(const std::string& jpeg, const std::string& profile) {
  // The 14 bytes are the name with its terminator, then chunk number 1 and chunk count 1. The
  // explicit length is needed because the text contains a zero byte.
  return withSegment(jpeg, 0xE2, std::string("ICC_PROFILE\0\x01\x01", 14), profile);
}

std::string withProfileResource(const std::string& jpeg, const std::string& profile) {
  // Resource 1039 is where Photoshop keeps an ICC profile, so this is a second way for a profile
  // to travel in a JPEG, beside the APP2 segment.
  return withSegment(jpeg, 0xED, std::string("Photoshop 3.0\0", 14), psd_builder::record(1039, profile));
}

// A decoded image: its size, bytes a pixel and packed rows.
struct tImage {
  u32 width = 0, height = 0, bytes = 0;
  std::string pixels;

  // In a 6-pixel-wide RGB image, pixel (1, 2) starts at byte (2 x 6 + 1) x 3 = 39. The first
  // factor is widened so that the product cannot overflow 32 bits.
  std::string pixel(u32 x, u32 y) const { return pixels.substr((u64(y) * width + x) * bytes, bytes); }
  bool operator==(const tImage&) const = default;
};

// Failures name the size, not the bytes.
void PrintTo(const tImage& image, std::ostream* out) {
  *out << image.width << " x " << image.height << " pixels of " << image.bytes << " bytes";
}

// libjpeg-turbo's decode at 1/denominator.
tImage reference(const std::string& jpeg, u32 denominator = 1) {
  const std::vector<std::string> rows = referenceRows(jpeg, denominator);
  tImage image;
  if (rows.empty()) return image;
  image.height = u32(rows.size());
  CJPEGinfo info;
  jpegGetInfo(reinterpret_cast<const u8*>(jpeg.data()), u32(jpeg.size()), &info);
  // The component count comes from the marker scan, not from the decoder, and the width is derived
  // from it: 18 bytes a row at 3 components are 6 pixels. It holds only for data where both agree.
  image.bytes = info.m_components;
  image.width = u32(rows[0].size()) / image.bytes;
  for (const std::string& row : rows) image.pixels += row;
  return image;
}

// The image turned upright as the EXIF orientation says: for each pixel of
// the upright image, the stored pixel it shows (the orientations'
// geometry, not the pixmap's table of flags).
tImage upright(const tImage& stored, u32 orientation) {
  const u32 w = stored.width, h = stored.height;
  const bool turned = orientation >= 5 && orientation <= 8;
  tImage image{turned ? h : w, turned ? w : h, stored.bytes, std::string()};
  // The loops run over the upright image and ask which stored pixel belongs at each place, so
  // every target pixel is filled exactly once whatever the orientation.
  for (u32 y = 0; y < image.height; ++y) {
    for (u32 x = 0; x < image.width; ++x) {
      u32 sx = x, sy = y;
      switch (orientation) {
        case 2:
          sx = w - 1 - x;
          break;
        case 3:
          sx = w - 1 - x, sy = h - 1 - y;
          break;
        case 4:
          sy = h - 1 - y;
          break;
        case 5:
          sx = y, sy = x;
          break;
        case 6:
          // A stored 6 x 4 image becomes 4 x 6 here, and its upright top left pixel (0, 0) is the
          // stored (0, 3), the bottom left one: a quarter turn clockwise.
          sx = y, sy = h - 1 - x;
          break;
        case 7:
          sx = w - 1 - y, sy = h - 1 - x;
          break;
        case 8:
          sx = w - 1 - y, sy = x;
          break;
        // Orientation 1, and any value outside 2 to 8, leaves the pixels where they are.
        default:
          break;
      }
      image.pixels += stored.pixel(sx, sy);
    }
  }
  return image;
}

tImage mapped(tImage image, void (*convert)(const u8* in, u8* out), u32 bytes) {
  tImage result{image.width, image.height, bytes, std::string(u64(image.width) * image.height * bytes, '\0')};
  for (u64 i = 0; i < u64(image.width) * image.height; ++i) {
    // Input and output advance by their own pixel sizes, as from 4 bytes of CMYK to 3 of RGB, so
    // the result cannot be written over the source.
    convert(reinterpret_cast<const u8*>(image.pixels.data()) + i * image.bytes,
            reinterpret_cast<u8*>(result.pixels.data()) + i * bytes);
  }
  return result;
}

tImage inverted(tImage image) {
  for (char& byte : image.pixels) byte = char(~byte);
  return image;
}

// Stored CMYK through the base library's conversion.
tImage baseLibraryRGB(const tImage& storedCMYK) {
  return mapped(
      inverted(storedCMYK),
      [](const u8* in, u8* out) {
        colorConvertPixelToRGB(kupmModelCMYK, reinterpret_cast<const char*>(in), reinterpret_cast<char*>(out));
      },
      3);
}

// Decoded pixels (CMYK in normal sense) to sRGB through the profile.
tImage littleCmsRGB(const tImage& image, const std::string& profile) {
  cmsHPROFILE source = cmsOpenProfileFromMem(profile.data(), cmsUInt32Number(profile.size()));
  cmsHPROFILE sRGB = cmsCreate_sRGBProfile();
  cmsHTRANSFORM transform =
      cmsCreateTransform(source, image.bytes == 3 ? TYPE_RGB_8 : TYPE_CMYK_8, sRGB, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
  tImage result{image.width, image.height, 3, std::string(u64(image.width) * image.height * 3, '\0')};
  // Without a transform the result stays all zero. The caller's comparison then fails on the
  // pixels and the test does not crash.
  if (transform) cmsDoTransform(transform, image.pixels.data(), result.pixels.data(), image.width * image.height);
  cmsDeleteTransform(transform);
  cmsCloseProfile(sRGB);
  cmsCloseProfile(source);
  return result;
}

::testing::AssertionResult withinOne(const tImage& expected, const tImage& actual) {
  // Sizes are settled first because the loop indexes both images by the length of the expected
  // one.
  if (expected.width != actual.width || expected.height != actual.height || expected.bytes != actual.bytes ||
      expected.pixels.size() != actual.pixels.size()) {
    return ::testing::AssertionFailure() << "sizes differ";
  }
  for (size_t i = 0; i < expected.pixels.size(); ++i) {
    // The bytes go through u8 because char may be signed: 0x7F and 0x80 differ by 1, but as signed
    // values by 255. One step of difference is allowed for rounding in the two conversions.
    if (std::abs(int(u8(expected.pixels[i])) - int(u8(actual.pixels[i]))) > 1) {
      return ::testing::AssertionFailure() << "byte " << i << " differs by more than 1";
    }
  }
  return ::testing::AssertionSuccess();
}

tResultCode infoOf(IPixmap* pixmap, unsigned* bits, unsigned* width, unsigned* height) {
  return pixmap->getInfo(bits, width, height);
}

// This overload drops the colour space so that pixelsOf can serve both interfaces with one
// template.
tResultCode infoOf(IICCPixmap* pixmap, unsigned* bits, unsigned* width, unsigned* height) {
  tICCColorSpace colorSpace = 0;
  return pixmap->getInfo(bits, width, height, &colorSpace);
}

// The whole picture of a pixmap, or an empty image when it fails.
template <class Pixmap>
tImage pixelsOf(const CInterfacePtr<Pixmap>& pixmap) {
  unsigned bits = 0, width = 0, height = 0;
  tImage image;
  if (!pixmap || infoOf(pixmap, &bits, &width, &height) != kcomSuccess) return image;
  std::string pixels(u64(width) * height * bits / 8, '\0');
  // The buffer is sized for packed rows without padding, so its layout matches the reference
  // images byte for byte. Any failure returns an empty image, which then differs from any real
  // reference.
  if (pixmap->getPixelsInRect(0, 0, width, height, unsigned(pixels.size()), pixels.data()) != kcomSuccess) return image;
  return tImage{width, height, bits / 8, pixels};
}

CInterfacePtr<IPixmap> pixmapOf(const std::string& jpeg, u32 width = 0, u32 height = 0) {
  CInterfacePtr<IPixmap> pixmap;
  // A failure is recorded without ending the test, as a function that returns a value cannot use
  // ASSERT. The null pointer it then returns is handled by pixelsOf.
  EXPECT_EQ(kcomSuccess, CJPEGPixmap::createPixmap(jpeg.data(), u32(jpeg.size()), width, height, &pixmap));
  return pixmap;
}

CJPEGinfo* scanned(const std::string& jpeg, CJPEGinfo* info) {
  EXPECT_EQ(0, jpegGetInfo(reinterpret_cast<const u8*>(jpeg.data()), u32(jpeg.size()), info));
  return info;
}

// The colour-managed form over a memory stream of the data, or the failure.
tResultCode colorManaged(const std::string& jpeg, CInterfacePtr<IColorSyncPixmap>& out) {
  CJPEGinfo info;
  // Callers reuse one pointer for several files. Clearing it first releases the previous pixmap
  // and makes a null afterwards mean that nothing was created.
  out = nullptr;
  return CJPEGColorSyncPixmap::createPixmap(memoryStream(jpeg), *scanned(jpeg, &info), 0, 0,
                                            reinterpret_cast<void**>(&out));
}

// While alive, pixel maps fail to allocate on this thread.
class CSpoolScope {
 public:
  CSpoolScope() { CBaseJPEGPixmap::setFailPixelMapAllocation(true); }
  // Reset in the destructor, so that a test left early by an ASSERT does not send the pixmaps of
  // later tests to temporary files.
  ~CSpoolScope() { CBaseJPEGPixmap::setFailPixelMapAllocation(false); }
};

class JPEGPixmap : public ::testing::Test {
 protected:
  void SetUp() override { registerComponentsForStreams(); }

  const std::string m_rgb = encodedImage(6, 4, 24);
};

TEST_F(JPEGPixmap, EachOrientationPlacesThePixelsAsItsTableSays) {
  const tImage stored = reference(m_rgb);
  ASSERT_EQ(6u, stored.width);
  std::set<std::string> distinct;
  for (u32 i = 0; i < 24; ++i) distinct.insert(stored.pixel(i % 6, i / 6));
  // All 24 pixels have to differ; two equal ones could change places without the comparison
  // noticing.
  ASSERT_EQ(24u, distinct.size());
  for (u32 orientation = 1; orientation <= 8; ++orientation) {
    SCOPED_TRACE("orientation " + std::to_string(orientation));
    const std::string jpeg = withOrientation(m_rgb, orientation);
    EXPECT_EQ(upright(stored, orientation), pixelsOf(pixmapOf(jpeg)));
  }
}

TEST_F(JPEGPixmap, ATurnedImageIsScaledForItsUprightSize) {
  const std::string jpeg = withOrientation(encodedImage(2000, 1000, 24), 6);
  const tImage image = pixelsOf(pixmapOf(jpeg, 256, 256));
  // Upright, the image is 1000 x 2000, and a quarter of that is 250 x 500. The decoder itself
  // works on the stored sides and delivers 500 x 250.
  ASSERT_EQ(250u, image.width);
  ASSERT_EQ(500u, image.height);
  const tImage stored = reference(jpeg, 4);
  EXPECT_EQ(upright(stored, 6), image);
  // The first decoded row is the rightmost column, top to bottom.
  for (u32 y = 0; y < 500; y += 99) EXPECT_EQ(stored.pixel(y, 0), image.pixel(249, y));
}

TEST_F(JPEGPixmap, TheScaleIsTheSmallestReductionThatReachesTheWantedSize) {
  // A wanted size of 0 leaves that side open. A width of 1000 stops at 125, since 1/8 is the
  // strongest reduction, while a height of 200 reaches 100 at 1/2. The turned case is 200 x 1000
  // upright, so its wanted height applies to the 1000 and gives 25 x 125.
  const struct {
    const char* what;
    u32 width, height, orientation, wantedWidth, wantedHeight, expectedWidth, expectedHeight;
  } cases[] = {
      {"no wanted size", 300, 40, 1, 0, 0, 300, 40},
      {"a width of 1000", 1000, 16, 1, 100, 0, 125, 2},
      {"a width of 800", 800, 16, 1, 100, 0, 100, 2},
      {"a height of 200", 1000, 200, 1, 0, 100, 500, 100},
      {"a turned height of 1000", 1000, 200, 6, 0, 100, 25, 125},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string jpeg = withOrientation(encodedImage(c.width, c.height, 8), c.orientation);
    CInterfacePtr<IPixmap> pixmap = pixmapOf(jpeg, c.wantedWidth, c.wantedHeight);
    unsigned bits = 0, width = 0, height = 0;
    ASSERT_EQ(kcomSuccess, pixmap->getInfo(&bits, &width, &height));
    EXPECT_EQ(c.expectedWidth, width);
    EXPECT_EQ(c.expectedHeight, height);
  }
}

TEST_F(JPEGPixmap, PixelsTakeTheBaseLibrarysConventions) {
  const std::string grey = encodedImage(9, 5, 8), twoComponents = encodedImage(9, 5, 16), cmyk = encodedImage(9, 5, 32);
  // Grey comes out inverted against the library, RGB and two components unchanged, and CMYK as
  // three bytes of RGB. Code that compares pixmaps with decoder rows has to allow for this.
  EXPECT_EQ(inverted(reference(grey)), pixelsOf(pixmapOf(grey)));
  EXPECT_EQ(reference(m_rgb), pixelsOf(pixmapOf(m_rgb)));
  EXPECT_EQ(reference(twoComponents), pixelsOf(pixmapOf(twoComponents)));
  EXPECT_EQ(baseLibraryRGB(reference(cmyk)), pixelsOf(pixmapOf(cmyk)));
}

TEST_F(JPEGPixmap, EmbeddedProfilesConvertToSRGB) {
  const std::string cmyk = encodedImage(9, 5, 32);
  for (const char* path : {kCMYKProfileV2, kCMYKProfileV4}) {
    SCOPED_TRACE(path);
    const std::string profile = fileBytes(path);
    ASSERT_FALSE(profile.empty());
    // The stored CMYK is inverted before Little CMS sees it, because the transform expects normal
    // sense. The CMYK profiles travel in APP2 and the RGB ones below as a Photoshop resource, so
    // both carriers are covered.
    EXPECT_TRUE(
        withinOne(littleCmsRGB(inverted(reference(cmyk)), profile), pixelsOf(pixmapOf(withICCChunk(cmyk, profile)))));
  }
  for (const char* path : {kSRGBProfile, kWideRGBProfile}) {
    SCOPED_TRACE(path);
    const std::string profile = fileBytes(path);
    ASSERT_FALSE(profile.empty());
    EXPECT_TRUE(
        withinOne(littleCmsRGB(reference(m_rgb), profile), pixelsOf(pixmapOf(withProfileResource(m_rgb, profile)))));
  }
  // The wider space's colours do change.
  EXPECT_NE(reference(m_rgb), littleCmsRGB(reference(m_rgb), fileBytes(kWideRGBProfile)));
  // A profile that does not open leaves the decoder's conversion.
  EXPECT_EQ(baseLibraryRGB(reference(cmyk)), pixelsOf(pixmapOf(withICCChunk(cmyk, std::string(200, 'x')))));
}

TEST_F(JPEGPixmap, TheColourManagedFormKeepsTheFilesColourSpaceAndProfile) {
  CInterfacePtr<IColorSyncPixmap> pixmap;
  // RGB without a profile is declined with its own code, not with a plain failure. CMYK without a
  // profile is accepted below and reports a profile size of 0.
  EXPECT_EQ(kcomNotImplemented, colorManaged(m_rgb, pixmap));
  EXPECT_FALSE(pixmap);

  const std::string cmyk = encodedImage(9, 5, 32);
  ASSERT_EQ(kcomSuccess, colorManaged(cmyk, pixmap));
  CInterfacePtr<IColorSyncPixmap> same;
  ASSERT_EQ(kcomSuccess, pixmap->QueryInterface(IID_IColorSyncPixmap, reinterpret_cast<void**>(&same)));
  EXPECT_EQ(static_cast<IColorSyncPixmap*>(pixmap), static_cast<IColorSyncPixmap*>(same));
  CInterfacePtr<IICCPixmap> icc;
  ASSERT_EQ(kcomSuccess, pixmap->QueryInterface(IID_IICCPixmap, reinterpret_cast<void**>(&icc)));
  // The size starts at 7 so that the 0 expected below proves that getProfileSize wrote it.
  unsigned bits = 0, width = 0, height = 0, colorSpace = 0, size = 7;
  EXPECT_EQ(kcomSuccess, icc->getInfo(&bits, &width, &height, &colorSpace));
  EXPECT_EQ(32u, bits);
  EXPECT_EQ(10u, colorSpace);
  EXPECT_EQ(kcomSuccess, icc->getProfileSize(&size));
  EXPECT_EQ(0u, size);
  EXPECT_EQ(inverted(reference(cmyk)), pixelsOf(icc));

  // One RGB profile goes into the grey, RGB and CMYK files alike. This form hands the profile out
  // as bytes and leaves the pixels unconverted, so the mismatch has no effect.
  const std::string profile = fileBytes(kSRGBProfile);
  const struct {
    std::string jpeg;
    tICCColorSpace colorSpace;
  } cases[] = {{encodedImage(9, 5, 8), 7}, {m_rgb, 6}, {cmyk, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colorSpace);
    const std::string jpeg = withICCChunk(c.jpeg, profile);
    ASSERT_EQ(kcomSuccess, colorManaged(jpeg, pixmap));
    ASSERT_EQ(kcomSuccess, pixmap->QueryInterface(IID_IICCPixmap, reinterpret_cast<void**>(&icc)));
    EXPECT_EQ(kcomSuccess, icc->getInfo(&bits, &width, &height, &colorSpace));
    EXPECT_EQ(c.colorSpace, colorSpace);
    const tImage stored = reference(jpeg);
    // Only CMYK is turned to normal sense. Grey keeps the decoder's values here, unlike in the
    // plain pixmap, which inverts it.
    EXPECT_EQ(c.colorSpace == 10 ? inverted(stored) : stored, pixelsOf(icc));
    EXPECT_EQ(kcomSuccess, icc->getProfileSize(&size));
    EXPECT_EQ(profile.size(), size);
    std::string copy(size + 4, '-');
    EXPECT_EQ(kcomSuccess, icc->getProfileData(copy.data(), 10));
    // A short buffer gets just the bytes asked for: 10 of the profile, then size + 4 - 10 = size -
    // 6 untouched dashes. Asking for 4 bytes too many, below, copies the profile and leaves the
    // last 4 dashes.
    EXPECT_EQ(profile.substr(0, 10) + std::string(size - 6, '-'), copy);
    EXPECT_EQ(kcomSuccess, icc->getProfileData(copy.data(), size + 4));
    EXPECT_EQ(profile + "----", copy);
  }
}

TEST_F(JPEGPixmap, TheProfilePointerIsLockedOnceAndCounted) {
  const std::string profile = fileBytes(kSRGBProfile);
  CInterfacePtr<IColorSyncPixmap> pixmap;
  ASSERT_EQ(kcomSuccess, colorManaged(withICCChunk(m_rgb, profile), pixmap));
  CInterfacePtr<IICCPixmap> icc;
  ASSERT_EQ(kcomSuccess, pixmap->QueryInterface(IID_IICCPixmap, reinterpret_cast<void**>(&icc)));
  const unsigned char* first = nullptr;
  const unsigned char* second = nullptr;
  ASSERT_EQ(kcomSuccess, icc->getProfileDataPtr(&first));
  ASSERT_EQ(kcomSuccess, icc->getProfileDataPtr(&second));
  EXPECT_EQ(first, second);
  EXPECT_EQ(profile, std::string(reinterpret_cast<const char*>(first), profile.size()));
  // Each getProfileDataPtr needs its own release, even though both calls gave the same address.
  // After two releases the count is zero and a third one fails.
  EXPECT_EQ(kcomSuccess, icc->releaseProfileDataPtr());
  EXPECT_EQ(kcomSuccess, icc->releaseProfileDataPtr());
  EXPECT_EQ(kcomFailure, icc->releaseProfileDataPtr());
  void* platformProfile = &platformProfile;
  unsigned bits = 0, width = 0, height = 0, format = 0;
  // The platform profile and the getInfo with a pixel format both fail on this interface. Size and
  // colour space are available through IICCPixmap, which the same object offers.
  EXPECT_EQ(kcomFailure, pixmap->getProfile(&platformProfile));
  EXPECT_EQ(kcomFailure, pixmap->getInfo(&bits, &width, &height, &format));
}

TEST_F(JPEGPixmap, NothingIsDeliveredBeforeASuccessfulInitialisation) {
  CJPEGPixmap* pixmap = new CJPEGPixmap;
  CJPEGColorSyncPixmap* colorManaged = new CJPEGColorSyncPixmap;
  CJPEGinfo damaged;
  scanned(m_rgb, &damaged);
  // The headers stay whole, with only a few bytes behind the last SOS. The information in damaged
  // was taken from the complete data, so the failure comes from the decode and not from the header
  // scan.
  const std::string header = m_rgb.substr(0, markerOffsets(m_rgb, 0xDA).back() + 20);
  tJPEGMemoryBlock block{reinterpret_cast<const u8*>(header.data()), u32(header.size())};
  for (bool tried : {false, true}) {
    SCOPED_TRACE(tried ? "after a failed initialisation" : "new");
    if (tried) {
      EXPECT_EQ(0, pixmap->initialize(&block, kjpegInputMemory, damaged, 0, 0, 1));
    }
    u32 bits = 0, width = 0, height = 0, size = 0;
    tICCColorSpace colorSpace = 0;
    char buffer[16];
    const u8* data = nullptr;
    const std::vector<std::pair<const char*, std::function<int()>>> calls = {
        {"getInfo", [&] { return pixmap->getInfo(&bits, &width, &height); }},
        {"getPixelsInRect", [&] { return pixmap->getPixelsInRect(0, 0, 1, 1, 16, buffer); }},
        {"colour-managed getInfo", [&] { return colorManaged->getInfo(&bits, &width, &height, &colorSpace); }},
        {"getProfileSize", [&] { return colorManaged->getProfileSize(&size); }},
        {"getProfileData", [&] { return colorManaged->getProfileData(buffer, 16); }},
        {"getProfileDataPtr", [&] { return colorManaged->getProfileDataPtr(&data); }},
        {"releaseProfileDataPtr", [&] { return colorManaged->releaseProfileDataPtr(); }},
    };
    for (const auto& [what, call] : calls) {
      SCOPED_TRACE(what);
      // Takes away an error left by the previous call; otherwise the check below could pass on an
      // old one.
      takeError();
      EXPECT_EQ(0, call());
      EXPECT_EQ(unsigned(CBaseJPEGPixmap::kErrorPixmapNotReady), takeError());
    }
  }
  // The objects were made with plain new and are reference counted, so they are released here and
  // not deleted.
  pixmap->ExternalRelease();
  colorManaged->ExternalRelease();
}

TEST_F(JPEGPixmap, StreamsAndAssetsGiveTheSamePixelsAsMemory) {
  const std::string jpeg = withOrientation(m_rgb, 3);
  const tImage expected = upright(reference(m_rgb), 3);
  CInterfacePtr<IDataStream> stream = memoryStream(jpeg);
  CInterfacePtr<IPixmap> pixmap;
  ASSERT_EQ(kcomSuccess, CJPEGPixmap::createPixmap(stream, 0, 0, &pixmap));
  EXPECT_EQ(expected, pixelsOf(pixmap));
  StreamAsset asset(stream);
  ASSERT_EQ(kcomSuccess, CJPEGPixmap::createPixmap(&asset, 0, 0, &pixmap));
  EXPECT_EQ(expected, pixelsOf(pixmap));
  // The pixmap has to go first, because the next line checks that nothing taken from the asset is
  // still held once its last user has ended.
  pixmap = nullptr;
  EXPECT_EQ(0, asset.outstanding());
  // The 30 bytes are the beginning of a real JPEG, so the refusal does not rest on the first bytes
  // alone. Both the stream and the memory form must leave the pointer null.
  for (const std::string& notAnImage : {std::string("not a JPEG"), m_rgb.substr(0, 30)}) {
    EXPECT_EQ(kcomFailure, CJPEGPixmap::createPixmap(memoryStream(notAnImage), 0, 0, &pixmap));
    EXPECT_EQ(kcomFailure, CJPEGPixmap::createPixmap(notAnImage.data(), u32(notAnImage.size()), 0, 0, &pixmap));
    EXPECT_FALSE(pixmap);
  }
}

// ---- The temporary file

// The files of the temporary folder that the pixmaps' file references make.
// The rectangles compared between a spooled and an in-memory pixmap.
template <class Pixmap>
std::vector<std::string> rectanglesOf(const CInterfacePtr<Pixmap>& pixmap, u32 bits) {
  // Right and bottom are exclusive: the whole 9 x 5 image, an inner part of 5 x 3, the last pixel
  // alone and one full column. Together they cover offsets inside a row and reads that skip the
  // rest of each row.
  const struct {
    u32 left, top, right, bottom;
  } rectangles[] = {{0, 0, 9, 5}, {2, 1, 7, 4}, {8, 4, 9, 5}, {3, 0, 4, 5}};
  std::vector<std::string> pixels;
  for (const auto& r : rectangles) {
    std::string buffer(u64(r.right - r.left) * (r.bottom - r.top) * bits / 8, '-');
    const tResultCode result = pixmap->getPixelsInRect(r.left, r.top, r.right, r.bottom, 0, buffer.data());
    // A failed rectangle keeps its place in the list as a marker, so the lists of two pixmaps
    // still line up and a failure on one side shows as a difference.
    pixels.push_back(result == kcomSuccess ? buffer : "<failed>");
  }
  return pixels;
}

TEST_F(JPEGPixmap, ASpooledImageIsReadBackLikeTheOneInMemory) {
  const std::string grey = encodedImage(9, 5, 8), rgb = encodedImage(9, 5, 24), cmyk = encodedImage(9, 5, 32);
  std::vector<std::vector<std::string>> inMemory, spooled;
  for (bool spool : {false, true}) {
    // The scope lasts for one round, and there is none in the first, so the same statements fill
    // both lists and differ only in where the pixels are kept.
    std::unique_ptr<CSpoolScope> scope(spool ? new CSpoolScope : nullptr);
    auto& rectangles = spool ? spooled : inMemory;
    rectangles.push_back(rectanglesOf(pixmapOf(grey), 8));
    rectangles.push_back(rectanglesOf(pixmapOf(rgb), 24));
    CInterfacePtr<IColorSyncPixmap> colorManagedPixmap;
    ASSERT_EQ(kcomSuccess, colorManaged(cmyk, colorManagedPixmap));
    rectangles.push_back(rectanglesOf(colorManagedPixmap, 32));
  }
  EXPECT_EQ(inMemory, spooled);
  // Without this, two lists of failures would count as equal. Entry 1 is the RGB image and its
  // rectangle 0 the whole picture.
  EXPECT_EQ(reference(rgb).pixels, inMemory[1][0]);
}

TEST_F(JPEGPixmap, ASpooledImageIsNotTurned) {
  const CSpoolScope spool;
  const std::string jpeg = withOrientation(m_rgb, 6);
  // Half of the stored 6 x 4 is 3 x 2, and that is what arrives in stored order; turned by
  // orientation 6 it would be 2 x 3. The scaling still takes place.
  EXPECT_EQ(reference(m_rgb, 2), pixelsOf(pixmapOf(jpeg, 3, 3)));
}

TEST_F(JPEGPixmap, ASpooledTwoComponentImageHasNoRectangles) {
  const CSpoolScope spool;
  CInterfacePtr<IPixmap> pixmap = pixmapOf(encodedImage(9, 5, 16));
  unsigned bits = 0, width = 0, height = 0;
  ASSERT_EQ(kcomSuccess, pixmap->getInfo(&bits, &width, &height));
  EXPECT_EQ(16u, bits);
  // The size and depth are available, but all four rectangles are refused for two components once
  // the image is in a file. In memory the same kind of image can be read.
  EXPECT_EQ(std::vector<std::string>(4, "<failed>"), rectanglesOf(pixmap, 16));
}

TEST_F(JPEGPixmap, TheTemporaryFileGoesWithTheLastReference) {
  const std::set<std::string> before = openTemporaryFiles("Orvan", ".tmp");
  CInterfacePtr<IPixmap> pixmap;
  {
    const CSpoolScope spool;
    // The scope ends right after creation: the choice of the file is made then, and reading back
    // later does not depend on it.
    pixmap = pixmapOf(m_rgb);
  }
  const std::set<std::string> open = openTemporaryFiles("Orvan", ".tmp");
  std::vector<std::string> made;
  // Files that were open before the test are left out of the count. set_difference needs sorted
  // input, which the sets provide.
  std::set_difference(open.begin(), open.end(), before.begin(), before.end(), std::back_inserter(made));
  ASSERT_EQ(1u, made.size());
  EXPECT_EQ(reference(m_rgb), pixelsOf(pixmap));
  pixmap = nullptr;
  EXPECT_FALSE(std::filesystem::exists(made[0]));
}

// ---- Fallback and stop

// An image whose marker scan is misled by a hidden frame header of a
// quarter of the image's size. A wanted size then asks the decoder for a
// scale it cannot give; the full size of the scan is the decoder's quarter
// scale. The scan data are cut halfway, unless `cut` is off. A hidden frame
// of more components than the image has would have the rows read beyond
// their ends.
std::string misleadingImage(u32 width, u32 height, u8 hiddenComponents = 1, bool cut = true) {
  // For 256 x 128 the hidden frame says 64 x 32. The division leaves the scan and the decoder
  // apart by exactly the decoder's scale of 1/4, which makes the full size of the scan decodable.
  const std::string damaged = withHiddenFrame(encodedImage(width, height, 8), height / 4, width / 4, hiddenComponents);
  const size_t scan = markerOffsets(damaged, 0xDA).back();
  return cut ? damaged.substr(0, scan + (damaged.size() - scan) / 2) : damaged;
}

TEST_F(JPEGPixmap, AFailedScaledDecodeIsTriedOnceMoreAtFullSize) {
  const std::string jpeg = misleadingImage(256, 128);
  CJPEGinfo info;
  EXPECT_EQ(64u, scanned(jpeg, &info)->m_width);
  // The scan believes 64 x 32 and asks for a quarter, 16 x 8. The decoder's real size is 256 x
  // 128, whose smallest scale is 32 x 16, so the first attempt fails; the second asks for 64 x 32,
  // the decoder's quarter.
  const tImage image = pixelsOf(pixmapOf(jpeg, 16, 8));
  ASSERT_EQ(64u, image.width);
  ASSERT_EQ(32u, image.height);
  const std::vector<std::string> rows = referenceRows(jpeg, 4);
  ASSERT_GT(rows.size(), 0u);
  // Some rows must be missing, or the cut would not have been tested. Only the decodable ones are
  // compared; what fills the rest is left open.
  ASSERT_LT(rows.size(), 32u);
  for (size_t y = 0; y < rows.size(); ++y) {
    std::string expected = rows[y];
    for (char& byte : expected) byte = char(~byte);
    EXPECT_EQ(expected, image.pixels.substr(y * 64, 64)) << "row " << y;
  }
}

TEST_F(JPEGPixmap, AFrameTheDecoderDoesNotSeeIsRefused) {
  const std::string profile = fileBytes(kWideRGBProfile);
  for (u8 components : {u8(3), u8(5)}) {
    SCOPED_TRACE(int(components));
    // The scan data are left whole here, so the refusal can come only from the component count: 3
    // or 5 in the scan against 1 in the decoder.
    const std::string jpeg = misleadingImage(256, 128, components, false);
    // The braces are evaluated before the loop variable exists, so jpeg inside them is the outer
    // image. It is tried plain and with a profile, as a profile changes the conversion used.
    for (const std::string& jpeg : {jpeg, withICCChunk(jpeg, profile)}) {
      CInterfacePtr<IPixmap> pixmap;
      EXPECT_EQ(kcomFailure, CJPEGPixmap::createPixmap(jpeg.data(), u32(jpeg.size()), 0, 0, &pixmap));
      EXPECT_EQ(kcomFailure, CJPEGPixmap::createPixmap(memoryStream(jpeg), 0, 0, &pixmap));
    }
  }
}

// A stream that counts how often its size is asked: once for every decode
// of the reader core's stream form.
struct CSizeCountingStream : MemoryStream {
  int32 getSize(u64* size) override {
    ++sizeQueries;
    // The base class answers, so counting does not change what the reader sees.
    return MemoryStream::getSize(size);
  }
  int sizeQueries = 0;
};

// Creates a pixmap from the stream, wanting 16 x 8, on a thread of the
// system, which is asked to stop first when `stopped` is set.
class CCreator : public CCthThread {
 public:
  CCreator(const std::string& jpeg, bool stopped) : m_stopped(stopped) { m_stream.bytes = jpeg; }
  // The decode uses the stream and the result pointer of this object, so the thread has to end
  // before they are destroyed.
  ~CCreator() override { join(kcthWaitForever); }
  void run() override {
    // Raised from inside the thread, the stop is certain to be set before the decode begins; from
    // outside it would depend on timing.
    if (m_stopped) stop();
    CJPEGinfo info;
    // The header scan works on the bytes directly and not through the stream, so it adds nothing
    // to sizeQueries.
    m_result = CJPEGPixmap::createPixmap(&m_stream, *scanned(m_stream.bytes, &info), 16, 8, &m_pixmap);
  }

  const bool m_stopped;
  CSizeCountingStream m_stream;
  tResultCode m_result = kcomFailure;
  // Declared behind m_stream and therefore destroyed before it, so the pixmap is released while
  // the stream it was made from still exists.
  CInterfacePtr<IPixmap> m_pixmap;
};

TEST_F(JPEGPixmap, AStoppedDecodeIsNotTriedAgain) {
  // The first creator decodes an intact 64 x 32 image at a quarter and needs one attempt, which
  // gives the measure. The second has the image that normally takes two, but is stopped.
  CCreator once(encodedImage(64, 32, 8), false), stopped(misleadingImage(256, 128), true);
  for (CCreator* creator : {&once, &stopped}) {
    ASSERT_TRUE(creator->start());
    ASSERT_TRUE(creator->join(kcthWaitForever));
  }
  ASSERT_EQ(kcomSuccess, once.m_result);
  ASSERT_GT(once.m_stream.sizeQueries, 0);
  EXPECT_EQ(kcomFailure, stopped.m_result);
  EXPECT_FALSE(stopped.m_pixmap);
  // Equal counts mean that the stopped creator also made a single attempt. A retry at full size
  // would have asked for the size again.
  EXPECT_EQ(once.m_stream.sizeQueries, stopped.m_stream.sizeQueries);
}

// ---- Lives

TEST_F(JPEGPixmap, EachPixmapCountsOneUseOfItsModule) {
  // 0 means that the module may be unloaded, 1 that something is still in use. The test can begin
  // only if the earlier ones have released their pixmaps.
  ASSERT_EQ(0, DllCanUnloadNow());
  CInterfacePtr<IPixmap> pixmap = pixmapOf(m_rgb);
  CInterfacePtr<IColorSyncPixmap> colorManagedPixmap;
  ASSERT_EQ(kcomSuccess, colorManaged(encodedImage(9, 5, 32), colorManagedPixmap));
  EXPECT_EQ(1, DllCanUnloadNow());
  pixmap = nullptr;
  // One pixmap is gone but the other still holds the module, so both kinds are counted, each with
  // a use of its own.
  EXPECT_EQ(1, DllCanUnloadNow());
  colorManagedPixmap = nullptr;
  EXPECT_EQ(0, DllCanUnloadNow());
}

TEST_F(JPEGPixmap, EightThreadsDecodeAtOnce) {
  struct tJob {
    std::string jpeg;
    tImage expected, actual;
  };
  std::vector<tJob> jobs;
  for (u32 i = 0; i < 8; ++i) {
    // The widths run from 40 to 47, grey and RGB alternate and each job has its own orientation,
    // so state shared by mistake between decodes would show in size or pixels.
    const std::string jpeg = withOrientation(encodedImage(40 + i, 30, i % 2 ? 8 : 24), 1 + i);
    const tImage stored = reference(jpeg);
    jobs.push_back({jpeg, upright(i % 2 ? inverted(stored) : stored, 1 + i), tImage()});
  }
  std::vector<std::thread> threads;
  // The list is complete before the first thread starts, so the references stay valid. Each thread
  // writes only the actual image of its own job, and the comparison waits for all joins.
  for (tJob& job : jobs) {
    threads.emplace_back([&job] {
      CInterfacePtr<IPixmap> pixmap;
      if (CJPEGPixmap::createPixmap(job.jpeg.data(), u32(job.jpeg.size()), 0, 0, &pixmap) == kcomSuccess) {
        job.actual = pixelsOf(pixmap);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const tJob& job : jobs) EXPECT_EQ(job.expected, job.actual);
}

}  // namespace
