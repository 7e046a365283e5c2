// Files of every raster format and an XMP side-car read end to end: the
// built filter plug-ins (JPEG, PNG, Photoshop, XMP, and TIFF for EXIF) in
// the library folder, the format list the manager builds from them, and
// the raster filters' sub-filter calls served by the real XMP and EXIF
// filters through that list. The files are written by ImageMagick and given their
// XMP by exiftool while the test runs.
//
// Compound files that the compound-file and property-set writers of
// Import/tests lay down, read the same way through the compound-document
// filter.
//
// The same reads into the real cataloger asset tag, adding records of a new
// local catalog: here, since the manager needs this program's session over
// a library folder of plug-ins and an options store, while the tag needs
// only a catalog object and an item, which the module's objects make.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "CCatalog.h"
#include "CCatalogerAssetTag.h"
#include "CFieldDefinition.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CLocaleDescriptor.h"
#include "CMemoryAssetInformation.h"
#include "COptionsWrapper.h"
#include "CPackOwner.h"
#include "CPixmapFieldValue.h"
#include "CStdSet.h"
#include "CompoundFileBuilder.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "GenericFormat.h"
#include "IAssetAccess.h"
#include "ICCProfileBuilder.h"
#include "IDataStream.h"
#include "IFilterMgr.h"
#include "IStringListTable.h"
#include "ITable.h"
#include "PhotoshopResourcesBuilder.h"
#include "PropertySetBuilder.h"
#include "PropertySets.h"
#include "ResourceForkBuilder.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "TestStrings.h"
#include "assetstoremgr/AssetStoreMgrTestSupport.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"
#include "osFileSpec.h"
#include "runtime/locLocaleFiles.h"
#include "support/ItemText.h"
#include "uStringUtils.h"
#include "upkPack.h"

