// The raster filter pattern, on the plug-in TestRasterFilter
// (fixtures/TestRasterFilter.cpp) built with velmora_add_filter: its
// registration and names, reading test picture files into a memory
// information, and its previews.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CInterfacePtr.h"
#include "CMemoryAssetInformation.h"
#include "COrvanCOM.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "IPlugInModule.h"
#include "InstalledLocales.h"
#include "OrvanModule.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "TestStrings.h"
#include "TestUnknown.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "fixtures/TestRasterFilter.h"
#include "osuSharedLibrary.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// The most significant byte comes first, so 300, which is 0x12C, becomes the bytes 0, 0, 1 and
// 0x2C. The casts are needed because a braced list refuses to narrow a u32 to a char.
std::string u32be(u32 value) { return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)}; }

// A test picture file of that size and resolution, its body mark intact or
// not.
std::string testPicture(u32 width, u32 height, u32 pixelsPerInch, bool body = true) {
  // The order is the layout of the file: magic, width, height, resolution, then the body mark.
  // Without the mark the bytes end after the resolution, so the header is still whole.
  return kTestPictureMagic + u32be(width) + u32be(height) + u32be(pixelsPerInch) + (body ? kTestPictureBody : "");
}

// An asset over some bytes in a memory stream, counting how often its data
// stream was opened.
class CBytesAsset final : public CTestCounted<IAssetAccess> {
 public:
  explicit CBytesAsset(std::string bytes) : CTestCounted(IID_IUnknown), m_bytes(std::move(bytes)) {}

  int opens = 0;

  int hasDataStream() override { return 1; }
  // Neither an extension nor a related asset can be had from this asset, so a filter has nothing
  // but the bytes to judge the format by.
  tResultCode getFileNameExtension(unsigned short**) override { return kcomFailure; }
  tResultCode findRelatedAssetByName(_GUID, unsigned short*, IAssetAccess*, IAssetAccess**) override {
    return kcomFailure;
  }
  tResultCode getDataStream(int, IDataStream** out) override {
    // Counted before the stream is made, so a failed attempt counts too and a count of 0 proves
    // that the filter never asked.
    ++opens;
    // Every call makes a new stream and writes all the bytes to it, so one asset can serve several
    // reads in a test.
    if (createMemoryStreamInstance(out) != kcomSuccess) return kcomFailure;
    return (*out)->write(m_bytes.data(), m_bytes.size());
  }
  tResultCode deleteAsset() override { return kcomFailure; }

 private:
  // Left empty because the tests create these assets as local variables: deleting one when its
  // references are released would free an object on the stack.
  void released(u32) override {}

  std::string m_bytes;
};

// An information that takes the fields of a raster filter, with or without
// the thumbnail.
CInterfacePtr<IAssetInformation> newInformation(bool takesThumbnail) {
  CStdSet<_GUID> fields;
  for (const _GUID* field : {&g_fidFileFormat, &g_fidFormatIdentifier, &g_fidWidth, &g_fidHeight,
                             &g_fidHorizontalResolution, &g_fidVerticalResolution, &g_fidColorMode, &g_fidColorModel}) {
    fields.add(*field);
  }
  if (takesThumbnail) fields.add(g_fidThumbnail);
  CInterfacePtr<IAssetInformation> info;
  // A fatal assertion can't be used in a function that returns a value, so the test goes on after
  // a failure here, and a caller that must not continue has to check the pointer itself.
  EXPECT_EQ(1, CMemoryAssetInformation::newObject(fields, &info));
  return info;
}

// The fields of `info` that have a value.
std::vector<std::string> setFields(IAssetInformation* info) {
  const std::pair<const _GUID*, const char*> fields[] = {
      {&g_fidFileFormat, "file format"},
      {&g_fidFormatIdentifier, "format identifier"},
      {&g_fidWidth, "width"},
      {&g_fidHeight, "height"},
      {&g_fidColorMode, "colour mode"},
      {&g_fidColorModel, "colour model"},
  };
  std::vector<std::string> names;
  for (const auto& [field, name] : fields) {
    int isSet = 0;
    // A field whose query fails is left out, just like one without a value.
    if (info->isFieldValueSet(*field, &isSet) == kcomSuccess && isSet) names.push_back(name);
  }
  return names;
}

