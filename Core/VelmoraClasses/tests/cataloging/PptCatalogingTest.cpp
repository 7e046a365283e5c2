// A folder holding one presentation of three slides, cataloged through the
// whole run in process: the PowerPoint plug-in (its filter and its slide
// store), the compound-document filter that also knows presentations, the
// POSIX file store and a real local catalog. The presentation gets a
// record with its format fields; through the slide store each slide gets
// one with its name, page number, the presentation's name and category.
// Nothing that needs the presentation application is there: this system
// has no binding to one.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "CCatalog.h"
#include "CItem.h"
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
// The PowerPoint store tests' writer of presentations, named by its place:
// its folder is no include folder of this program.
#include "../../../../AssetStores/PptStore/tests/PresentationBuilder.h"

namespace ppt_cataloging_test {

namespace fs = std::filesystem;

constexpr _GUID kRun = {0x5EED0269, 0x0001, 0x0002, {0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A}};
constexpr u32 kMaster = 0x80000000;

struct tRecord {
  std::string format, formatIdentifier, documentName;
  int pageNumber = -1;
  bool hasPageNumber = false;
  std::vector<std::string> categories;
};

std::map<std::string, tRecord> recordsByName(CCatalog* catalog) {
  std::map<std::string, tRecord> records;
  forEachAssetRecord(catalog, [&](CItem* item, CAllCategoriesItemCollection* all) {
    tRecord record;
    record.format = textIn(item, g_fidFileFormat);
    record.formatIdentifier = textIn(item, g_fidFormatIdentifier);
    record.documentName = textIn(item, g_fidDocumentName);
    record.hasPageNumber = item->getInt32Value(g_fidPageNumber, &record.pageNumber) == 1;
    record.categories = categoriesOf(item, all);
    records[textIn(item, g_fidAssetName)] = record;
  });
  return records;
}

// Slides 300, 256 and 257 of one master.
std::string threeSlides() {
  PptPresentation presentation;
  for (u32 id : {300u, 256u, 257u}) presentation.slides.push_back({id, slideContainer(kMaster, {}), {}});
  presentation.masters = {{kMaster, mainMasterContainer({}), {}}};
  return presentationFile(presentation);
}

TEST(PptCataloging, APresentationGetsItsFormatAndEachSlideARecordOfItsOwn) {
  OptionsDouble options;
  giveAssetHandlingSets(&options, {{"Standard", {{"CLiA"_4cc, 0}}}});
  inActionsWorld(
      [&](ActionsWorld& world) {
        for (const char* module : {PPT_STORE_MODULE, COMPOUND_DOC_IMPORT_MODULE}) {
          const osFileSpec plugIn(module);
          ASSERT_EQ(1, comregRegisterModule(&plugIn)) << module << " " << takeError();
        }
        // The store's texts name the slides and the category.
        ASSERT_EQ(1, xStringInit());
        const std::string folder = world.path("talks");
        fs::create_directories(folder);
        std::ofstream(folder + "/deck.ppt", std::ios::binary) << threeSlides();

        LocalCatalogs catalogs;
        const CInterfacePtr<IDatabaseClient> client = catalogs.create();
        const CInterfacePtr<CCatalog> catalog = localCatalog(client);
        linkRecordCategories(catalog, client);
        ASSERT_NO_FATAL_FAILURE(catalogFolder(kRun, world, catalog, "talks/"));
        uerResetError();

        const std::map<std::string, tRecord> records = recordsByName(catalog);
        std::string names;
        for (const auto& [name, record] : records) names += name + "; ";
        ASSERT_EQ(4u, records.size()) << names;
        ASSERT_EQ(1u, records.count("deck.ppt")) << names;
        const tRecord& deck = records.at("deck.ppt");
        EXPECT_EQ("application/mspowerpoint", deck.formatIdentifier);
        EXPECT_FALSE(deck.format.empty());
        const std::string category = "$Categories:Presentations:deck.ppt";
        for (int index = 1; index <= 3; ++index) {
          const std::string name = "Slide " + std::to_string(index) + " of deck.ppt";
          SCOPED_TRACE(name);
          ASSERT_EQ(1u, records.count(name)) << names;
          const tRecord& slide = records.at(name);
          EXPECT_TRUE(slide.hasPageNumber);
          EXPECT_EQ(index, slide.pageNumber);
          EXPECT_EQ("deck.ppt", slide.documentName);
          EXPECT_EQ(std::vector<std::string>{category}, slide.categories);
        }
      },
      options.tree);
}

}  // namespace ppt_cataloging_test
