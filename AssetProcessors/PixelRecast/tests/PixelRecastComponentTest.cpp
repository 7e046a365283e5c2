// The converter component as other components reach it: the built module
// through the real asset-store and filter manager, converting files of a
// private folder of the POSIX file store into a folder of it, read by the
// built JPEG and PNG filters; the files written are read back by libjpeg
// and libpng.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <utility>
#include <thread>
#include <vector>

#include "AssetAccessStub.h"
#include "FourCharCode.h"
#include "IAssetAccessVersions.h"
#include "IAssetConvert.h"
#include "IAssetProcessor.h"
#include "IAssetStoreMgr.h"
#include "IFilterMgr.h"
#include "IPack.h"
#include "IPackSDK.h"
#include "IParametersDialog.h"
#include "IPixelAssetConvert.h"
#include "IRemoteModule.h"
#include "ImageFileReaders.h"
#include "MemoryOptions.h"
#include "PixelRecastTestSupport.h"
#include "PixelRecastWorld.h"
#include "PixmapAccess.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kParameterError = 51012;

std::string utf8(unsigned short* text) {
  const std::string converted = text ? CXString(text).getUTF8String() : std::string();
  uStringDispose(text);
  return converted;
}

// The converter's new asset `name` made from the folder's `source` into the
// folder "out"; its result and the error number it left.
struct tConversion {
  tResultCode result;
  unsigned error;
  std::string name;  // of the asset handed out
};

tConversion convert(PixelRecastWorld& world, const std::string& source, const char* parameters) {
  world.folder.makeFolder("out");
  const CInterfacePtr<IAssetConvert2> converter = world.as<IAssetConvert2>(IID_IAssetConvert2);
  CXString text(parameters);
  CInterfacePtr<IAssetAccess> made;
  uerResetError();
  const tResultCode result =
      converter->convertAssetInContainer(world.access(source), nullptr,
                                         const_cast<unsigned short*>(text.getUCharPtrReadOnlyTerminated()),
                                         world.access("out"), &made);
  unsigned short* name = nullptr;
  if (made) made->getNameInContainer(&name);
  return {result, takeError(), utf8(name)};
}

std::vector<std::string> outNames(PixelRecastWorld& world) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(world.path("out")))
    names.push_back(entry.path().filename().string());
  return names;
}

// A host that answers the manager's interfaces but one.
class CHostWithout : public CTestCounted<IUnknown> {
 public:
  CHostWithout(IUnknown* manager, const _GUID& missing)
      : CTestCounted(IID_IUnknown), m_manager(manager), m_missing(missing) {}
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    return iid == m_missing ? kcomNoInterface : m_manager->QueryInterface(iid, out);
  }

 private:
  void released(u32) override {}
  IUnknown* m_manager;
  _GUID m_missing;
};

// A caller's picture whose references the test reads.
class CCountedPicture : public CTestICCPixmap {
 public:
  using CTestICCPixmap::CTestICCPixmap;
  // References beyond the owner's.
  u32 held() const { return count() - 1; }
};