// The result code is dropped: a field that can't be read leaves the -1 in place, which matches
// none of the positive lengths and resolutions the tests expect.
double realValue(IAssetInformation* info, const _GUID& field) {
  double value = -1;
  info->getFieldRealValue(field, &value);
  return value;
}

// The plug-in registered and the installed languages, as the filter
// manager finds them.
class RasterFilterPattern : public InstalledLocales {
 protected:
  void SetUp() override {
    InstalledLocales::SetUp();
    const osFileSpec plugIn(TEST_RASTER_FILTER_MODULE);
    // Registration has to come before any createFilter call, which asks the framework for the
    // filter by its class identifier and not by the path of the plug-in.
    ASSERT_EQ(1, comregRegisterModule(&plugIn));
    ASSERT_EQ(1, xStringInit());
  }
  // Undoes the set-up in reverse order, the strings before the locales of the base class.
  void TearDown() override {
    xStringExit();
    InstalledLocales::TearDown();
  }

  template <class Interface>
  static CInterfacePtr<Interface> createFilter(const _GUID& iid) {
    CInterfacePtr<Interface> filter;
    // Not fatal, as the function returns a value; a test that can't go on without the filter
    // asserts on the returned pointer.
    EXPECT_EQ(kcomSuccess,
              comGetFramework()->CoCreateInstance(kTestRasterFilterClass, iid, reinterpret_cast<void**>(&filter)));
    return filter;
  }
};

TEST_F(RasterFilterPattern, TheFilterIsRegisteredAsAFilterOnly) {
  const auto registered = [](const _GUID& category) {
    _GUID classes[64];
    unsigned returned = 0, total = 0;
    EXPECT_EQ(1, comregGetComponentsOfCategory(&category, classes, 64, &returned, &total));
    // Just the first `returned` entries are searched, because the rest of the array is never
    // initialised. An end iterator of classes + 64 would compare against garbage.
    return std::find(classes, classes + returned, kTestRasterFilterClass) != classes + returned;
  };
  EXPECT_TRUE(registered(CATID_FilterModule));
  EXPECT_FALSE(registered(CATID_AssetStoreModule));
}

TEST_F(RasterFilterPattern, ItsNameFallsBackAndItsAboutDialogShowsNothing) {
  CInterfacePtr<IPlugInModule> filter = createFilter<IPlugInModule>(IID_IPlugInModule);
  ASSERT_TRUE(filter);
  // Both language numbers must give the same name, which is what shows the fallback.
  for (unsigned language : {0u, 7u}) {
    unsigned short* name = nullptr;
    ASSERT_EQ(kcomSuccess, filter->getUIName(language, &name));
    EXPECT_EQ(u"Test Pictures", std::u16string(reinterpret_cast<const char16_t*>(name))) << language;
    // The caller owns the returned name and has to dispose of it on each pass.
    uStringDispose(name);
  }
  EXPECT_EQ(kcomSuccess, filter->showAboutDialog());
}

TEST_F(RasterFilterPattern, AnotherFormatIsRefusedWithTheInformationUntouched) {
  CInterfacePtr<IFilter1> filter = createFilter<IFilter1>(IID_IFilter1);
  CInterfacePtr<IAssetInformation> info = newInformation(true);
  ASSERT_TRUE(filter && info);
  // One input is of a foreign format and the other is just four bytes long, so both a wrong start
  // and a file that ends too early are covered.
  for (const std::string& bytes : {std::string("GIF89a and more bytes"), std::string("TSTP")}) {
    CBytesAsset asset(bytes);
    EXPECT_EQ(kcomFailure, filter->readAssetInformation(&asset, 0, info));
    void* preview = nullptr;
    EXPECT_EQ(kcomFailure, filter->getPreview(&asset, 0, IID_IPixmap, 64, 64, &preview));
    EXPECT_EQ(nullptr, preview);
  }
  // Both inputs were read into the same information, so one check after the loop covers them
  // together.
  EXPECT_TRUE(setFields(info).empty());
}