namespace {

constexpr unsigned kEnglishLanguage = 1;

// The plug-ins' format names are their string resources in the installed
// languages: those of the committed locale files.
class FilterPlugInsRead : public AssetStoreMgrLocalesTest {
 protected:
  FilterPlugInsRead() {
    m_filterModules = {JPEG_IMPORT_MODULE, PNG_IMPORT_MODULE, PSD_IMPORT_MODULE, XMP_IMPORT_MODULE, TIFF_IMPORT_MODULE};
  }
};

bool shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// Writes the picture `name` of `geometry` with ImageMagick (`options`
// before the output; no picture without a geometry) and gives it the
// metadata `tags` (exiftool's arguments; none: exiftool is not run).
bool makeFile(const TestFolder& folder, const std::string& name, const std::string& geometry,
              const std::string& options, const std::string& tags) {
  const std::string path = folder.path(name);
  if (!geometry.empty() &&
      !shell(std::string(CONVERT_PROGRAM) + " -size " + geometry + " xc:red " + options + " '" + path + "'")) {
    return false;
  }
  return tags.empty() || shell(std::string(EXIFTOOL_PROGRAM) + " -q -overwrite_original " + tags + " '" + path + "'");
}

// The file `path` as the manager's temporary asset named `name` with the
// name's extension, and with `fork` as its resource fork when it is not
// empty.
CInterfacePtr<IAssetAccess> assetOf(IAssetStoreMgr* manager, const std::string& path, const std::string& name,
                                    const std::string& fork = "") {
  CInterfacePtr<IDataStream> data, resources;
  osFileSpec file(path.c_str());
  EXPECT_EQ(kcomSuccess, createFileStreamInstance(&file, 0, 0, &data));
  if (!fork.empty()) {
    EXPECT_EQ(kcomSuccess, createMemoryStreamInstance(&resources));
    EXPECT_EQ(kcomSuccess, resources->write(const_cast<char*>(fork.data()), unsigned(fork.size())));
    EXPECT_EQ(kcomSuccess, resources->setPos(0));
  }
  const size_t dot = name.rfind('.');
  unsigned short *text = nullptr, *extension = nullptr;
  EXPECT_EQ(0u, uStringNewFromCharString(name.c_str(), &text));
  EXPECT_EQ(0u, uStringNewFromCharString(dot == std::string::npos ? "" : name.c_str() + dot + 1, &extension));
  CInterfacePtr<IAssetAccess> asset;
  EXPECT_EQ(kcomSuccess, manager->createTempAssetAccessFromData(&text, data, resources, nullptr, nullptr, &extension,
                                                                nullptr, nullptr, &asset));
  uStringDispose(text);
  uStringDispose(extension);
  return asset;
}

std::string textOf(IAssetInformation* info, const _GUID& field) {
  unsigned short* text = nullptr;
  if (info->getFieldStringValue(field, &text) != kcomSuccess || !text) return "<unset>";
  const std::string utf8 = utf8Of(CXString(text));
  uStringDispose(text);
  return utf8;
}

double realOf(IAssetInformation* info, const _GUID& field) {
  double value = -1;
  info->getFieldRealValue(field, &value);
  return value;
}

TEST_F(FilterPlugInsRead, AFolderOfEveryFormatIsReadThroughTheFilterManager) {
  TestFolder folder;
  ASSERT_TRUE(folder.ok());
  struct tExpected {
    const _GUID* field;
    const char* text;
  };
  const struct {
    const char* name;
    const char* geometry;
    const char* options;
    const char* tags;
    double width;  // inches
    std::vector<tExpected> texts;
  } files[] = {
      {"photo.jpg",
       "30x20",
       "-units PixelsPerInch -density 150",
       "-XMP-dc:Title=Harbour -EXIF:Model=Lumen",
       0.2,
       {{&g_fidFileFormat, "JPEG Image"},
        {&g_fidCompression, "JPEG baseline"},
        {&g_fidTitle, "Harbour"},        // through the XMP filter
        {&g_fidCameraModel, "Lumen"}}},  // through the EXIF filter
      {"progressive.jpg",
       "40x20",
       "-interlace Plane",
       "-XPTitle=Boat '-XPKeywords=alpha; beta,gamma'",
       40.0 / 72,
       {{&g_fidFileFormat, "JPEG Image"},
        {&g_fidCompression, "JPEG progressive"},
        {&g_fidTitle, "Boat"},
        {&g_fidKeywords, "alpha\rbeta\rgamma"},
        {&g_fidCameraModel, "<unset>"}}},
      {"picture.png",
       "40x10",
       "",
       "-XMP-dc:Title=Quay",
       40.0 / 72,
       {{&g_fidFileFormat, "PNG Image"}, {&g_fidTitle, "Quay"}, {&g_fidCameraModel, "<unset>"}}},
      {"layered.psd",
       "20x10",
       "-units PixelsPerInch -density 100",
       "-XMP-dc:Title=Dock -EXIF:Model=Lumen",
       0.2,
       {{&g_fidFileFormat, "Photoshop Document"}, {&g_fidTitle, "Dock"}, {&g_fidCameraModel, "Lumen"}}},
      {"side.xmp", "", "", "-XMP-dc:Title=Pier", -1, {{&g_fidFileFormat, "XMP Metadata File"}, {&g_fidTitle, "Pier"}}},
  };
  for (const auto& file : files) ASSERT_TRUE(makeFile(folder, file.name, file.geometry, file.options, file.tags));

  withSession({{"Photos", {}, {}, {}, {}, {}}}, false, [&](tSession& s) {
    // The string cache that the base library's start makes in the
    // application, for the plug-ins' format names.
    ASSERT_EQ(1, xStringInit());
    const CInterfacePtr<IAssetStoreMgr> manager = s.manager("Photos");
    CInterfacePtr<IFilterMgr> filters;
    ASSERT_EQ(kcomSuccess, manager->QueryInterface(IID_IFilterMgr, reinterpret_cast<void**>(&filters)));
    CStdSet<_GUID> fields;
    for (const _GUID* field :
         {&g_fidFileFormat, &g_fidCompression, &g_fidWidth, &g_fidTitle, &g_fidKeywords, &g_fidCameraModel}) {
      fields.add(*field);
    }
    for (const auto& file : files) {
      SCOPED_TRACE(file.name);
      CInterfacePtr<IAssetInformation> info;
      ASSERT_EQ(1, CMemoryAssetInformation::newObject(fields, &info));
      ASSERT_EQ(kcomSuccess, filters->readAssetInformation(assetOf(manager, folder.path(file.name), file.name), info));
      EXPECT_NEAR(file.width, realOf(info, g_fidWidth), 1e-6);
      for (const tExpected& expected : file.texts) {
        EXPECT_EQ(expected.text, textOf(info, *expected.field)) << utf8Of(CXString(*expected.field));
      }
    }
    xStringExit();
  });
}

// ---- Into the cataloger asset tag

// What the plug-ins read that a new catalog has no field for: text fields
// that link every matching module field when a record is added.
const _GUID* const kAddedTextFields[] = {
    &g_fidCompression,  &g_fidImageURL,       &g_fidICCProfileName, &g_fidTitle,          &g_fidAuthor,
    &g_fidSubject,      &g_fidUserComment,    &g_fidDescription,    &g_fidComments,       &g_fidCameraModel,
    &g_fidClippingPath, &g_fidNumberOfLayers, &g_fidColorChannels,  &g_fidBitsPerChannel, &g_fidNumberOfPaths};

struct tExpectedReal {
  const _GUID* field;
  double value;
};
struct tExpectedText {
  const _GUID* field;
  const char* text;
};
// A file made as makeFile makes it, and the record values it gives.
struct tCatalogedFile {
  const char* name;
  std::string geometry;
  std::string options;
  std::string tags;
  std::vector<tExpectedReal> reals;
  std::vector<tExpectedText> texts;
  // The asset's resource fork (none when empty), and the thumbnail's size
  // the record must hold (unchecked when 0).
  std::string fork = "";
  unsigned thumbnailWidth = 0, thumbnailHeight = 0;
};

// The files read through the session's filter manager into cataloger
// asset tags, each adding a record of a new local catalog whose records
// have kAddedTextFields and the colour model too; the values the records
// then hold are checked.
class FilterPlugInsTag : public FilterPlugInsRead {
 protected:
  // `prepare` runs in the session before its manager loads the plug-ins.
  void catalog(const TestFolder& folder, const std::vector<tCatalogedFile>& files,
               const std::function<void(tSession&)>& prepare = nullptr) {
    for (const tCatalogedFile& file : files) {
      ASSERT_TRUE(makeFile(folder, file.name, file.geometry, file.options, file.tags)) << file.name;
    }
    withSession({{"Photos", {}, {}, {}, {}, {}}}, false, [&](tSession& s) {
      ASSERT_EQ(1, xStringInit());
      if (prepare) prepare(s);
      const CInterfacePtr<IAssetStoreMgr> manager = s.manager("Photos");
      CInterfacePtr<IFilterMgr> filters;
      ASSERT_EQ(kcomSuccess, manager->QueryInterface(IID_IFilterMgr, reinterpret_cast<void**>(&filters)));
      const CInterfacePtr<IDatabaseClient> client = newLocalCatalog();
      ASSERT_TRUE(client);
      const CInterfacePtr<ITable> table = engineTableOf(client);
      addPhotoFields(client, table);
      std::vector<int> ids;
      for (const tCatalogedFile& file : files) ids.push_back(addAsset(table, file.name));
      CInterfacePtr<CCatalog> catalog;
      CInterfacePtr<CRecordItemCollection> records;
      ASSERT_EQ(1, CCatalog::newObject(client, &catalog)) << takeError();
      ASSERT_EQ(1, catalog->newRecordItemCollection(1, &records)) << takeError();
      for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].name);
        CInterfacePtr<CItem> item;
        CInterfacePtr<IAssetInformation> tag;
        ASSERT_EQ(1, records->getItemByID(ids[i], &item)) << takeError();
        ASSERT_EQ(
            1, CCatalogerAssetTag::newObject(CXString(), CXString(), catalog, item, -1, kCatalogerAssetTagAdding,
                                             nullptr, nullptr, IID_IAssetInformation, reinterpret_cast<void**>(&tag)))
            << takeError();
        ASSERT_EQ(kcomSuccess, filters->readAssetInformation(
                                   assetOf(manager, folder.path(files[i].name), files[i].name, files[i].fork), tag))
            << takeError();
        expectValues(item, files[i]);
      }
      xStringExit();
    });
  }

 private:
  static void addPhotoFields(IDatabaseClient* client, ITable* table) {
    for (const _GUID* field : kAddedTextFields) addLinkedField(table, *field, tFieldType());
    // An enumeration keeps a module's value by its ID, which must be in
    // the field's list: the colour models the tests meet.
    CInterfacePtr<IStringListTable> models;
    ASSERT_EQ(kcomSuccess, engineOf(client)->createStringListTable(CXString("ColorModel"), &models)) << takeError();
    for (const auto& [id, name] : {std::pair{0, "Grey"}, {1, "RGB"}, {3, "CMYK"}}) {
      const CXString text(name);
      ASSERT_EQ(kcomSuccess, models->appendEntryGivenID(kEnglishLanguage, &text, id)) << takeError();
    }
    tFieldType enumeration;
    enumeration.type = kFieldTypeStringEnum;
    enumeration.qualifier = CXString("ColorModel");
    addLinkedField(table, g_fidColorModel, enumeration);
  }

  static void addLinkedField(ITable* table, const _GUID& field, const tFieldType& type) {
    unsigned id = 0;
    CInterfacePtr<IFieldProperties> properties;
    CInterfacePtr<IPack> options;
    ASSERT_EQ(kcomSuccess, table->makeNewFieldID(&id)) << takeError();
    ASSERT_EQ(kcomSuccess, table->createField(id, CXString(field), type)) << takeError();
    ASSERT_EQ(kcomSuccess, table->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&properties)));
    ASSERT_EQ(kcomSuccess, properties->setGlobalID(id, field)) << takeError();
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&options));
    options->putLong("fFlg"_4cc,
                     kFieldFlagEditable | kFieldFlagLinkOnAdd | kFieldFlagLinkOnUpdate | kFieldFlagLinkAllMatching);
    ASSERT_EQ(kcomSuccess, properties->setFieldAdditionalProperties(id, options)) << takeError();
  }

  static void expectValues(CItem* item, const tCatalogedFile& file) {
    for (const tExpectedReal& expected : file.reals) {
      double value = -1;
      EXPECT_EQ(1, item->getRealValue(*expected.field, &value)) << utf8Of(CXString(*expected.field));
      EXPECT_NEAR(expected.value, value, 0.005) << utf8Of(CXString(*expected.field));
    }
    for (const tExpectedText& expected : file.texts) {
      EXPECT_EQ(expected.text, textIn(item, *expected.field)) << utf8Of(CXString(*expected.field));
    }
    if (file.thumbnailWidth) {
      CInterfacePtr<CPixmapFieldValue> thumbnail;
      unsigned width = 0, height = 0;
      ASSERT_EQ(1, item->getPixmapValue(g_fidThumbnail, &thumbnail)) << takeError();
      EXPECT_EQ(1, thumbnail->getWidth(&width));
      EXPECT_EQ(1, thumbnail->getHeight(&height));
      EXPECT_EQ(file.thumbnailWidth, width);
      EXPECT_EQ(file.thumbnailHeight, height);
    }
  }
};

