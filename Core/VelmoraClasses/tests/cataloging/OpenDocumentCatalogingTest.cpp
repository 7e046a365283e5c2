// A folder with an OpenDocument text that links a picture beside it and an
// older office XML spreadsheet, cataloged through the whole run in
// process: the OdfStore plug-in's filter, which the filter manager finds in
// the application folder's lib/AssetStores and which opens the packages
// through the ZIP store of the same folder, the JPEG filter for the
// picture, the POSIX file store and a real local catalog. The text's record holds its title,
// author, statistics, page size and fonts, and, once the picture is in the
// catalog, refers to it. A text holding two framed pictures gives, through
// the plug-in's picture store, a record for each picture, named after its
// frame, in the category of the document, as the document's record is.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "CAssetXRefFieldValue.h"
#include "CCatalog.h"
#include "CFieldDefinition.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "OdfPackageWriter.h"
#include "PrefsTestSupport.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "assetrefs/ActionsWorld.h"
#include "cataloging/AssetLinks.h"
#include "cataloging/CatalogedRecords.h"
#include "cataloging/CrossPlatformClient.h"
#include "catalogs/EngineTables.h"
#include "catalogs/ItemCollectionTestSupport.h"
#include "catalogs/LocalCatalogTestSupport.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "support/ItemText.h"
#include "support/JPEGFiles.h"