TEST_F(RasterFilterPattern, ADamagedBodySetsNoImageFields) {
  CInterfacePtr<IFilter1> filter = createFilter<IFilter1>(IID_IFilter1);
  CInterfacePtr<IAssetInformation> info = newInformation(true);
  // The magic and the three numbers are intact and only the body mark is missing, so the read
  // succeeds and the format may be reported, but width, height and colour fields must stay unset.
  CBytesAsset asset(testPicture(300, 200, 150, false));
  EXPECT_EQ(kcomSuccess, filter->readAssetInformation(&asset, 0, info));
  for (const std::string& name : setFields(info)) {
    EXPECT_TRUE(name == "file format" || name == "format identifier") << name;
  }
}

TEST_F(RasterFilterPattern, TheSizeIsALengthInInches) {
  // Length is pixels divided by resolution: 300 pixels at 150 per inch are 2 inches, and 200 are
  // 1.33. A stored resolution of 0 would divide by zero, so 72 is expected in its place, giving
  // 300 / 72, about 4.17 inches, and 72 as the reported resolution.
  const struct {
    u32 pixelsPerInch;
    double width, height, resolution;
  } cases[] = {
      {150, 2.0, 200.0 / 150, 150},
      {0, 300.0 / 72, 200.0 / 72, 72},
  };
  CInterfacePtr<IFilter1> filter = createFilter<IFilter1>(IID_IFilter1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pixelsPerInch);
    // A new information for each case keeps values set by the first from satisfying the checks of
    // the second.
    CInterfacePtr<IAssetInformation> info = newInformation(true);
    CBytesAsset asset(testPicture(300, 200, c.pixelsPerInch));
    ASSERT_EQ(kcomSuccess, filter->readAssetInformation(&asset, 0, info));
    EXPECT_DOUBLE_EQ(c.width, realValue(info, g_fidWidth));
    EXPECT_DOUBLE_EQ(c.height, realValue(info, g_fidHeight));
    EXPECT_DOUBLE_EQ(c.resolution, realValue(info, g_fidHorizontalResolution));
    EXPECT_DOUBLE_EQ(c.resolution, realValue(info, g_fidVerticalResolution));
    int mode = -1;
    EXPECT_EQ(kcomSuccess, info->getFieldEnumValue(g_fidColorMode, &mode));
    EXPECT_EQ(2, mode);
  }
}

TEST_F(RasterFilterPattern, APreviewOfAnotherKindIsRefusedBeforeTheAssetIsOpened) {
  CInterfacePtr<IFilter1> filter = createFilter<IFilter1>(IID_IFilter1);
  CBytesAsset asset(testPicture(3, 2, 0));
  void* preview = nullptr;
  // The interface identifier alone decides this refusal, so it has its own result code, unlike the
  // plain failure for a foreign format.
  EXPECT_EQ(kcomNotImplemented, filter->getPreview(&asset, 0, IID_IPixmapOperations, 0, 0, &preview));
  EXPECT_EQ(0, asset.opens);
  EXPECT_EQ(nullptr, preview);

  // The preview of a 3 x 2 picture is the picture at full size, whatever
  // size was asked for.
  CInterfacePtr<IPixmap> pixmap;
  ASSERT_EQ(kcomSuccess, filter->getPreview(&asset, 0, IID_IPixmap, 128, 128, reinterpret_cast<void**>(&pixmap)));
  // The count runs from the start of the test, so 1 means that the refused call opened nothing and
  // that this preview opened the stream once.
  EXPECT_EQ(1, asset.opens);
  unsigned bits = 0, width = 0, height = 0;
  ASSERT_EQ(kcomSuccess, pixmap->getInfo(&bits, &width, &height));
  EXPECT_EQ(24u, bits);
  EXPECT_EQ(3u, width);
  EXPECT_EQ(2u, height);
  std::string last(3, '-');
  // The rectangle from column 2, row 1 up to column 3, row 2 holds one pixel, the last of the 3 x
  // 2 picture. At 24 bits that is three bytes, which is both the row length passed and the size of
  // the buffer; the dashes show up if nothing was written.
  ASSERT_EQ(kcomSuccess, pixmap->getPixelsInRect(2, 1, 3, 2, 3, last.data()));
  EXPECT_EQ(std::string("\2\1\x09", 3), last);
}