// Photoshop image resources of `records` written to `name` in `folder`,
// as ImageMagick's option that makes them the file's APP13 segment.
std::string photoshopBlock(const TestFolder& folder, const std::string& name, const std::string& records) {
  return "-profile '8BIM:" + folder.writeFile(name, records) + "'";
}

// An ICC profile whose description is `name`, as exiftool's argument.
std::string iccProfile(const TestFolder& folder, const std::string& name) {
  const std::string profile = icc_builder::profile(2, {{"desc", icc_builder::descTag(name, u"")}});
  return "'-ICC_Profile<=" + folder.writeFile(name + ".icc", profile) + "'";
}

TEST_F(FilterPlugInsTag, TenJpegsGiveTheirRecordsEveryField) {
  TestFolder folder;
  ASSERT_TRUE(folder.ok());
  using namespace psd_builder;
  const std::string resolution240 = record(1005, resolution(240 << 16, 240 << 16));
  const std::string reader = record(1057, versionInfo(u"Writer", u"Reader"));
  const std::string noJfifDensity = "-JFIF:ResolutionUnit=none -JFIF:XResolution=1 -JFIF:YResolution=1";
  const std::string exifCentimetres = "-EXIF:ResolutionUnit=cm -EXIF:XResolution=118 -EXIF:YResolution=118";
  // ImageMagick writes no arithmetic coding: jpegtran recodes its file.
  ASSERT_TRUE(shell(std::string(CONVERT_PROGRAM) + " -size 30x20 xc:red -colorspace CMYK jpg:- | " + JPEGTRAN_PROGRAM +
                    " -arithmetic -outfile '" + folder.path("cmyk-arithmetic.jpg") + "'"));
  catalog(folder, {{"grey.jpg",
                    "30x20",
                    "-colorspace Gray -units PixelsPerInch -density 300",
                    "-XMP-dc:Title=Grey",
                    {{&g_fidHorizontalResolution, 300}, {&g_fidVerticalResolution, 300}, {&g_fidWidth, 0.1}},
                    {{&g_fidFileFormat, "JPEG Image"},
                     {&g_fidColorModel, "0"},
                     {&g_fidColorMode, "1"},
                     {&g_fidCompression, "JPEG baseline"},
                     {&g_fidTitle, "Grey"}}},
                   {"centimetres.jpg",
                    "30x20",
                    "-units PixelsPerCentimeter -density 118",
                    "-EXIF:Model=Lumen",
                    {{&g_fidHorizontalResolution, 299.72}, {&g_fidVerticalResolution, 299.72}},
                    {{&g_fidColorModel, "1"}, {&g_fidColorMode, "2"}, {&g_fidCameraModel, "Lumen"}}},
                   {"cmyk-arithmetic.jpg",
                    "",
                    "",
                    "",
                    {},
                    {{&g_fidColorModel, "3"}, {&g_fidColorMode, "2"}, {&g_fidCompression, "JPEG extended sequential"}}},
                   {"progressive.jpg",
                    "40x20",
                    "-interlace Plane",
                    "-XPTitle=Boat -XPComment=Calm -XPAuthor=Ann -XPSubject=Sea '-XPKeywords=alpha; beta,gamma'",
                    {{&g_fidWidth, 40.0 / 72}},
                    {{&g_fidCompression, "JPEG progressive"},
                     {&g_fidTitle, "Boat"},
                     {&g_fidUserComment, "Calm"},
                     {&g_fidAuthor, "Ann"},
                     {&g_fidSubject, "Sea"},
                     {&g_fidKeywords, "alpha\rbeta\rgamma"}}},
                   {"exif-density.jpg",
                    "30x20",
                    "",
                    noJfifDensity + " " + exifCentimetres,
                    {{&g_fidHorizontalResolution, 299.72}},
                    {}},
                   {"no-density.jpg", "30x20", "", noJfifDensity, {{&g_fidHorizontalResolution, 72}}, {}},
                   {"photoshop-density.jpg",
                    "30x20",
                    photoshopBlock(folder, "240.8bim", resolution240 + reader),
                    noJfifDensity + " " + exifCentimetres,
                    {{&g_fidHorizontalResolution, 240}},
                    // The reader's name: the segment's identifier names no program.
                    {{&g_fidCreatingSoftware, "Reader"}}},
                   {"jfif-over-photoshop.jpg",
                    "30x20",
                    photoshopBlock(folder, "jfif.8bim", resolution240),
                    // After ImageMagick, which gives JFIF the resources'
                    // density.
                    "-JFIF:ResolutionUnit=inches -JFIF:XResolution=300 -JFIF:YResolution=300",
                    {{&g_fidHorizontalResolution, 300}},
                    {}},
                   {"rotated.jpg",
                    "40x20",
                    "-units PixelsPerInch -density 100x200",
                    "-Orientation#=6",
                    {{&g_fidHorizontalResolution, 200}, {&g_fidVerticalResolution, 100}, {&g_fidWidth, 0.1}},
                    {}},
                   {"url-and-profile.jpg",
                    "30x20",
                    photoshopBlock(folder, "url.8bim", record(1035, "http://example.org/photo\r\n")),
                    iccProfile(folder, "Studio RGB"),
                    {},
                    {{&g_fidImageURL, "http://example.org/photo"}, {&g_fidICCProfileName, "Studio RGB"}}}});
}

