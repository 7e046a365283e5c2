// The imaging pixmap over real parts: records of a real local catalog
// whose asset references name files of the world's folder, read through
// the real asset-store and filter managers by the filter of prepared
// previews, and saved through the recording pixel converter
// (fixtures/ImagingPlugIns.h) or, once, the built one. Profiles are the system's packaged ones.

#include <gtest/gtest.h>

#include <lcms2.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "CAssetReference.h"
#include "CCatalog.h"
#include "CFieldDefinition.h"
#include "CImagingPixmap.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "ITable.h"
#include "IPixelAssetConvert.h"
#include "ImagingPlugIns.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "assetrefs/ActionsWorld.h"
#include "catalogs/ItemCollectionTestSupport.h"
#include "catalogs/LocalCatalogTestSupport.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "items/CImagingPixmapImpl.h"
#include "osFileSpec.h"
#include "session/ClassLibraryErrors.h"

namespace {

typedef std::vector<u8> tBytes;

constexpr char kWideGamutProfile[] = "/usr/share/color/icc/colord/WideGamutRGB.icc";
constexpr char kCMYKProfile[] = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

// A file that cannot be opened comes back as an empty vector and not as an error, so callers have
// to check for that or compare the bytes.
tBytes fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return tBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The bytes of a profile the system packages (scripts/install-deps).
tBytes packagedProfile(const char* path) {
  const tBytes bytes = fileBytes(path);
  EXPECT_FALSE(bytes.empty()) << path;
  return bytes;
}

std::string fileText(const std::string& path) {
  const tBytes bytes = fileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// `count` pixels through Little CMS from `profile` to sRGB, perceptual.
tBytes toSRGB(const tBytes& pixels, const tBytes& profile, cmsUInt32Number inputFormat, cmsUInt32Number outputFormat,
              unsigned count, unsigned outputBytes) {
  cmsHPROFILE input = cmsOpenProfileFromMem(profile.data(), cmsUInt32Number(profile.size()));
  cmsHPROFILE sRGB = cmsCreate_sRGBProfile();
  cmsHTRANSFORM transform = cmsCreateTransform(input, inputFormat, sRGB, outputFormat, INTENT_PERCEPTUAL, 0);
  // When a profile cannot be used there is no transform and the result stays all zeros, which then
  // fails the comparison in the test. The count passed to the transform is in pixels, not bytes.
  tBytes out(size_t(count) * outputBytes, 0);
  if (transform) cmsDoTransform(transform, pixels.data(), out.data(), count);
  if (transform) cmsDeleteTransform(transform);
  cmsCloseProfile(sRGB);
  if (input) cmsCloseProfile(input);
  return out;
}

// The pixels converted by libvips (support/VipsICCReference.cpp), through
// files of `folder`.
tBytes vipsToSRGB(const tBytes& rgb, unsigned width, unsigned height, const char* profile, const std::string& folder) {
  // The stream is a temporary, closed at the end of this statement, so the input file is complete
  // before the command below reads it.
  const std::string in = folder + "/vips-in.rgb", out = folder + "/vips-out.rgb";
  std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(rgb.data()), std::streamsize(rgb.size()));
  // The program's runtime is not held to the leak check: libvips keeps
  // what it made for the process.
  const std::string command = std::string("ASAN_OPTIONS=detect_leaks=0:intercept_tls_get_addr=0 '") +
                              VIPS_ICC_REFERENCE_PROGRAM + "' " + std::to_string(width) + " " +
                              std::to_string(height) + " '" + in + "' '" + profile + "' '" + out + "'";
  EXPECT_EQ(0, std::system(command.c_str())) << command;
  return fileBytes(out);
}

// Distinct, saturated samples: `channels` bytes for each of `count` pixels.
tBytes samples(unsigned count, unsigned channels) {
  // With three channels the first two pixels are 0, 53, 106 and 176, 229, 26: the second gets 17
  // on top, and its last value, 282, wraps to 26. Swapped channels, shifted pixels or a missed
  // flip therefore show up in a comparison.
  tBytes out;
  for (unsigned i = 0; i < count * channels; ++i) out.push_back(u8((i * 53 + i / channels * 17) % 256));
  return out;
}

// A colour-managed preview of distinct samples with a packaged profile.
tPreparedPreview profiledPreview(unsigned bits, unsigned width, unsigned height, tICCColorSpace colorSpace,
                                 const char* profile) {
  // The pixels have one byte per channel, so bits / 8 is the number of channels: 24 bits give
  // three, 32 give four.
  return {kColorManaged, bits, width, height, colorSpace, packagedProfile(profile), samples(width * height, bits / 8)};
}

// A world with the imaging plug-ins and one local catalog whose items
// reference the world's files.
struct ImagingWorld {
  // Members are initialised in the order of their declaration below, whatever is written here:
  // `catalogs` has to come before `client`, which it creates, and `client` before `catalog`, which
  // is opened through it.
  explicit ImagingWorld(ActionsWorld& world) : world(world), client(catalogs.create()), catalog(localCatalog(client)) {
    // The converter's caption, which saving gives the item's value.
    addLinkedTextField(client, kCaptionField);
    const osFileSpec plugIns(IMAGING_PLUG_INS_MODULE);
    EXPECT_EQ(1, comregRegisterModule(&plugIns)) << takeError();
    // The environments made from now on know the plug-ins.
    world.env = nullptr;
    world.session->clearAllAppEnvs();
    EXPECT_EQ(1, world.session->getDefaultDefaultAppEnv(&world.env)) << takeError();
    EXPECT_EQ(1, catalog->newItemCollection(CXString("AssetRecords"), 1, &records)) << takeError();
  }

