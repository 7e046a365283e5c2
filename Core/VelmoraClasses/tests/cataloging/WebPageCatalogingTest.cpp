// A folder of web pages and the picture one of them shows, cataloged
// through the whole run in process: the web-page and JPEG filter plug-ins
// of the application folder, the POSIX file store and a real local
// catalog. Each page's record holds its title and text and a thumbnail of
// the rendered page; once the picture is in the catalog, the page's record
// refers to it; and a word of the windows-1252 page finds that page.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "CAssetXRefFieldValue.h"
#include "CCatalog.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CPixmapFieldValue.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IQuery.h"
#include "PrefsTestSupport.h"
#include "QueryUtils.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "TestStrings.h"
#include "assetrefs/ActionsWorld.h"
#include "cataloging/CatalogedRecords.h"
#include "cataloging/CrossPlatformClient.h"
#include "catalogs/ItemCollectionTestSupport.h"
#include "catalogs/LocalCatalogTestSupport.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "support/ItemText.h"
#include "support/JPEGFiles.h"
#include "uiuLanguage.h"

namespace web_page_cataloging_test {

namespace fs = std::filesystem;

// Catalogs a small folder twice into one local catalog and compares the stored records with what
// was written to disk. The test writes the files, runs catalogFolder once per asset handling set,
// and reads the outcome back through recordsByName, which flattens a collection into plain structs
// keyed by asset name. The same helper reads both the whole AssetRecords collection and the result
// of the word query, so both checks rest on one reading path.
constexpr _GUID kRun = {0x5EED0305, 0x0003, 0x0004, {0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C}};

// What a record says of its page.
struct tPageRecord {
  int id = 0;
  std::string title, text;
  unsigned thumbnailWidth = 0;
  std::vector<int> references;
};

// If the ids can't be read the map comes back empty; if one item can't be read only that item is
// skipped. Both cases record a non-fatal failure, so the test fails but goes on. Items with the
// same name overwrite each other and the last one stays, so files in the test folder need distinct
// names.
std::map<std::string, tPageRecord> recordsByName(CItemCollection* collection) {
  std::map<std::string, tPageRecord> records;
  int count = 0;
  unsigned tableCount = 0;
  CStdVector<int> ids;
  if (!collection->countItems(&count, &tableCount) || !collection->getItemIDs(0, count, &ids)) {
    ADD_FAILURE() << takeError();
    return records;
  }
  for (unsigned i = 0; i < ids.size(); ++i) {
    tPageRecord record;
    CInterfacePtr<CItem> item;
    if (!ids.get(i, &record.id) || !collection->getItemByID(record.id, &item)) {
      ADD_FAILURE() << takeError();
      continue;
    }
    record.title = textIn(item, g_fidTitle);
    record.text = textIn(item, g_fidDocumentText);
    CInterfacePtr<CPixmapFieldValue> thumbnail;
    // A missing thumbnail is no failure here: the width stays 0, and the caller decides whether
    // that is acceptable.
    if (item->getPixmapValue(g_fidThumbnail, &thumbnail) && thumbnail) thumbnail->getWidth(&record.thumbnailWidth);
    CInterfacePtr<CAssetXRefFieldValue> references;
    CStdSet<int> referenced;
    // Only the references relation is read. An item without the field keeps an empty list, which
    // is what the check on notes.html expects.
    if (item->getAssetXRefValue(g_fidContainedAssets, &references) && references &&
        references->getReferences(ID_AssetRelationReferences, &referenced)) {
      CStdSet<int>::CIterator it;
      referenced.iterator(&it);
      for (int id = 0; it.next(&id);) record.references.push_back(id);
    }
    records[textIn(item, g_fidAssetName)] = record;
  }
  return records;
}

TEST(WebPageCataloging, PagesGetTheirTextThumbnailAndPicturesAndAWordFindsItsPage) {
  OptionsDouble options;
  // Both sets name CLiA with 0, and only Update adds CWCT with 2, so the two runs differ in their
  // handling as well as in the changed file time.
  giveAssetHandlingSets(&options, {{"Standard", {{"CLiA"_4cc, 0}}}, {"Update", {{"CLiA"_4cc, 0}, {"CWCT"_4cc, 2}}}});
  inActionsWorld(
      [&](ActionsWorld& world) {
        for (const char* module : {HTML_IMPORT_MODULE, JPEG_IMPORT_MODULE}) {
          const osFileSpec plugIn(module);
          // A failed ASSERT returns from this lambda only, not from the TEST body.
          ASSERT_EQ(1, comregRegisterModule(&plugIn)) << takeError();
        }
        const std::string folder = world.path("site");
        fs::create_directories(folder);
        writeJPEG(folder + "/pier.jpg", 64, 48, 5);
        // The byte E9 is an accented e in windows-1252, and the check below expects it as the
        // UTF-8 pair C3 A9, which proves the charset was honoured. A hex escape swallows every hex
        // digit after it, so the space behind it matters. The temporary stream closes at the end
        // of the statement, so the file is complete before the run.
        std::ofstream(folder + "/harbour.html", std::ios::binary)
            << "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">"
               "<title>Caf\xE9 at the pier</title></head>"
               "<body><p>Boats beside the caf\xE9 terrace</p><img src=\"pier.jpg\"></body></html>";
        std::ofstream(folder + "/notes.html", std::ios::binary)
            << "<html><head><meta charset=\"utf-8\"><title>Notes</title></head><body>Tide tables</body></html>";

        LocalCatalogs catalogs;
        const CInterfacePtr<IDatabaseClient> client = catalogs.create();
        const CInterfacePtr<CCatalog> catalog = localCatalog(client);
        linkRecordCategories(catalog, client);
        becomeCrossPlatformClient();
        // The first run catalogs every file; the second updates the page
        // that changed, whose picture is then in the catalog to refer to.
        for (const char* set : {"Standard", "Update"}) {
          if (std::string(set) == "Update") {
            // Ten seconds is a clear step even where file times are coarse. The content stays the
            // same, and the other two files keep their times.
            fs::last_write_time(folder + "/harbour.html",
                                fs::last_write_time(folder + "/harbour.html") + std::chrono::seconds(10));
          }
          catalogFolder(kRun, world, catalog, "site/", set);
        }

        CInterfacePtr<CItemCollection> all;
        ASSERT_EQ(1, catalog->newItemCollection(CXString("AssetRecords"), 1, &all)) << takeError();
        const std::map<std::string, tPageRecord> records = recordsByName(all);
        // This counts distinct names, as the map holds one record per name. Stopping here on a
        // wrong count comes before the at() calls, which throw for a name that isn't there.
        ASSERT_EQ(3u, records.size());
        const tPageRecord& harbour = records.at("harbour.html");
        EXPECT_EQ("Boats beside the caf\xC3\xA9 terrace", harbour.text);
        EXPECT_GT(harbour.thumbnailWidth, 0u) << "a thumbnail of the rendered page";
        // The braces make a list of one element, the picture's id, not a vector of that length.
        EXPECT_EQ(std::vector<int>{records.at("pier.jpg").id}, harbour.references);
        EXPECT_EQ("Tide tables", records.at("notes.html").text);
        EXPECT_TRUE(records.at("notes.html").references.empty());

        CInterfacePtr<IQuery> query;
        // The word stands only in the body of harbour.html; the text of notes.html is just "Tide
        // tables".
        const CXString text = CXString(g_fidDocumentText) + " ? terrace";
        ASSERT_EQ(1, quFromString(text, uiuGetCurrentLocale(), catalog, CXString("AssetRecords"), 0, &query))
            << takeError();
        CInterfacePtr<CItemCollection> matching;
        ASSERT_EQ(1, catalog->newItemCollection(query, &matching)) << takeError();
        std::vector<std::string> names;
        for (const auto& [name, record] : recordsByName(matching)) names.push_back(name);
        // Comparing the whole list catches a page that is missing as well as one matched wrongly.
        EXPECT_EQ(std::vector<std::string>{"harbour.html"}, names);
      },
      options.tree);
}

}  // namespace web_page_cataloging_test