TEST_F(FilterPlugInsTag, PngJngAndMngFilesGiveTheirRecordsTheirSizesTextsAndProfiles) {
  TestFolder folder;
  ASSERT_TRUE(folder.ok());
  catalog(
      folder,
      {{"texts.png",
        "40x10",
        "-colorspace Gray -units PixelsPerInch -density 144",
        "-PNG:Title=Quay '-PNG:Author=Zoë Ångström' -PNG:Description=Harbour -PNG:Copyright=Velmora "
        "-PNG:Software=Drafter '-PNG:Comment=first\nsecond'",
        // pHYs holds whole pixels per metre: 5669.
        {{&g_fidHorizontalResolution, 5669 * 0.0254}, {&g_fidWidth, 40 / (5669 * 0.0254)}},
        {{&g_fidFileFormat, "PNG Image"},
         {&g_fidColorMode, "1"},
         {&g_fidTitle, "Quay"},
         {&g_fidAuthor, "Zoë Ångström"},
         {&g_fidDescription, "Harbour"},
         {&g_fidCopyright, "Velmora"},
         {&g_fidCreatingSoftware, "Drafter"},
         {&g_fidComments, "first\rsecond"}}},
       {"rgb.png", "40x10", "-define png:color-type=2", "", {{&g_fidWidth, 40.0 / 72}}, {{&g_fidColorMode, "2"}}},
       {"bilevel.png", "16x16", "-type Bilevel", "", {}, {{&g_fidColorMode, "0"}}},
       {"profile.png", "16x16", "", iccProfile(folder, "Scanner RGB"), {}, {{&g_fidICCProfileName, "Scanner RGB"}}},
       {"still.jng",
        "30x20",
        "",
        "",
        {{&g_fidWidth, 30.0 / 72}},
        {{&g_fidFileFormat, "JNG Image"}, {&g_fidColorMode, "2"}}},
       {"animation.mng", "30x20", "xc:blue", "", {{&g_fidWidth, 30.0 / 72}}, {{&g_fidFileFormat, "MNG Animation"}}}});
}