  // A saved item with the caption `caption` whose asset reference names
  // the file `file`, written with `bytes`.
  CInterfacePtr<CItem> item(const std::string& file, const std::string& bytes, const char* caption = "picture") {
    CInterfacePtr<CItem> made;
    CInterfacePtr<CAssetReference> reference;
    EXPECT_EQ(1, records->createItem(CXString(), &made)) << takeError();
    EXPECT_EQ(1, CAssetReference::newObject(world.session, world.asset(file, bytes), 1, CXString(), &reference))
        << takeError();
    // A helper that returns a value cannot use ASSERT, so it gives back a null item once the
    // failures are recorded; callers check for it.
    if (!made || !reference) return CInterfacePtr<CItem>();
    EXPECT_EQ(1, made->setStringValue(kCaptionField, CXString(caption))) << takeError();
    EXPECT_EQ(1, made->setAssetReferenceValue(g_fidAssetReference, reference)) << takeError();
    // The caption and the reference are set before the save, so the saved record has both when a
    // pixmap is made from it.
    EXPECT_EQ(1, made->save()) << takeError();
    return made;
  }
  // The imaging pixmap of an item of `preview`.
  CInterfacePtr<CImagingPixmap> pixmap(const tPreparedPreview& preview, const char* caption = "picture") {
    // Every call writes the same file name, so the next pixmap's preview goes over the file of the
    // one before.
    CInterfacePtr<CItem> made = item("preview.ipv", previewFile(preview), caption);
    CImagingPixmap* pixmap = nullptr;
    // Without an item newObject is not called at all, and comparing 1 with 0 records the failure.
    EXPECT_EQ(1, made ? CImagingPixmap::newObject(made, CXString(), 0, &pixmap) : 0) << takeError();
    CInterfacePtr<CImagingPixmap> held;
    held = pixmap;
    // The holder has taken a reference of its own, so the one that newObject handed out is given
    // back; otherwise the pixmap would never be destroyed.
    if (pixmap) pixmap->Release();
    return held;
  }