// On a copy of the plug-in of its own, whose factory the registry does not
// hold, so that whether it may unload follows its live objects alone.
class RasterFilterLifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_folder.ok());
    const std::string copy = m_folder.path("TestRasterFilterCopy.so");
    // The loader treats a file at another path as a separate library with static data of its own,
    // so the object counts of the registered plug-in don't mix with those of this copy.
    ASSERT_TRUE(std::filesystem::copy_file(TEST_RASTER_FILTER_MODULE, copy));
    const osFileSpec path(copy.c_str());
    ASSERT_EQ(1, osuLoadSharedLibrary(&path, &m_library));
    m_canUnloadNow = reinterpret_cast<tDllCanUnloadNow>(osuFindSharedLibrarySymbol(&m_library, "DllCanUnloadNow"));
    const auto getClassObject =
        reinterpret_cast<tDllGetClassObject>(osuFindSharedLibrarySymbol(&m_library, "DllGetClassObject"));
    ASSERT_TRUE(m_canUnloadNow && getClassObject);
    // Local on purpose: the factory is released when the set-up ends, which leaves m_filter as the
    // one object from the library that the fixture still holds.
    CInterfacePtr<IClassFactory> factory;
    ASSERT_EQ(kcomSuccess,
              getClassObject(kTestRasterFilterClass, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
    ASSERT_EQ(kcomSuccess, factory->CreateInstance(nullptr, IID_IFilter1, reinterpret_cast<void**>(&m_filter)));
  }
  void TearDown() override {
    // The filter's code lies in the library, so its last reference has to go before the library is
    // closed. Left to the member's destructor, which runs after TearDown, the release would call
    // into unmapped code.
    m_filter = nullptr;
    // TearDown also runs when an assertion stopped the set-up before the library was loaded, and
    // the handle is then still null.
    if (m_library) osuCloseSharedLibrary(&m_library);
  }

  TestFolder m_folder;
  osuSharedLibraryHandle m_library = nullptr;
  tDllCanUnloadNow m_canUnloadNow = nullptr;
  CInterfacePtr<IFilter1> m_filter;
};

TEST_F(RasterFilterLifecycle, APixmapHandedOutKeepsThePlugInUntilReleasedLast) {
  CBytesAsset asset(testPicture(3, 2, 0));
  void* preview = nullptr;
  ASSERT_EQ(kcomSuccess, m_filter->getPreview(&asset, 0, IID_IPixmap, 0, 0, &preview));
  // With the filter gone the pixmap is the last live object. By the COM convention 1 (S_FALSE)
  // means that the library must stay loaded and 0 (S_OK) that it may go, so the answer has to
  // change with the Release below.
  m_filter = nullptr;
  EXPECT_EQ(1, m_canUnloadNow());
  static_cast<IPixmap*>(preview)->Release();
  EXPECT_EQ(0, m_canUnloadNow());
}

// On a copy of its own too, so that its count of pictures made starts at 0.
class RasterFilterThumbnail : public RasterFilterLifecycle {};

TEST_F(RasterFilterThumbnail, NoPixmapIsMadeForAnInformationThatRefusesTheThumbnail) {
  const auto picturesMade =
      reinterpret_cast<tPicturesMade>(osuFindSharedLibrarySymbol(&m_library, kPicturesMadeSymbol));
  ASSERT_TRUE(picturesMade);
  CBytesAsset asset(testPicture(3, 2, 0));
  for (const bool takesThumbnail : {false, true}) {
    SCOPED_TRACE(takesThumbnail);
    CInterfacePtr<IAssetInformation> info = newInformation(takesThumbnail);
    // The counter belongs to the library and keeps running across passes, so the test compares the
    // difference: 0 pictures made when the thumbnail field is refused, exactly 1 when it is taken.
    const unsigned before = picturesMade();
    ASSERT_EQ(kcomSuccess, m_filter->readAssetInformation(&asset, 0, info));
    EXPECT_EQ(takesThumbnail ? 1u : 0u, picturesMade() - before);
  }
}

}  // namespace