TEST_F(FilterPlugInsTag, PhotoshopDocumentsGiveTheirRecordsTheirModesChannelsAndLayers) {
  TestFolder folder;
  ASSERT_TRUE(folder.ok());
  catalog(folder,
          {{"rgb.psd",
            "20x10",
            "-depth 8 -units PixelsPerInch -density 100",
            "-XMP-dc:Title=Dock '-Photoshop:URL=http://example.org/dock' " + iccProfile(folder, "Print RGB"),
            {{&g_fidHorizontalResolution, 100}, {&g_fidWidth, 0.2}},
            {{&g_fidFileFormat, "Photoshop Document"},
             {&g_fidColorModel, "1"},
             {&g_fidColorMode, "2"},
             {&g_fidColorChannels, "3"},
             {&g_fidBitsPerChannel, "8"},
             {&g_fidCompression, "None"},
             {&g_fidNumberOfLayers, "1"},
             {&g_fidNumberOfPaths, "0"},
             {&g_fidClippingPath, "<none>"},
             {&g_fidTitle, "Dock"},
             {&g_fidImageURL, "http://example.org/dock"},
             {&g_fidICCProfileName, "Print RGB"}}},
           {"grey.psd",
            "20x10",
            "-colorspace Gray -compress None",
            "",
            {},
            {{&g_fidColorModel, "0"}, {&g_fidColorChannels, "1"}, {&g_fidCompression, "None"}}},
           {"cmyk.psd", "20x10", "-colorspace CMYK", "", {}, {{&g_fidColorModel, "3"}, {&g_fidColorChannels, "4"}}},
           {"deep.psd", "20x10", "-depth 16", "", {}, {{&g_fidBitsPerChannel, "16"}}},
           {"layers.psd", "20x10", "xc:red xc:blue", "", {}, {{&g_fidNumberOfLayers, "2"}}},
           {"large.psb",
            "20x10",
            "-units PixelsPerInch -density 150",
            "",
            {{&g_fidWidth, 20.0 / 150}},
            {{&g_fidFileFormat, "Photoshop Large Document"}}}});
}