  ActionsWorld& world;
  LocalCatalogs catalogs;
  CInterfacePtr<IDatabaseClient> client;
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CItemCollection> records;
};

void inImagingWorld(const std::function<void(ImagingWorld&)>& body) {
  OptionsDouble options;
  giveDefaultAssetHandlingSet(&options);
  inActionsWorld(
      [&](ActionsWorld& actions) {
        ImagingWorld world(actions);
        // The ASSERT leaves only this lambda, which is enough to keep the body from running in a
        // world without records or environment.
        ASSERT_TRUE(world.records && world.world.env);
        body(world);
      },
      options.tree);
}

tBytes pixelsOf(CImagingPixmap* pixmap) {
  unsigned bits = 0, width = 0, height = 0;
  EXPECT_EQ(1, pixmap->getInfo(&bits, &width, &height, nullptr));
  // The buffer is sized from the pixmap's own answers. A gray picture of 5 by 3 pixels takes 15
  // bytes, so its rows are not padded.
  tBytes out(pixmapRowBytes(width, bits) * height);
  EXPECT_EQ(1, pixmap->getPixelsInRect(0, 0, width, height, unsigned(out.size()), out.data())) << takeError();
  return out;
}

tBytes displayOf(CImagingPixmap* pixmap) {
  unsigned width = 0, height = 0;
  EXPECT_EQ(1, pixmap->getInfo(nullptr, &width, &height, nullptr));
  // Four bytes for each pixel, filled beforehand with 0x5A so that bytes copyTo does not write
  // stand out in the comparison.
  tBytes out(size_t(width) * height * 4, 0x5A);
  EXPECT_EQ(1, pixmap->copyTo(out.data(), unsigned(out.size())));
  return out;
}

unsigned profileSizeOf(CImagingPixmap* pixmap) {
  // The size starts at the largest value, so a call that writes nothing is not taken for "no
  // profile".
  unsigned size = ~0u;
  EXPECT_EQ(1, pixmap->getProfileSize(&size));
  return size;
}

// The conversion is Little CMS's own, and within a level per channel of
// libvips's.
TEST(ImagingPixmapStack, AProfiledRGBPreviewIsSRGBOnceLoaded) {
  inImagingWorld([](ImagingWorld& world) {
    const tPreparedPreview preview = profiledPreview(24, 16, 8, 6, kWideGamutProfile);
    const CInterfacePtr<CImagingPixmap> pixmap = world.pixmap(preview);
    ASSERT_TRUE(pixmap);
    const tBytes loaded = pixelsOf(pixmap), &rgb = preview.pixels;
    const tBytes expected = toSRGB(rgb, preview.profile, TYPE_RGB_8, TYPE_RGB_8, 16 * 8, 3);
    EXPECT_NE(rgb, expected) << "the profile must move the colours for the case to show anything";
    EXPECT_EQ(expected, loaded);
    // The pixels are sRGB now, so the embedded profile no longer describes them and is gone from
    // the pixmap.
    EXPECT_EQ(0u, profileSizeOf(pixmap));

    const tBytes vips = vipsToSRGB(rgb, 16, 8, kWideGamutProfile, world.world.root);
    // The sizes have to agree first, because the loop below uses one index for both buffers.
    ASSERT_EQ(loaded.size(), vips.size());
    int largest = 0;
    // The samples are widened to int before subtracting, and the largest difference over all
    // channels is kept. A level of 1 is allowed because the two libraries may round differently.
    for (size_t at = 0; at < vips.size(); ++at) largest = std::max(largest, std::abs(int(loaded[at]) - int(vips[at])));
    EXPECT_LE(largest, 1);
  });
}

TEST(ImagingPixmapStack, ACMYKPreviewKeepsItsProfileForTheDisplay) {
  inImagingWorld([](ImagingWorld& world) {
    const tPreparedPreview preview = profiledPreview(32, 8, 4, 10, kCMYKProfile);
    const CInterfacePtr<CImagingPixmap> pixmap = world.pixmap(preview);
    ASSERT_TRUE(pixmap);
    const tBytes &profile = preview.profile, &cmyk = preview.pixels;
    EXPECT_EQ(unsigned(profile.size()), profileSizeOf(pixmap));
    EXPECT_EQ(cmyk, pixelsOf(pixmap)) << "CMYK stays as it came";
    tBytes expected = toSRGB(cmyk, profile, TYPE_CMYK_8, TYPE_BGRA_8, 8 * 4, 4);
    // Little CMS leaves the fourth byte of its output alone when the input has no alpha, so it is
    // still 0 from toSRGB. The display expects opaque pixels, hence 255 in every fourth byte.
    for (size_t at = 3; at < expected.size(); at += 4) expected[at] = 255;
    EXPECT_EQ(expected, displayOf(pixmap));
  });
}

TEST(ImagingPixmapStack, APlainGrayPreviewOfZerosIsWhite) {
  inImagingWorld([](ImagingWorld& world) {
    // Clears what making the world may have left, so the check after loading speaks only for the
    // load.
    takeError();
    const CInterfacePtr<CImagingPixmap> pixmap = world.pixmap({kPlain, 8, 5, 3, 0, {}, tBytes(15, 0)});
    ASSERT_TRUE(pixmap);
    EXPECT_EQ(0u, takeError()) << "the colour-managed form that no filter had";
    // The gray values come out inverted, 0 becoming 255. In the display that gives 5 * 3 * 4 = 60
    // bytes of 255, alpha included.
    EXPECT_EQ(tBytes(15, 255), pixelsOf(pixmap));
    EXPECT_EQ(tBytes(60, 255), displayOf(pixmap));
  });
}

TEST(ImagingPixmapStack, AReferenceToAFileThatWentMakesNoPixmap) {
  inImagingWorld([](ImagingWorld& world) {
    const CInterfacePtr<CItem> item = world.item("gone.ipv", previewFile({kPlain, 8, 2, 2, 0, {}, tBytes(4, 0)}));
    ASSERT_TRUE(item);
    // The file goes only after the item is saved, so the item and its reference are intact and
    // just the file behind them is missing.
    std::filesystem::remove(world.world.path("gone.ipv"));
    CImagingPixmap* pixmap = nullptr;
    EXPECT_EQ(0, CImagingPixmap::newObject(item, CXString(), 0, &pixmap));
    EXPECT_EQ(nullptr, pixmap);
    takeError();
  });
}

// The wrapper answers what the loaded pixmap holds, and after close what
// a pixmap without picture answers.
TEST(ImagingPixmapStack, TheWrapperReadsTheLoadedPicture) {
  inImagingWorld([](ImagingWorld& world) {
    const tPreparedPreview preview = profiledPreview(32, 4, 2, 10, kCMYKProfile);
    const CInterfacePtr<CImagingPixmap> pixmap = world.pixmap(preview);
    ASSERT_TRUE(pixmap);
    CInterfacePtr<IICCPixmap> icc;
    // The wrapper is made while the picture is loaded and is used again after the close, so it has
    // to ask the pixmap each time and not keep answers of its own.
    ASSERT_EQ(1, CImagingPixmapImpl::createInstance(pixmap, &icc));
    unsigned bits = 0, width = 0, height = 0, colorSpace = 0, size = 0;
    ASSERT_EQ(kcomSuccess, icc->getInfo(&bits, &width, &height, &colorSpace));
    EXPECT_EQ((std::vector<unsigned>{32, 4, 2, 10}), (std::vector<unsigned>{bits, width, height, colorSpace}));
    tBytes rows(preview.pixels.size());
    ASSERT_EQ(kcomSuccess, icc->getPixelsInRect(0, 0, 4, 2, unsigned(rows.size()), rows.data()));
    EXPECT_EQ(preview.pixels, rows);
    ASSERT_EQ(kcomSuccess, icc->getProfileSize(&size));
    tBytes read(size);
    ASSERT_EQ(kcomSuccess, icc->getProfileData(read.data(), size));
    EXPECT_EQ(preview.profile, read);
    const unsigned char* data = nullptr;
    // The profile can only be copied out, by asking for its size and then its data; a direct
    // pointer to it is not offered.
    EXPECT_EQ(kcomNotImplemented, icc->getProfileDataPtr(&data));

    ASSERT_EQ(1, pixmap->close());
    takeError();
    EXPECT_EQ(kcomFailure, icc->getPixelsInRect(0, 0, 4, 2, unsigned(rows.size()), rows.data()));
    EXPECT_EQ(unsigned(kNoPicture), takeError());
    EXPECT_EQ(kcomFailure, icc->getInfo(&bits, &width, &height, &colorSpace));
  });
}

// What the recording converter wrote (ImagingPlugIns.h): its lines and
// the rows after the empty line.
struct tConverted {
  std::string lines;
  tBytes rows;
};

tConverted convertedAt(const std::string& path) {
  const std::string text = fileText(path);
  // For "a=1\n\nRGB" the end is 3: the lines are "a=1\n", keeping their last line break, and the
  // rows are "RGB". The first empty line counts, so pixel bytes that happen to contain two line
  // breaks do no harm. Without an empty line everything is taken as lines.
  const size_t end = text.find("\n\n");
  if (end == std::string::npos) return {text, {}};
  return {text.substr(0, end + 1), tBytes(text.begin() + end + 2, text.end())};
}

TEST(ImagingPixmapStack, TheSaveHandsTheConverterThePictureTheChoicesAndTheReadOnlyValues) {
  inImagingWorld([](ImagingWorld& world) {
    const tBytes rgb = samples(6 * 4, 3);
    const CInterfacePtr<CImagingPixmap> pixmap = world.pixmap({kColorManaged, 24, 6, 4, 6, {}, rgb});
    ASSERT_TRUE(pixmap);
    // The flip makes the picture in memory differ from the file, so the rows compared below prove
    // that the save hands over the edited pixels.
    ASSERT_EQ(1, pixmap->flip(0));
    const tBytes edited = pixelsOf(pixmap);
    // The same quality argument becomes JPEGQuality=80 for JPEG and CompressionRate=5 for TIFF.
    // Colour space 6 is passed on as RGB, while 99 adds no ColorSpace at all. The grid and scale
    // entries appear only when they are not 0, and a scale of 200 brings EnlargeImage=1 with it.
    const struct {
      const char* file;
      int format, colorSpace, compression, quality, grid, scale, iptc, xmp;
      const char* parameters;
    } cases[] = {
        {"a.jpg", 0, 6, 0, 80, 0, 0, 0, 0, "Format=JPEG JPEGQuality=80 ColorSpace=RGB Resolution=300 StoreIPTC=0 StoreXMP=0"},
        {"a.tif", 1, 99, 1, 5, 1, 200, 1, 1,
         "Format=TIFF Compression=Flate CompressionRate=5 Resolution=300 StoreIPTC=1 StoreXMP=1 "
         "ShowTransparencyGrid=1 EnlargeImage=1 Scale=200"},
    };
    for (const auto& c : cases) {
      const std::string path = world.world.path(c.file);
      ASSERT_EQ(1, pixmap->save(CXString(path.c_str()), c.format, c.colorSpace, c.compression, c.quality, c.grid,
                                c.scale, c.iptc, c.xmp))
          << c.file << " " << takeError();
      const tConverted converted = convertedAt(path);
      EXPECT_EQ(std::string("parameters=") + c.parameters +
                    "\npicture=24 6 4 6 profile=0\ncaption=picture\nwrite=refused\n",
                converted.lines)
          << c.file;
      EXPECT_EQ(edited, converted.rows) << c.file << ": the picture as edited";
    }
  });
}

TEST(ImagingPixmapStack, AFailedSaveRemovesOnlyTheFileItMade) {
  inImagingWorld([](ImagingWorld& world) {
    const tPreparedPreview preview = {kColorManaged, 24, 2, 2, 6, {}, samples(4, 3)};
    const CInterfacePtr<CImagingPixmap> plain = world.pixmap(preview);
    // The caption chooses how the recording converter behaves: the item's value reaches it during
    // the save and makes it fail either before or after it has written the file.
    const CInterfacePtr<CImagingPixmap> failing = world.pixmap(preview, "fail");
    const CInterfacePtr<CImagingPixmap> failingLate = world.pixmap(preview, "fail after writing");
    ASSERT_TRUE(plain && failing && failingLate);
    // The first two rows are refused for the choices themselves, with a pixmap that could
    // otherwise be saved. The other two make valid choices and fail in the converter.
    const struct {
      const char* what;
      CImagingPixmap* pixmap;
      int format, compression;
    } refused[] = {
        {"format 8", plain, 8, 0},
        {"TIFF compression 2", plain, 1, 2},
        {"a converter that fails", failing, 0, 0},
        {"a converter that fails after writing", failingLate, 0, 0},
    };
    for (const auto& c : refused) {
      const std::string path = world.world.path("new.jpg");
      EXPECT_EQ(0, c.pixmap->save(CXString(path.c_str()), c.format, 6, c.compression, 80, 0, 0, 0, 0)) << c.what;
      // For the converter that fails late, this means that the save removed a file already
      // written. It also leaves the path free for the next row, which uses the same name.
      EXPECT_FALSE(std::filesystem::exists(path)) << c.what;
      takeError();
    }
    // A file that was there stays, as the converter left it.
    const std::string existing = world.world.path("existing.jpg");
    std::ofstream(existing) << "earlier";
    // This converter fails before writing, so the earlier content is untouched.
    EXPECT_EQ(0, failing->save(CXString(existing.c_str()), 0, 6, 0, 80, 0, 0, 0, 0));
    EXPECT_EQ("earlier", fileText(existing));
    // Here the converter has already overwritten the content when it fails. The file is not
    // removed, because it existed before the save, and it now starts with the converter's first
    // line.
    EXPECT_EQ(0, failingLate->save(CXString(existing.c_str()), 0, 6, 0, 80, 0, 0, 0, 0));
    EXPECT_EQ(0u, convertedAt(existing).lines.find("parameters=Format=JPEG")) << "what the converter wrote";
    takeError();
  });
}

TEST(ImagingPixmapStack, AfterCloseTheSaveHasNoItem) {
  inImagingWorld([](ImagingWorld& world) {
    const CInterfacePtr<CImagingPixmap> pixmap = world.pixmap({kPlain, 24, 2, 2, 0, {}, samples(4, 3)});
    ASSERT_TRUE(pixmap);
    ASSERT_EQ(1, pixmap->close());
    takeError();
    const std::string path = world.world.path("closed.jpg");
    EXPECT_EQ(0, pixmap->save(CXString(path.c_str()), 0, 6, 0, 80, 0, 0, 0, 0));
    // The save misses the item that close took away, an error other than the kNoPicture that
    // reading pixels gives after a close, and it stops before any file is made.
    EXPECT_EQ(unsigned(kMissingMember), takeError());
    EXPECT_FALSE(std::filesystem::exists(path));
  });
}

// The same save through the built pixel converter in place of the
// recording one: a PNG file of the picture's size.
TEST(ImagingPixmapStack, TheSaveWritesThroughTheRealConverter) {
  inImagingWorld([](ImagingWorld& world) {
    const osFileSpec converter(PIXEL_RECAST_MODULE);
    // Both converters go by the same class ID, so the recording one has to be unregistered before
    // the built one can take its place.
    ASSERT_EQ(1, comregUnregister(&CLSID_PixelRecast));
    ASSERT_EQ(1, comregRegister(&converter, &CLSID_PixelRecast, nullptr, nullptr, 1, &CATID_AssetStoreModule));
    world.world.env = nullptr;
    // The environment is dropped and made again only after the registration has changed, as in the
    // ImagingWorld constructor, and the pixmap is made after that, so the save finds the built
    // converter.
    world.world.session->clearAllAppEnvs();
    ASSERT_EQ(1, world.world.session->getDefaultDefaultAppEnv(&world.world.env)) << takeError();
    const CInterfacePtr<CImagingPixmap> pixmap = world.pixmap({kColorManaged, 24, 6, 4, 6, {}, samples(6 * 4, 3)});
    ASSERT_TRUE(pixmap);
    const std::string path = world.world.path("saved.png");
    ASSERT_EQ(1, pixmap->save(CXString(path.c_str()), 5, 6, 0, 6, 0, 0, 0, 0)) << takeError();
    const std::string png = fileText(path);
    // A PNG begins with an 8-byte signature, then 4 bytes of length and 4 of chunk type, so the
    // width starts at byte 16 and the height ends at 24. A shorter file would make substr throw
    // instead of failing the test properly.
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(std::string("\x89PNG\r\n\x1A\n", 8), png.substr(0, 8));
    // The header's width and height, big-endian.
    EXPECT_EQ(std::string("\0\0\0\x06\0\0\0\x04", 8), png.substr(16, 8));
  });
}

}  // namespace