namespace open_document_cataloging_test {

namespace fs = std::filesystem;
using namespace odf_test;

constexpr _GUID kRun = {0x5EED0278, 0x0003, 0x0004, {0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C}};

struct tRecord {
  int id = 0;
  CInterfacePtr<CItem> item;
  std::vector<int> references;
};

std::map<std::string, tRecord> recordsByName(CItemCollection* collection) {
  std::map<std::string, tRecord> records;
  int count = 0;
  unsigned tableCount = 0;
  CStdVector<int> ids;
  if (!collection->countItems(&count, &tableCount) || !collection->getItemIDs(0, count, &ids)) {
    ADD_FAILURE() << takeError();
    return records;
  }
  for (unsigned i = 0; i < ids.size(); ++i) {
    tRecord record;
    if (!ids.get(i, &record.id) || !collection->getItemByID(record.id, &record.item)) {
      ADD_FAILURE() << takeError();
      continue;
    }
    CInterfacePtr<CAssetXRefFieldValue> references;
    CStdSet<int> referenced;
    if (record.item->getAssetXRefValue(g_fidContainedAssets, &references) && references &&
        references->getReferences(ID_AssetRelationReferences, &referenced)) {
      CStdSet<int>::CIterator it;
      referenced.iterator(&it);
      for (int id = 0; it.next(&id);) record.references.push_back(id);
    }
    records[textIn(record.item, g_fidAssetName)] = record;
  }
  return records;
}

// The text document: its properties, a page of 8.5 by 11 inches, a
// declared font and a frame that shows the picture beside the package.
ODFPackage linkingText() {
  ODFPackage text = ODFPackage::text();
  text.set("meta.xml", metaXml("<dc:title>Harbour report</dc:title><meta:initial-creator>Ann</meta:initial-creator>"
                               "<meta:document-statistic meta:page-count=\"2\" meta:word-count=\"40\"/>"))
      .set("styles.xml",
           stylesXml("<office:font-face-decls><style:font-face style:name=\"D\" svg:font-family=\"'DejaVu Sans'\"/>"
                     "</office:font-face-decls><office:styles/><office:automatic-styles><style:page-layout "
                     "style:name=\"p\"><style:page-layout-properties fo:page-width=\"8.5in\" fo:page-height=\"11in\"/>"
                     "</style:page-layout></office:automatic-styles><office:master-styles><style:master-page "
                     "style:name=\"Standard\" style:page-layout-name=\"p\"/></office:master-styles>"))
      .set("content.xml", contentXml("<text:p>Boats at the pier<draw:frame draw:name=\"Pier\"><draw:image "
                                     "xlink:href=\"../pier.jpg\"/></draw:frame></text:p>"));
  return text;
}

ODFPackage olderSpreadsheet() {
  const char* calc = "application/vnd.sun.xml.calc";
  ODFPackage sheet = ODFPackage::text(calc);
  sheet.set("META-INF/manifest.xml", manifestOf(calc, kOlderFormat))
      .set("meta.xml", metaXml("<dc:title>Tides</dc:title>", kOlderFormat))
      .set("styles.xml", "")
      .set("content.xml", contentXml("", kOlderFormat));
  return sheet;
}

TEST(OpenDocumentCataloging, ATextLinkingAPictureAndAnOlderSpreadsheet) {
  OptionsDouble options;
  giveAssetHandlingSets(&options, {{"Standard", {{"CLiA"_4cc, 0}}}, {"Update", {{"CLiA"_4cc, 0}, {"CWCT"_4cc, 2}}}});
  inActionsWorld(
      [&](ActionsWorld& world) {
        for (const char* module : {JPEG_IMPORT_MODULE}) {
          const osFileSpec plugIn(module);
          ASSERT_EQ(1, comregRegisterModule(&plugIn)) << module << takeError();
        }
        const std::string folder = world.path("office");
        fs::create_directories(folder);
        writeJPEG(folder + "/pier.jpg", 64, 48, 5);
        std::string path;
        ASSERT_TRUE(writePackage(folder, "report.odt", linkingText(), &path));
        ASSERT_TRUE(writePackage(folder, "tides.sxc", olderSpreadsheet(), &path));
        fs::remove_all(folder + "/report.odt.members");
        fs::remove_all(folder + "/tides.sxc.members");

        LocalCatalogs catalogs;
        const CInterfacePtr<IDatabaseClient> client = catalogs.create();
        // The document fields the photo layout lacks, before a catalog
        // object reads the layout.
        ASSERT_NO_FATAL_FAILURE(addMissingEngineFields(
            client, {{g_fidTitle, kFieldTypeString}, {g_fidAuthor, kFieldTypeString},
                     {g_fidFontNames, kFieldTypeString}, {g_fidNumberOfPages, kFieldTypeInt32},
                     {g_fidNumberOfWords, kFieldTypeInt32}, {g_fidFormatIdentifier, kFieldTypeString}}));
        const CInterfacePtr<CCatalog> catalog = localCatalog(client);
        linkRecordCategories(catalog, client);
        becomeCrossPlatformClient();
        // The first run catalogs every file; the second updates the text,
        // whose picture is then in the catalog to refer to.
        for (const char* set : {"Standard", "Update"}) {
          if (std::string(set) == "Update") {
            fs::last_write_time(folder + "/report.odt",
                                fs::last_write_time(folder + "/report.odt") + std::chrono::seconds(10));
          }
          catalogFolder(kRun, world, catalog, "office/", set);
        }

        CInterfacePtr<CItemCollection> all;
        ASSERT_EQ(1, catalog->newItemCollection(CXString("AssetRecords"), 1, &all)) << takeError();
        const std::map<std::string, tRecord> records = recordsByName(all);
        ASSERT_EQ(3u, records.size());
        const tRecord& report = records.at("report.odt");
        const struct {
          const _GUID& field;
          const char* text;
        } values[] = {
            {g_fidTitle, "Harbour report"},       {g_fidAuthor, "Ann"},         {g_fidNumberOfPages, "2"},
            {g_fidNumberOfWords, "40"},           {g_fidFontNames, "DejaVu Sans"}, {g_fidFormatIdentifier, "application/odt"},
        };
        for (const auto& v : values) {
          EXPECT_EQ(v.text, textIn(report.item, v.field)) << CXString(v.field).getUTF8String();
        }
        double width = 0, height = 0;
        ASSERT_EQ(1, report.item->getRealValue(g_fidWidth, &width)) << takeError();
        ASSERT_EQ(1, report.item->getRealValue(g_fidHeight, &height)) << takeError();
        EXPECT_DOUBLE_EQ(8.5, width);
        EXPECT_DOUBLE_EQ(11, height);
        EXPECT_EQ(std::vector<int>{records.at("pier.jpg").id}, report.references);
        EXPECT_EQ("Tides", textIn(records.at("tides.sxc").item, g_fidTitle));
        // The ZIP filter leaves both packages to the OpenDocument filter.
        EXPECT_EQ("application/sxc", textIn(records.at("tides.sxc").item, g_fidFormatIdentifier));
      },
      options.tree);
}

// The bytes of a small JPEG picture, written through `scratch`.
std::string jpegBytes(const std::string& scratch, unsigned seed) {
  writeJPEG(scratch, 32, 24, seed);
  std::ifstream in(scratch, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fs::remove(scratch);
  return bytes;
}

// A text whose two frames show the JPEG pictures stored in the package.
ODFPackage framedPictures(const std::string& scratch) {
  return ODFPackage::text()
      .set("content.xml", contentXml("<text:p><draw:frame draw:name=\"Harbour\"><draw:image "
                                     "xlink:href=\"Pictures/1.jpg\"/></draw:frame><draw:frame draw:name=\"Lighthouse\">"
                                     "<draw:image xlink:href=\"Pictures/2.jpg\"/></draw:frame></text:p>"))
      .set("Pictures/1.jpg", jpegBytes(scratch, 1))
      .set("Pictures/2.jpg", jpegBytes(scratch, 2));
}

TEST(OpenDocumentCataloging, ATextsFramedPicturesAreRecordsInTheTextsCategory) {
  OptionsDouble options;
  giveAssetHandlingSets(&options, {{"Standard", {{"CLiA"_4cc, 0}}}});
  inActionsWorld(
      [&](ActionsWorld& world) {
        const osFileSpec jpeg(JPEG_IMPORT_MODULE);
        ASSERT_EQ(1, comregRegisterModule(&jpeg)) << takeError();
        // The store's texts name the category.
        ASSERT_EQ(1, xStringInit());
        const std::string folder = world.path("pictures");
        fs::create_directories(folder);
        std::string path;
        ASSERT_TRUE(writePackage(folder, "album.odt", framedPictures(world.path("scratch.jpg")), &path));
        fs::remove_all(folder + "/album.odt.members");

        LocalCatalogs catalogs;
        const CInterfacePtr<IDatabaseClient> client = catalogs.create();
        const CInterfacePtr<CCatalog> catalog = localCatalog(client);
        linkRecordCategories(catalog, client);
        becomeCrossPlatformClient();
        ASSERT_NO_FATAL_FAILURE(catalogFolder(kRun, world, catalog, "pictures/"));
        uerResetError();

        std::map<std::string, std::vector<std::string>> categories;
        forEachAssetRecord(catalog, [&](CItem* item, CAllCategoriesItemCollection* all) {
          categories[textIn(item, g_fidAssetName)] = categoriesOf(item, all);
        });
        std::string names;
        for (const auto& [name, in] : categories) names += name + "; ";
        ASSERT_EQ(3u, categories.size()) << names;
        // The document is also filed under its folder, as every file is.
        const std::string album = "$Categories:OpenDocument:album.odt";
        for (const char* name : {"album.odt", "Harbour", "Lighthouse"}) {
          ASSERT_EQ(1u, categories.count(name)) << names;
          const std::vector<std::string>& in = categories.at(name);
          EXPECT_EQ(1, std::count(in.begin(), in.end(), album)) << name;
        }
        EXPECT_EQ(std::vector<std::string>{album}, categories.at("Harbour"));
      },
      options.tree);
}

}  // namespace open_document_cataloging_test