TEST_F(FilterPlugInsTag, AnXmpSideCarReachesTheXmpFilterThroughItsFormatEntry) {
  TestFolder folder;
  ASSERT_TRUE(folder.ok());
  catalog(folder, {{"side.xmp",
                    "",
                    "",
                    "-XMP-dc:Title=Pier -XMP-dc:Creator=Ann -XMP-dc:Creator=Bo -XMP-dc:Subject=harbour "
                    "-XMP-dc:Subject=boats -XMP-xmp:Rating=4 -XMP-xmp:Label=#FF796B -XMP-tiff:Model=Lumen",
                    {},
                    {{&g_fidFileFormat, "XMP Metadata File"},
                     {&g_fidTitle, "Pier"},
                     {&g_fidAuthor, "Ann\rBo"},
                     {&g_fidKeywords, "harbour\rboats"},
                     {&g_fidRating, "4"},
                     {&g_fidLabel, "1"},
                     {&g_fidCameraModel, "Lumen"}}}});
}

// ---- Formats an administrator defines, through the configurable filter

class ConfigurableFormatsTag : public FilterPlugInsTag {
 protected:
  ConfigurableFormatsTag() { m_filterModules = {CONFIGURABLE_IMPORT_MODULE}; }
};

// A file of no format a plug-in knows, but of an extension an administrator
// has defined a format for in the filter's options, is cataloged as that
// format: the definition's name and thumbnail, and the notes of its fork.
TEST_F(ConfigurableFormatsTag, AFileOfADefinedExtensionGetsTheDefinitionsThumbnailAndItsForksNotes) {
  TestFolder folder;
  ASSERT_TRUE(folder.ok());
  folder.writeFile("plan.abc", "floor plan data");
  ASSERT_TRUE(shell(std::string(CONVERT_PROGRAM) + " -size 24x16 xc:blue '" + folder.path("icon.jpg") + "'"));
  const std::string icon = TestFolder::read(folder.path("icon.jpg"));
  ASSERT_FALSE(icon.empty());
  const std::string fork = rsrc_builder::forkBytes({{"TEXT", 128, "", "Ground floor, r\x8evis\x8e"}});
  catalog(folder,
          {{"plan.abc",
            "",
            "",
            "",
            {},
            {{&g_fidFileFormat, "Floor Plan"}, {&g_fidNotes, "Ground floor, r\xC3\xA9vis\xC3\xA9"}},
            fork,
            24,
            16}},
          [&](tSession& s) {
            CInterfacePtr<IOptions> options;
            ASSERT_EQ(1, COptionsWrapper::createOptionsWrapper(s.options("Photos"), CXString(CLSID_ConfigurableImport),
                                                               kOptionsPlugInModule, &options));
            CPackOwner definition;
            ASSERT_EQ(1, upkNewRec(&definition.pack));
            upkRecPutCXString(definition.pack, "name"_4cc, CXString("Floor Plan"));
            upkRecPutCXString(definition.pack, "extn"_4cc, CXString("abc"));
            upkRecPutCXString(definition.pack, "type"_4cc, CXString("PLAN"));
            upkRecPutCXString(definition.pack, "FFID"_4cc, CXString("application/x-floor-plan"));
            upkRecPutPtr(definition.pack, "thmb"_4cc, "Byte"_4cc, icon.data(), u32(icon.size()));
            _GUID id = {0x5A3E0C11, 0x2B7D, 0x4C9A, {0x91, 0x3E, 0x6F, 0x20, 0x44, 0x8B, 0xD1, 0x07}};
            ASSERT_EQ(kcomSuccess, options->setOptionBinaryValue(id, *definition.pack, ommGetHdlSize(definition.pack)));
            ASSERT_EQ(kcomSuccess, options->setOptionBinaryValue(kGenericFormatIDListOption, &id, sizeof id));
          });
}

