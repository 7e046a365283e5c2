// A folder holding one presentation of two slides that show three
// pictures, cataloged through the whole run in process: the PowerPoint
// plug-in (its slide store and its slide picture store), the
// compound-document, JPEG and PNG filter plug-ins, the POSIX file store
// and a real local catalog. The presentation, each slide and each picture
// get a record; the JPEG's and the PNG's thumbnails come from their
// filters, the pictures' names, sizes and categories from the picture
// store, and each picture record's reference resolves back to its bytes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "CCatalog.h"
#include "CItem.h"
#include "CPixmapFieldValue.h"
#include "CommandOutput.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "PrefsTestSupport.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "assetrefs/ActionsWorld.h"
#include "cataloging/AssetLinks.h"
#include "cataloging/CatalogedRecords.h"
#include "catalogs/ItemCollectionTestSupport.h"
#include "catalogs/LocalCatalogTestSupport.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "support/ItemText.h"
#include "support/JPEGFiles.h"
// The PowerPoint store tests' writer of presentations, named by its place:
// its folder is no include folder of this program.
#include "../../../../AssetStores/PptStore/tests/PresentationBuilder.h"

namespace ppt_picture_cataloging_test {

namespace fs = std::filesystem;

constexpr _GUID kRun = {0x5EED0271, 0x0001, 0x0002, {0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A}};
constexpr u32 kMaster = 0x80000000;

struct tPictureRecord {
  int dataSize = -1;
  unsigned thumbnailWidth = 0;
  std::vector<std::string> categories;
  std::string documentName, data;
};

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::map<std::string, tPictureRecord> recordsByName(CCatalog* catalog) {
  std::map<std::string, tPictureRecord> records;
  forEachAssetRecord(catalog, [&](CItem* item, CAllCategoriesItemCollection* all) {
    tPictureRecord record;
    item->getInt32Value(g_fidAssetDataSize, &record.dataSize);
    CInterfacePtr<CPixmapFieldValue> thumbnail;
    if (item->getPixmapValue(g_fidThumbnail, &thumbnail) && thumbnail) thumbnail->getWidth(&record.thumbnailWidth);
    record.categories = categoriesOf(item, all);
    record.documentName = textIn(item, g_fidDocumentName);
    record.data = resolvedData(item);
    records[textIn(item, g_fidAssetName)] = record;
  });
  return records;
}

// A 2x2 8-bit bitmap's header with its two palette entries, then its rows.
std::string dibBytes() {
  const auto le32 = [](u32 value) {
    std::string bytes;
    for (int i = 0; i < 4; ++i) bytes += char((value >> (8 * i)) & 0xFF);
    return bytes;
  };
  return le32(40) + le32(2) + le32(2) + std::string("\x01\x00\x08\x00", 4) + le32(0) + le32(0) + le32(0) + le32(0) +
         le32(2) + le32(0) + le32(0x00FF0000) + le32(0x000000FF) + std::string(8, '\x01');
}

TEST(PptPictureCataloging, ThePicturesOfSlidesGetRecordsWithFiltersFieldsAndReferences) {
  OptionsDouble options;
  giveAssetHandlingSets(&options, {{"Standard", {{"CLiA"_4cc, 0}}}});
  inActionsWorld(
      [&](ActionsWorld& world) {
        for (const char* module : {PPT_STORE_MODULE, COMPOUND_DOC_IMPORT_MODULE, JPEG_IMPORT_MODULE, PNG_IMPORT_MODULE}) {
          const osFileSpec plugIn(module);
          ASSERT_EQ(1, comregRegisterModule(&plugIn)) << module << " " << takeError();
        }
        ASSERT_EQ(1, xStringInit());
        writeJPEG(world.path("photo.jpg"), 64, 48, 5);
        const std::string jpeg = fileBytes(world.path("photo.jpg"));
        int status = -1;
        const std::string output =
            commandOutput("convert -size 40x30 gradient:gray 'png:" + world.path("chart.png") + "' 2>&1", &status);
        ASSERT_EQ(0, status) << output;
        const std::string png = fileBytes(world.path("chart.png"));
        const std::string dib = dibBytes();

        PptPresentation presentation;
        presentation.slides = {
            {256, slideContainer(kMaster, {pictureShape(1, u"photo.jpg"), pictureShape(2)}), {}},
            {257, slideContainer(kMaster, {pictureShape(3)}), {}}};
        presentation.masters = {{kMaster, mainMasterContainer({}), {}}};
        presentation.blips = {taggedBlip(0x46A, pptUID(1), jpeg), taggedBlip(0x6E0, pptUID(2), png),
                              taggedBlip(0x7A8, pptUID(3), dib)};
        const std::string folder = world.path("talks");
        fs::create_directories(folder);
        const std::string file = presentationFile(presentation);
        std::ofstream(folder + "/deck.ppt", std::ios::binary) << file;

        LocalCatalogs catalogs;
        const CInterfacePtr<IDatabaseClient> client = catalogs.create();
        const CInterfacePtr<CCatalog> catalog = localCatalog(client);
        linkRecordCategories(catalog, client);
        ASSERT_NO_FATAL_FAILURE(catalogFolder(kRun, world, catalog, "talks/"));
        uerResetError();

        const std::map<std::string, tPictureRecord> records = recordsByName(catalog);
        std::string names;
        for (const auto& [name, record] : records) names += name + "; ";
        EXPECT_EQ(6u, records.size()) << names;
        EXPECT_EQ(1u, records.count("deck.ppt")) << names;
        EXPECT_EQ(1u, records.count("Slide 1 of deck.ppt")) << names;
        EXPECT_EQ(1u, records.count("Slide 2 of deck.ppt")) << names;
        const struct {
          const char* name;
          std::string data;
          const char* slide;
          bool thumbnail;
        } pictures[] = {{"photo.jpg", jpeg, "Slide 1 of deck.ppt", true},
                        {"Picture 3", png, "Slide 1 of deck.ppt", true},
                        {"Picture 4", "", "Slide 2 of deck.ppt", false}};
        for (const auto& picture : pictures) {
          SCOPED_TRACE(picture.name);
          ASSERT_EQ(1u, records.count(picture.name)) << names;
          const tPictureRecord& record = records.at(picture.name);
          EXPECT_EQ("deck.ppt", record.documentName);
          EXPECT_EQ(std::vector<std::string>{std::string("$Categories:Presentations:deck.ppt:") + picture.slide},
                    record.categories);
          if (picture.thumbnail) {
            EXPECT_GT(record.thumbnailWidth, 0u) << "the filter's thumbnail";
            EXPECT_EQ(int(picture.data.size()), record.dataSize);
            EXPECT_TRUE(record.data == picture.data) << record.data.substr(0, 40);
          } else {
            // The bitmap is served as a BMP file.
            EXPECT_EQ(int(14 + dib.size()), record.dataSize);
            EXPECT_EQ("BM", record.data.substr(0, 2));
            EXPECT_EQ(dib, record.data.substr(std::min<size_t>(14, record.data.size())));
          }
        }
        // Cataloging wrote nothing to the presentation.
        EXPECT_TRUE(fileBytes(folder + "/deck.ppt") == file);
      },
      options.tree);
}

}  // namespace ppt_picture_cataloging_test