// A file of the folder as an asset of a store with versions and original
// names: the file's access does the work; the versions and the original
// name are this double's. It records the version in use when the data is
// read. Lives on the test's stack.
class CStoredPhoto : public CAssetAccessStub, public IAssetAccess2, public IAssetAccessVersions {
 public:
  CStoredPhoto(IAssetAccess* file, std::string originalName, bool versioned)
      : m_file(file), m_originalName(std::move(originalName)), m_versioned(versioned) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IAssetAccess) *out = static_cast<IAssetAccess*>(this);
    if (iid == IID_IAssetAccess2 && !m_originalName.empty()) *out = static_cast<IAssetAccess2*>(this);
    if (iid == IID_IAssetAccessVersions && m_versioned) *out = static_cast<IAssetAccessVersions*>(this);
    if (!*out) return kcomNoInterface;
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return ++m_count; }
  u32 Release() override { return --m_count; }

  int hasDataStream() override { return 1; }
  tResultCode getNameInContainer(unsigned short** name) override { return m_file->getNameInContainer(name); }
  tResultCode getFileNameExtension(unsigned short** extension) override {
    return m_file->getFileNameExtension(extension);
  }
  tResultCode getMacFileInfo(unsigned short** type, unsigned short** creator) override {
    return m_file->getMacFileInfo(type, creator);
  }
  tResultCode getContainer(IAssetAccess** container) override { return m_file->getContainer(container); }
  tResultCode getAssetDates(unsigned* created, unsigned* modified) override {
    return m_file->getAssetDates(created, modified);
  }
  tResultCode getDataStream(int mode, IDataStream** stream) override {
    versionRead = m_version;
    return m_file->getDataStream(mode, stream);
  }

  tResultCode getAssetOriginalName(unsigned short** name) override {
    return CXString(m_originalName.c_str()).getNewUString(name) ? kcomSuccess : kcomFailure;
  }
  tResultCode moveFrom(IAssetAccess*) override { return kcomNotImplemented; }

  tResultCode countVersions(u32* count) override {
    *count = 3;
    return kcomSuccess;
  }
  tResultCode getIndVersion(u32 index, u32* version) override {
    *version = index + 1;
    return kcomSuccess;
  }
  tResultCode useVersion(u32 version) override {
    m_version = version;
    return kcomSuccess;
  }
  tResultCode getVersion(u32* version) override {
    *version = m_version;
    return kcomSuccess;
  }
  tResultCode getVersionInfo(u32*, unsigned short**, unsigned short**) override { return kcomNotImplemented; }
  tResultCode setVersionInfo(u32, unsigned short*, unsigned short*) override { return kcomNotImplemented; }
  tResultCode checkOut(IAssetAccess*) override { return kcomNotImplemented; }
  tResultCode undoCheckOut() override { return kcomNotImplemented; }
  tResultCode checkIn(IAssetAccess*, u32, unsigned short*, unsigned short*) override { return kcomNotImplemented; }

  // The version in use when the data was last read; 0 before.
  u32 versionRead = 0;

 private:
  IAssetAccess* const m_file;
  const std::string m_originalName;
  const bool m_versioned;
  u32 m_version = 0;
  std::atomic<u32> m_count{1};
};

CInterfacePtr<IPackSDK> packWith(const char* parameters, bool view) {
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&pack));
  if (parameters) {
    EXPECT_EQ(kcomSuccess, pack->putString("Parm"_4cc, CXString(parameters)));
  }
  if (view) {
    CInterfacePtr<IPack> settings;
    EXPECT_EQ(kcomSuccess, createRecPackInstance(&settings));
    EXPECT_EQ(kcomSuccess, settings->putLong("PixW"_4cc, 1));
    EXPECT_EQ(kcomSuccess, pack->putPack("View"_4cc, settings));
  }
  CInterfacePtr<IPackSDK> sdk;
  EXPECT_EQ(kcomSuccess, pack->QueryInterface(IID_IPackSDK, reinterpret_cast<void**>(&sdk)));
  return sdk;
}

}  // namespace