// ---- Web pages through the web-page filter

class WebPagesTag : public FilterPlugInsTag {
 protected:
  WebPagesTag() { m_filterModules = {HTML_IMPORT_MODULE}; }
};

TEST_F(WebPagesTag, AWindows1252PageGivesItsRecordItsFormatTitleAndAuthor) {
  TestFolder folder;
  ASSERT_TRUE(folder.ok());
  folder.writeFile("harbour.html",
                   "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">"
                   "<title>Caf\xE9 at the pier</title><meta name=\"author\" content=\"Ann\">"
                   "<meta name=\"keywords\" content=\"boats, quay\"></head><body>Boats</body></html>");
  catalog(folder,
          {{"harbour.html",
            "",
            "",
            "",
            {},
            {{&g_fidFileFormat, "HTML Document"}, {&g_fidTitle, "Caf\xC3\xA9 at the pier"}, {&g_fidAuthor, "Ann"}}}});
}

// ---- Compound documents through the compound-document filter

class CompoundDocumentsRead : public AssetStoreMgrLocalesTest {
 protected:
  CompoundDocumentsRead() {
    m_filterModules = {COMPOUND_DOC_IMPORT_MODULE};
    m_storeModules.push_back(POSIX_FILE_STORE_MODULE);
  }
};

// A compound file of a summary and a document summary set, its root of
// class `clsid`.
std::string document(const _GUID& clsid, const std::string& title, const std::string& author) {
  namespace ps = propertyset;
  using namespace std::string_literals;
  CompoundFileBuilder builder;
  std::string file =
      builder.build({compoundStream(u"\x0005SummaryInformation", ps::stream({{SST_FMTID_SummaryInformation,
                                                                              {{1, ps::codePage(1252)},
                                                                               {2, ps::string8(title + '\0')},
                                                                               {4, ps::string8(author + '\0')},
                                                                               {5, ps::string8("north, south\0"s)}}}})),
                     compoundStream(u"\x0005"
                                    u"DocumentSummaryInformation",
                                    ps::stream({{SST_FMTID_DocSummaryInformation,
                                                 {{1, ps::codePage(1252)}, {15, ps::string8("Northwind\0"s)}}}}))});
  std::memcpy(&file[builder.entryOffset(0) + 80], &clsid, sizeof clsid);
  return file;
}

