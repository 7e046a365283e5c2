// A folder of text files in every encoding the plain-text filter reads
// (Filters/TextImport/tests/TextFixtures.h) cataloged through the whole
// run in process: the filter plug-in of the application folder, the POSIX
// file store and a real local catalog. Each record holds its file's text,
// which the catalog indexes: a word of the Latin-1 file finds that file.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "CAssetCollection.h"
#include "CCatalog.h"
#include "CCataloger.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IOrvanErrorInfo.h"
#include "IQuery.h"
#include "PrefsTestSupport.h"
#include "QueryUtils.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "TestStrings.h"
#include "TextFixtures.h"
#include "assetrefs/ActionsWorld.h"
#include "cataloging/CatalogedRecords.h"
#include "catalogs/ItemCollectionTestSupport.h"
#include "catalogs/LocalCatalogTestSupport.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "support/ItemText.h"
#include "uiuLanguage.h"

namespace plain_text_cataloging_test {

namespace fs = std::filesystem;
using namespace text_fixtures;

constexpr _GUID kRun = {0x5EED0301, 0x0003, 0x0004, {0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C}};

// The document text of every record of `collection` by its asset's name
// ("<none>" without one).
std::map<std::string, std::string> textsByName(CItemCollection* collection) {
  std::map<std::string, std::string> texts;
  int count = 0;
  unsigned tableCount = 0;
  CStdVector<int> ids;
  if (!collection->countItems(&count, &tableCount) || !collection->getItemIDs(0, count, &ids)) {
    ADD_FAILURE() << takeError();
    return texts;
  }
  for (unsigned i = 0; i < ids.size(); ++i) {
    int id = 0;
    CInterfacePtr<CItem> item;
    if (!ids.get(i, &id) || !collection->getItemByID(id, &item)) {
      ADD_FAILURE() << takeError();
      continue;
    }
    texts[textIn(item, g_fidAssetName)] = textIn(item, g_fidDocumentText);
  }
  return texts;
}

TEST(PlainTextCataloging, EveryEncodingKeepsItsTextAndAWordFindsItsFile) {
  OptionsDouble options;
  giveAssetHandlingSets(&options, {{"Standard", {{"CLiA"_4cc, 0}}}});
  inActionsWorld(
      [&](ActionsWorld& world) {
        const osFileSpec plugIn(TEXT_IMPORT_MODULE);
        ASSERT_EQ(1, comregRegisterModule(&plugIn)) << takeError();
        const std::string folder = world.path("texts");
        fs::create_directories(folder);
        std::vector<tTextFixture> fixtures = writeTextFixtures(folder);
        ASSERT_EQ(textFixtureCount(), fixtures.size());
        // Wide units without a mark are no text to the filter, and no
        // other filter of the world reads them.
        std::erase_if(fixtures, [&](const tTextFixture& fixture) {
          if (!fixture.recognised) fs::remove(folder + "/" + fixture.name);
          return !fixture.recognised;
        });

        LocalCatalogs catalogs;
        const CInterfacePtr<IDatabaseClient> client = catalogs.create();
        const CInterfacePtr<CCatalog> catalog = localCatalog(client);
        linkRecordCategories(catalog, client);
        ASSERT_NO_FATAL_FAILURE(catalogFolder(kRun, world, catalog, "texts/"));

        CInterfacePtr<CItemCollection> all;
        ASSERT_EQ(1, catalog->newItemCollection(CXString("AssetRecords"), 1, &all)) << takeError();
        const std::map<std::string, std::string> texts = textsByName(all);
        EXPECT_EQ(fixtures.size(), texts.size());
        for (const tTextFixture& fixture : fixtures) {
          SCOPED_TRACE(fixture.name);
          const auto found = texts.find(fixture.name);
          ASSERT_NE(texts.end(), found);
          EXPECT_EQ(utf8Of(CXString(fixture.source)), found->second);
        }

        CInterfacePtr<IQuery> query;
        const CXString text = CXString(g_fidDocumentText) + " ? " + kLatinWord;
        ASSERT_EQ(1, quFromString(text, uiuGetCurrentLocale(), catalog, CXString("AssetRecords"), 0, &query))
            << takeError();
        CInterfacePtr<CItemCollection> matching;
        ASSERT_EQ(1, catalog->newItemCollection(query, &matching)) << takeError();
        std::vector<std::string> names;
        for (const auto& [name, documentText] : textsByName(matching)) names.push_back(name);
        EXPECT_EQ(std::vector<std::string>{"latin1.txt"}, names);
      },
      options.tree);
}

}  // namespace plain_text_cataloging_test