TEST(PixelRecastComponent, IsAProcessorModuleOfTheManager) {
  inPixelRecastWorld([](PixelRecastWorld& world) {
    EXPECT_TRUE(world.as<IAssetProcessor>(IID_IAssetProcessor));
    EXPECT_TRUE(world.as<IAssetConvert2>(IID_IAssetConvert2));
    EXPECT_TRUE(world.as<IPixelAssetConvert>(IID_IPixelAssetConvert));
    // English, and a language without texts of its own.
    for (const unsigned language : {1u, 7u}) {
      unsigned short* name = nullptr;
      EXPECT_EQ(kcomSuccess, world.converter->getUIName(language, &name));
      EXPECT_EQ("Pixel Converter", utf8(name)) << language;
    }
    unsigned version = 0;
    EXPECT_EQ(kcomSuccess, world.converter->getVersion(&version));
    EXPECT_EQ(1u, version);
    EXPECT_EQ(1, world.converter->hasSetup());
    int changed = 0;
    EXPECT_EQ(kcomNotImplemented, world.converter->showSetupDialog(&changed));
    EXPECT_EQ(kcomSuccess, world.converter->showAboutDialog());
    // The module stays while the manager's converter lives.
    void* const module = dlopen(PIXEL_RECAST_MODULE, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(nullptr, module);
    typedef tResultCode (*tCanUnload)();
    const auto canUnload = reinterpret_cast<tCanUnload>(dlsym(module, "DllCanUnloadNow"));
    ASSERT_NE(nullptr, canUnload);
    EXPECT_NE(kcomSuccess, canUnload()) << "the module has a live object";
    dlclose(module);
  });
}

// Each interface the host must give, in the order they are asked: the
// call fails at the first the host lacks, keeping those before it, so that
// without a manager nothing converts. A second initialize replaces what
// the first gave, so that the converter then works again.
TEST(PixelRecastComponent, InitializeNeedsEveryInterfaceOfTheHost) {
  inPixelRecastWorld([](PixelRecastWorld& world) {
    world.folder.writeFile("photo.jpg", jpegFile(world, 40, 20));
    const struct {
      const _GUID* missing;
      tResultCode conversion;
    } cases[] = {{&IID_IAssetStoreMgr, kcomFailure},
                 {&IID_IFilterMgr, kcomFailure},
                 {&IID_IRemoteModule, kcomSuccess},
                 {&IID_IRemoteModule4, kcomSuccess}};
    for (const auto& c : cases) {
      CHostWithout host(world.env->assetStoreMgr, *c.missing);
      EXPECT_EQ(kcomFailure, world.converter->initialize(&host, nullptr)) << CXString(*c.missing).getUTF8String();
      EXPECT_EQ(c.conversion, convert(world, "photo.jpg", "Format=PNG").result) << CXString(*c.missing).getUTF8String();
      std::filesystem::remove(world.path("out/photo.png"));
    }
    ASSERT_EQ(kcomSuccess, world.converter->initialize(world.env->assetStoreMgr, world.env->options));
    EXPECT_EQ(kcomSuccess, convert(world, "photo.jpg", "Format=PNG").result);
  });
}

TEST(PixelRecastComponent, NamesTheDestinationAfterTheSourceAndTheFormat) {
  inPixelRecastWorld([](PixelRecastWorld& world) {
    const CInterfacePtr<IAssetConvert4> converter = world.as<IAssetConvert4>(IID_IAssetConvert4);
    const struct {
      const char* source;
      const char* parameters;
      const char* name;
      const char* extension;
      const char* type;
      const char* creator;
    } cases[] = {
        {"photo.tiff", "Format=JPEG", "photo.jpg", "jpg", "JPEG", "8BIM"},
        {"image.jpeg", "Format=PNG", "image.png", "png", "PNGf", "8BIM"},
        {"image", "Format=PNG", "image", "png", "PNGf", "8BIM"},
        {"README", "Format=TIFF", "README", "tif", "TIFF", "8BIM"},
        // An extension of more than four characters is part of the name.
        {"notes.backup", "Format=JPEG", "notes.backup", "jpg", "JPEG", "8BIM"},
        {"a.b.gif", "Format=TIFF", "a.b.tif", "tif", "TIFF", "8BIM"},
        // Without a format, JPEG.
        {"scan.bmp", "Width=50%", "scan.jpg", "jpg", "JPEG", "8BIM"},
    };
    for (const auto& c : cases) {
      CXString source(c.source), parameters(c.parameters);
      unsigned short *name = nullptr, *extension = nullptr, *type = nullptr, *creator = nullptr;
      ASSERT_EQ(kcomSuccess, converter->getDestinationInfoByName(
                                 const_cast<unsigned short*>(source.getUCharPtrReadOnlyTerminated()),
                                 const_cast<unsigned short*>(parameters.getUCharPtrReadOnlyTerminated()), &name,
                                 &extension, &type, &creator));
      EXPECT_EQ(c.name, utf8(name)) << c.source;
      EXPECT_EQ(c.extension, utf8(extension)) << c.source;
      EXPECT_EQ(c.type, utf8(type)) << c.source;
      EXPECT_EQ(c.creator, utf8(creator)) << c.source;
    }
    // The asset's original name, else its name in its folder.
    world.folder.writeFile("shot.jpeg", "bytes");
    const CInterfacePtr<IAssetAccess> file = world.access("shot.jpeg");
    CStoredPhoto uploaded(file, "Upload.TIF", false), plain(file, "", false);
    for (const auto& [asset, expected] :
         {std::pair<IAssetAccess*, const char*>{&uploaded, "Upload.png"}, {&plain, "shot.png"}}) {
      CXString png("Format=PNG");
      unsigned short* name = nullptr;
      ASSERT_EQ(kcomSuccess, converter->getDestinationInfo(
                                 asset, const_cast<unsigned short*>(png.getUCharPtrReadOnlyTerminated()), &name,
                                 nullptr, nullptr, nullptr));
      EXPECT_EQ(expected, utf8(name));
    }
  });
}

TEST(PixelRecastComponent, ConvertsAnAssetIntoANewAssetOfTheContainer) {
  inPixelRecastWorld([](PixelRecastWorld& world) {
    world.folder.writeFile("photo.jpg", jpegFile(world, 100, 60));
    const tConversion converted = convert(world, "photo.jpg", "Format=PNG Width=50%");
    ASSERT_EQ(kcomSuccess, converted.result) << converted.error;
    EXPECT_EQ("photo.png", converted.name);
    const tPNGFile png = readPNG(world.read("out/photo.png"));
    ASSERT_TRUE(png.read);
    EXPECT_EQ(50u, png.width);
    // The height keeps its default, 100 %.
    EXPECT_EQ(60u, png.height);
  });
}

// A conversion to a small part of the picture reads a preview the filter
// decodes reduced; what it writes must be what the full picture's
// conversion writes (the picture as the filter decodes it whole, handed in
// as a pixmap), but for the slight difference of the two reductions, and
// of the same size: the sizes, crops and resolution are the picture's.
TEST(PixelRecastComponent, AConversionToAFractionOfThePictureWritesWhatTheWholeGives) {
  inPixelRecastWorld([](PixelRecastWorld& world) {
    // Sides that the reductions do not divide, so that their proportions
    // are rounded.
    constexpr unsigned kWidth = 483, kHeight = 317;
    std::vector<u8> smooth(size_t(kWidth) * kHeight * 3);
    for (unsigned y = 0; y < kHeight; ++y)
      for (unsigned x = 0; x < kWidth; ++x) {
        u8* pixel = &smooth[(size_t(y) * kWidth + x) * 3];
        pixel[0] = u8(x * 255 / kWidth);
        pixel[1] = u8(y * 255 / kHeight);
        pixel[2] = u8(64 + (x + y) * 127 / (kWidth + kHeight));
      }
    const CInterfacePtr<IPixelAssetConvert> converter = world.as<IPixelAssetConvert>(IID_IPixelAssetConvert);
    CTestICCPixmap drawn(24, kWidth, kHeight, kColorSpaceRGB, smooth);
    const tStreamRef jpeg = memoryStream();
    ASSERT_EQ(kcomSuccess, converter->writePixmapToStream(&drawn, nullptr, nullptr, nullptr,
                                                          CXString("Format=JPEG Resolution=300"), jpeg));
    world.folder.writeFile("photo.jpg", streamBytes(jpeg));
    const tJPEGFile decoded = readJPEG(streamBytes(jpeg));
    ASSERT_TRUE(decoded.read);
    CTestICCPixmap whole(24, kWidth, kHeight, kColorSpaceRGB, decoded.pixels);
    const struct {
      const char* parameters;
      unsigned width, height;
    } cases[] = {
        {"Format=PNG Width=120 Height=0", 120, 79},
        {"Format=PNG Width=25% Height=25%", 121, 79},
        {"Format=PNG Width=0 Height=70", 107, 70},
        // Width and Height describe the picture before the turn.
        {"Format=PNG Width=100 Height=50 RotD=90", 50, 100},
        {"Format=PNG Width=0.5in Height=0.25in Resolution=100%", 150, 75},
        {"Format=PNG Width=50%in Height=50%in Resolution=50", 40, 26},
        // A side of 0 follows the proportion of the uncropped picture.
        {"Format=PNG CropLeft=25% CropRight=25% Width=50 Height=0", 50, 33},
        {"Format=PNG CropTop=40 CropBottom=40 Width=10% Height=10%", 48, 32},
        // Boxes fit the proportions of the picture, not of its reduction.
        {"Format=PNG MaxWidth=110", 110, 72},
        {"Format=PNG Width=100 Height=100 BBox=1 RotD=90", 66, 100},
        {"Format=PNG Width=90 Height=30 BBox=1 CropLeft=7 CropTop=3", 45, 30},
        {"Format=PNG Scale=20%", 96, 63},
    };
    for (const auto& c : cases) {
      const tConversion converted = convert(world, "photo.jpg", c.parameters);
      ASSERT_EQ(kcomSuccess, converted.result) << c.parameters << ": " << converted.error;
      const tPNGFile reduced = readPNG(world.read("out/photo.png"));
      const tStreamRef stream = memoryStream();
      // The item's 300 dpi, as the filters read them from the file.
      const std::string information = std::string(c.parameters) + " SourceDPI=300";
      ASSERT_EQ(kcomSuccess, converter->writePixmapToStream(&whole, nullptr, nullptr, nullptr,
                                                            CXString(information.c_str()), stream));
      const tPNGFile expected = readPNG(streamBytes(stream));
      ASSERT_TRUE(reduced.read && expected.read) << c.parameters;
      EXPECT_EQ(c.width, reduced.width) << c.parameters;
      EXPECT_EQ(c.height, reduced.height) << c.parameters;
      EXPECT_EQ(expected.xPerMetre, reduced.xPerMetre) << c.parameters;
      ASSERT_EQ(expected.width, reduced.width) << c.parameters;
      ASSERT_EQ(expected.rows.size(), reduced.rows.size()) << c.parameters;
      int largest = 0;
      for (size_t y = 0; y < expected.rows.size(); ++y)
        for (size_t i = 0; i < expected.rows[y].size(); ++i)
          largest = std::max(largest, std::abs(int(expected.rows[y][i]) - int(reduced.rows[y][i])));
      EXPECT_LE(largest, 6) << c.parameters;
      std::filesystem::remove(world.path("out/photo.png"));
    }
  });
}

// Every failure after the destination was made deletes it again.
TEST(PixelRecastComponent, AFailedConversionLeavesNoFileInTheContainer) {
  inPixelRecastWorld([](PixelRecastWorld& world) {
    world.folder.writeFile("photo.jpg", jpegFile(world, 40, 20));
    world.folder.writeFile("broken.jpg", "\xFF\xD8\xFF\xE0 not a picture");
    const struct {
      const char* source;
      const char* parameters;
      unsigned error;  // 0: any error, or none
    } cases[] = {
        {"photo.jpg", "Format=PNG JPEGQuality=11", kParameterError},
        {"photo.jpg", "JPEGQuality=best Format=PNG", kParameterError},
        // A source whose preview fails.
        {"broken.jpg", "Format=PNG", 0},
        // Interactive, without a dialog to ask.
        {"photo.jpg", "", 0},
    };
    for (const auto& c : cases) {
      const tConversion failed = convert(world, c.source, c.parameters);
      EXPECT_EQ(kcomFailure, failed.result) << c.source << " " << c.parameters;
      if (c.error) {
        EXPECT_EQ(c.error, failed.error) << c.parameters;
      }
      EXPECT_EQ(std::vector<std::string>{}, outNames(world)) << c.source << " " << c.parameters;
    }
  });
}

TEST(PixelRecastComponent, ProcessesAnAssetWithTheDefaultsWhenThePackHasNoParameters) {
  inPixelRecastWorld([](PixelRecastWorld& world) {
    world.folder.writeFile("photo.png", "");
    world.folder.writeFile("photo.jpg", jpegFile(world, 30, 20));
    world.folder.makeFolder("out");
    const CInterfacePtr<IAssetProcessor> processor = world.as<IAssetProcessor>(IID_IAssetProcessor);
    int needs = 0;
    EXPECT_EQ(kcomSuccess, processor->needsAssetAccess(&needs));
    EXPECT_EQ(1, needs);
    for (const bool withPack : {false, true}) {
      int done = 0;
      CInterfacePtr<IAssetAccess> made;
      CInterfacePtr<IPackSDK> pack;
      if (withPack) pack = packWith(nullptr, false);
      const CInterfacePtr<IAssetAccess> source = world.access("photo.jpg"), out = world.access("out");
      uerResetError();
      ASSERT_EQ(kcomSuccess, processor->processAsset(source, nullptr, pack, 0, out, 0, &done, &made)) << takeError();
      EXPECT_EQ(0u, takeError()) << "a missing key is no error";
      EXPECT_EQ(1, done);
      ASSERT_TRUE(made);
      unsigned short* name = nullptr;
      made->getNameInContainer(&name);
      const tJPEGFile jpeg = readJPEG(world.read("out/" + utf8(name)));
      EXPECT_TRUE(jpeg.read);
      EXPECT_EQ(30u, jpeg.width);
      EXPECT_EQ(20u, jpeg.height);
      made->deleteAsset();
    }
  });
}

// No dialog exists: the dialogs parse what they are given and fail, and
// the parameters cannot be asked for.
TEST(PixelRecastComponent, HasNoDialogs) {
  inPixelRecastWorld([](PixelRecastWorld& world) {
    const CInterfacePtr<IParametersDialog> dialog = world.as<IParametersDialog>(IID_IParametersDialog);
    const CInterfacePtr<IParametersDialog3> customized = world.as<IParametersDialog3>(IID_IParametersDialog3);
    int has = 1;
    EXPECT_EQ(kcomSuccess, dialog->hasParametersDialog(&has));
    EXPECT_EQ(0, has);
    has = 1;
    EXPECT_EQ(kcomSuccess, customized->hasCustomizedDialog(&has));
    EXPECT_EQ(0, has);
    unsigned short* parameters = nullptr;
    EXPECT_EQ(kcomFailure, world.as<IAssetConvert3>(IID_IAssetConvert3)->getParameters(&parameters));
    const CInterfacePtr<IPackSDK> in = packWith("Format=PNG", true);
    // A bad 'Parm' is parsed (and refused) only when 'View' is there.
    for (const bool view : {false, true}) {
      const CInterfacePtr<IPackSDK> out = packWith("JPEGQuality=11", view);
      uerResetError();
      EXPECT_EQ(kcomFailure, dialog->showParametersDialog(in, out));
      EXPECT_EQ(view ? kParameterError : 0u, takeError()) << view;
      EXPECT_EQ(kcomFailure, customized->showCustomizedDialog(in, out, nullptr));
      EXPECT_EQ(view ? kParameterError : 0u, takeError()) << view;
    }
  });
}

TEST(PixelRecastComponent, WritesACallersPixmapAndKeepsItsReferences) {
  inPixelRecastWorld([](PixelRecastWorld& world) {
    const CInterfacePtr<IPixelAssetConvert> converter = world.as<IPixelAssetConvert>(IID_IPixelAssetConvert);
    CCountedPicture picture(24, 16, 8, kColorSpaceRGB, gradientPixels(3, 16, 8));
    const tStreamRef stream = memoryStream();
    ASSERT_EQ(kcomSuccess, stream->write("old bytes longer than none", 26));
    ASSERT_EQ(kcomSuccess,
              converter->writePixmapToStream(&picture, nullptr, nullptr, nullptr, CXString("Format=PNG"), stream));
    EXPECT_EQ(0u, picture.held());
    const tPNGFile png = readPNG(streamBytes(stream));
    ASSERT_TRUE(png.read);
    EXPECT_EQ(16u, png.width);

    world.folder.writeFile("target.tif", "");
    const CInterfacePtr<IAssetAccess> target = world.access("target.tif");
    ASSERT_EQ(kcomSuccess, converter->writePixmapToAsset(&picture, nullptr, nullptr, nullptr,
                                                         CXString("Format=TIFF"), target));
    EXPECT_EQ(0u, picture.held());
    EXPECT_TRUE(readTIFF(world.read("target.tif")).read);
    EXPECT_EQ(kcomFailure,
              converter->writePixmapToStream(&picture, nullptr, nullptr, nullptr, CXString("JPEGQuality=11"), stream));
    EXPECT_EQ(kParameterError, takeError());
  });
}

// What the filters read of a source without the item's information: its
// resolution goes to the writer.
TEST(PixelRecastComponent, KeepsTheSourcesResolution) {
  inPixelRecastWorld([](PixelRecastWorld& world) {
    world.folder.writeFile("photo.jpg", jpegFile(world, 40, 20, 300));
    const tConversion converted = convert(world, "photo.jpg", "Format=JPEG Resolution=100%");
    ASSERT_EQ(kcomSuccess, converted.result) << converted.error;
    const tJPEGFile jpeg = readJPEG(world.read("out/photo.jpg"));
    ASSERT_TRUE(jpeg.read);
    EXPECT_EQ(1, jpeg.densityUnit);
    EXPECT_EQ(300u, jpeg.xDensity);
    EXPECT_EQ(300u, jpeg.yDensity);
  });
}

// The grid's size and colours come from the application preferences behind
// the options, in place of the parameters' own; options that lead to none
// turn the grid off, and the conversion still succeeds.
TEST(PixelRecastComponent, TakesTheTransparencyGridFromThePreferences) {
  inPixelRecastWorld([](PixelRecastWorld& world) {
    const CInterfacePtr<IPixelAssetConvert> converter = world.as<IPixelAssetConvert>(IID_IPixelAssetConvert);
    // Fully transparent: what shows is the grid.
    CTestICCPixmap clear(32, 16, 16, kColorSpaceRGBAlpha, std::vector<u8>(16 * 16 * 4, 0));
    const auto rowsOf = [&](const char* parameters) {
      const tStreamRef out = memoryStream();
      EXPECT_EQ(kcomSuccess, converter->writePixmapToStream(&clear, nullptr, nullptr, nullptr, CXString(parameters),
                                                            out))
          << takeError();
      return readPNG(streamBytes(out)).rows;
    };
    const std::vector<std::vector<u8>> grid = rowsOf("Format=PNG ColorSpace=RGB ShowTransparencyGrid=1");
    ASSERT_EQ(16u, grid.size());
    ASSERT_EQ(48u, grid[0].size());
    const std::vector<u8> light = {u8(kGridLight >> 16), u8(kGridLight >> 8), u8(kGridLight)};
    const std::vector<u8> dark = {u8(kGridDark >> 16), u8(kGridDark >> 8), u8(kGridDark)};
    for (unsigned x = 0; x < 16; ++x) {
      EXPECT_EQ((x / kGridSize) % 2 ? dark : light, std::vector<u8>(grid[0].begin() + 3 * x, grid[0].begin() + 3 * x + 3))
          << x;
    }
    CMemoryOptions bare;
    ASSERT_EQ(kcomSuccess, world.converter->initialize(world.env->assetStoreMgr, &bare));
    uerResetError();
    const std::vector<std::vector<u8>> plain = rowsOf("Format=PNG ColorSpace=RGB ShowTransparencyGrid=1");
    EXPECT_EQ(0u, takeError());
    EXPECT_EQ(rowsOf("Format=PNG ColorSpace=RGB"), plain) << "without preferences, no grid";
    // The options live on this stack: the converter lets go of them.
    ASSERT_EQ(kcomSuccess, world.converter->initialize(world.env->assetStoreMgr, world.env->options));
  });
}

// AssetVersion is told to a versioned asset before its data is read; an
// asset without versions converts as without it.
TEST(PixelRecastComponent, TheVersionAskedForIsInUseWhenThePreviewIsRead) {
  inPixelRecastWorld([](PixelRecastWorld& world) {
    world.folder.writeFile("photo.jpg", jpegFile(world, 40, 20));
    world.folder.makeFolder("out");
    const CInterfacePtr<IAssetAccess> file = world.access("photo.jpg");
    const CInterfacePtr<IAssetConvert2> converter = world.as<IAssetConvert2>(IID_IAssetConvert2);
    const struct {
      const char* parameters;
      u32 versionRead;
    } cases[] = {{"Format=PNG AssetVersion=3", 3}, {"Format=PNG", 0}};
    for (const auto& c : cases) {
      CStoredPhoto versioned(file, "", true);
      CXString text(c.parameters);
      CInterfacePtr<IAssetAccess> made;
      ASSERT_EQ(kcomSuccess, converter->convertAssetInContainer(
                                 &versioned, nullptr, const_cast<unsigned short*>(text.getUCharPtrReadOnlyTerminated()),
                                 world.access("out"), &made))
          << takeError();
      made->deleteAsset();
      EXPECT_EQ(c.versionRead, versioned.versionRead) << c.parameters;
    }
    const tConversion converted = convert(world, "photo.jpg", "Format=PNG AssetVersion=3");
    EXPECT_EQ(kcomSuccess, converted.result) << converted.error;
    EXPECT_EQ(0u, converted.error);
  });
}

// The object keeps no conversion state: threads share it.
TEST(PixelRecastComponent, ThreadsConvertDifferentFilesThroughOneObject) {
  inPixelRecastWorld([](PixelRecastWorld& world) {
    constexpr unsigned kThreads = 8;
    world.folder.makeFolder("out");
    std::vector<CInterfacePtr<IAssetAccess>> sources;
    for (unsigned i = 0; i < kThreads; ++i) {
      const std::string name = "photo" + std::to_string(i) + ".jpg";
      world.folder.writeFile(name, jpegFile(world, 20 + i * 4, 10 + i));
      sources.push_back(world.access(name));
    }
    const CInterfacePtr<IAssetAccess> out = world.access("out");
    const CInterfacePtr<IAssetConvert2> converter = world.as<IAssetConvert2>(IID_IAssetConvert2);
    std::vector<tResultCode> results(kThreads, kcomFailure);
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < kThreads; ++i) {
      threads.emplace_back([&, i] {
        CXString parameters("Format=PNG");
        CInterfacePtr<IAssetAccess> made;
        results[i] = converter->convertAssetInContainer(
            sources[i], nullptr, const_cast<unsigned short*>(parameters.getUCharPtrReadOnlyTerminated()), out, &made);
      });
    }
    for (std::thread& thread : threads) thread.join();
    for (unsigned i = 0; i < kThreads; ++i) {
      EXPECT_EQ(kcomSuccess, results[i]) << i;
      const tPNGFile png = readPNG(world.read("out/photo" + std::to_string(i) + ".png"));
      EXPECT_TRUE(png.read) << i;
      EXPECT_EQ(20 + i * 4, png.width) << i;
    }
  });
}