TEST_F(CompoundDocumentsRead, EachFileGetsItsFormatAndDocumentProperties) {
  constexpr _GUID kWord = {0x00020906, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
  constexpr _GUID kExcel = {0x00020820, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
  constexpr _GUID kOther = {0x12345678, 0x9ABC, 0xDEF0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
  TestFolder folder;
  ASSERT_TRUE(folder.ok());
  const struct {
    const char* name;
    std::string bytes;
    tResultCode result;
    const char* format;
    const char* title;
  } files[] = {
      {"report.doc", document(kWord, "Caf\xE9 report", "J. Doe"), kcomSuccess, "Word Document", "Caf\xC3\xA9 report"},
      {"budget.xls", document(kExcel, "Budget", "J. Doe"), kcomSuccess, "Excel Workbook", "Budget"},
      {"drawing.bin", document(kOther, "Drawing", "J. Doe"), kcomSuccess, "Compound Document", "Drawing"},
      {"notes.doc", "plain text, not a compound file" + std::string(600, '.'), kcomFailure, "<unset>", "<unset>"},
      // Turned away by the first bytes every filter shares: a photo, no
      // data, a signature without a whole header, a header whose reserved
      // field is set.
      {"photo.doc", "\xFF\xD8\xFF\xE0" + std::string(600, '\x11'), kcomFailure, "<unset>", "<unset>"},
      {"empty.doc", "", kcomFailure, "<unset>", "<unset>"},
      {"short.doc", document(kWord, "Short", "J. Doe").substr(0, 511), kcomFailure, "<unset>", "<unset>"},
      {"reserved.doc", document(kWord, "Reserved", "J. Doe").replace(34, 1, "\x01"), kcomFailure, "<unset>",
       "<unset>"},
  };
  for (const auto& file : files) folder.writeFile(file.name, file.bytes);

  withSession({{"Documents", {}, {}, {}, {}, {}}}, false, [&](tSession& s) {
    // The string cache that the base library's start makes in the
    // application, for the plug-in's format names.
    ASSERT_EQ(1, xStringInit());
    const CInterfacePtr<IAssetStoreMgr> manager = s.manager("Documents");
    CInterfacePtr<IFilterMgr> filters;
    ASSERT_EQ(kcomSuccess, manager->QueryInterface(IID_IFilterMgr, reinterpret_cast<void**>(&filters)));
    CStdSet<_GUID> fields;
    for (const _GUID* field :
         {&g_fidFileFormat, &g_fidFormatIdentifier, &g_fidTitle, &g_fidAuthor, &g_fidKeywords, &g_fidCompany}) {
      fields.add(*field);
    }
    for (const auto& file : files) {
      SCOPED_TRACE(file.name);
      CInterfacePtr<IAssetInformation> info;
      ASSERT_EQ(1, CMemoryAssetInformation::newObject(fields, &info));
      osFileSpec path(folder.path(file.name).c_str());
      CInterfacePtr<IAssetAccess> asset;
      ASSERT_EQ(kcomSuccess, manager->createNativeFileAssetAccess(&path, &asset));
      const tResultCode result = filters->readAssetInformation(asset, info);
      EXPECT_EQ(file.result == kcomSuccess, result == kcomSuccess) << result;
      EXPECT_EQ(file.format, textOf(info, g_fidFileFormat));
      EXPECT_EQ(file.title, textOf(info, g_fidTitle));
      if (file.result != kcomSuccess) continue;
      EXPECT_EQ("J. Doe", textOf(info, g_fidAuthor));
      EXPECT_EQ("north\rsouth", textOf(info, g_fidKeywords));
      EXPECT_EQ("Northwind", textOf(info, g_fidCompany));
    }
    xStringExit();
  });
}

}  // namespace
