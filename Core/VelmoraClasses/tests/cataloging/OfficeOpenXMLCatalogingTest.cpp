// A folder with a word-processing document and a workbook written by
// python3-docx and python3-openpyxl and a presentation laid out as the
// presentation tests lay them out, cataloged through the whole run in
// process: the OoxmlStore plug-in of the application folder's
// lib/AssetStores, with its filter, which opens the packages through the
// ZIP store of the same folder, and its page and media stores; the PNG
// filter, the POSIX file store and a real local catalog. Each document's
// record holds its format, its counts, the title and author its writer put
// in and a thumbnail (the format's icon: none of them carries a picture of
// its own); each sheet and slide is a record of its own with its page
// number, in its document's category, whose thumbnail is the icon with
// that number drawn in; each slide's pictures are records in the slide's
// category.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "CCatalog.h"
#include "CFieldDefinition.h"
#include "CItem.h"
#include "CPixmapFieldValue.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "PrefsTestSupport.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "assetrefs/ActionsWorld.h"
#include "cataloging/AssetLinks.h"
#include "cataloging/CatalogedRecords.h"
#include "catalogs/EngineTables.h"
#include "catalogs/ItemCollectionTestSupport.h"
#include "catalogs/LocalCatalogTestSupport.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "support/ItemText.h"
// The Office Open XML store tests' presentation layout and its writer as a
// ZIP file, named by their place: their folder is no include folder of
// this program.
#include "../../../../AssetStores/OoxmlStore/tests/OpenXMLPresentationLayout.h"
#include "../../../../AssetStores/OoxmlStore/tests/ZippedPackageLayout.h"

namespace office_open_xml_cataloging_test {

namespace fs = std::filesystem;

constexpr _GUID kRun = {0x5EED0277, 0x0004, 0x0005, {0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D}};

struct tThumbnail {
  unsigned width = 0, height = 0;
  std::vector<unsigned char> bytes;
};

struct tRecord {
  std::string format, identifier, title, author, document;
  int pages = 0, slides = 0, pageNumber = 0;
  std::vector<std::string> categories;
  tThumbnail thumbnail;
};

tThumbnail thumbnailOf(CItem* item) {
  tThumbnail thumbnail;
  CInterfacePtr<CPixmapFieldValue> value;
  CStdArray<unsigned char> bytes;
  int has = 0;
  if (!item->getPixmapValue(g_fidThumbnail, &value) || !value || !value->getCoreValue(&has, &bytes) || !has ||
      !value->getWidth(&thumbnail.width) || !value->getHeight(&thumbnail.height)) {
    return tThumbnail();
  }
  if (bytes.elements) thumbnail.bytes.assign(bytes.elements, bytes.elements + bytes.count);
  return thumbnail;
}

// Pictures of several slides may share a name.
std::multimap<std::string, tRecord> recordsByName(CCatalog* catalog) {
  std::multimap<std::string, tRecord> records;
  forEachAssetRecord(catalog, [&](CItem* item, CAllCategoriesItemCollection* all) {
    tRecord record;
    record.format = textIn(item, g_fidFileFormat);
    record.identifier = textIn(item, g_fidFormatIdentifier);
    record.title = textIn(item, g_fidTitle);
    record.author = textIn(item, g_fidAuthor);
    record.document = textIn(item, g_fidDocumentName);
    item->getInt32Value(g_fidNumberOfPages, &record.pages);
    item->getInt32Value(g_fidNumberOfSlides, &record.slides);
    item->getInt32Value(g_fidPageNumber, &record.pageNumber);
    record.categories = categoriesOf(item, all);
    record.thumbnail = thumbnailOf(item);
    records.emplace(textIn(item, g_fidAssetName), record);
  });
  return records;
}

// The python3-docx document and the python3-openpyxl workbook of three
// sheets, written into `folder`.
void writeWithPython(const std::string& folder) {
  std::ofstream(folder + "/../write.py") << "import docx, openpyxl\n"
                                            "d = docx.Document()\n"
                                            "d.core_properties.title = 'Harbour letter'\n"
                                            "d.core_properties.author = 'Ann Quay'\n"
                                            "d.add_paragraph('Boats at the pier.')\n"
                                            "d.save('letter.docx')\n"
                                            "w = openpyxl.Workbook()\n"
                                            "w.properties.title = 'Tide figures'\n"
                                            "w.properties.creator = 'Ben Tide'\n"
                                            "w.active['A1'] = 1.5\n"
                                            "w.create_sheet('Spring')['B2'] = 7\n"
                                            "w.create_sheet('Neap')['C3'] = 'low'\n"
                                            "w.save('figures.xlsx')\n"
                                            // Three 4 x 3 PNG pictures of one colour each, for
                                            // the presentation.
                                            "import struct, zlib\n"
                                            "def chunk(kind, data):\n"
                                            "  body = kind + data\n"
                                            "  return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body))\n"
                                            "for name, rgb in (('shared', b'\\xc8\\0\\0'), ('only3', b'\\0\\xc8\\0'),"
                                            " ('master', b'\\0\\0\\xc8')):\n"
                                            "  rows = b''.join(b'\\0' + rgb * 4 for _ in range(3))\n"
                                            "  open('../' + name + '.png', 'wb').write(b'\\x89PNG\\r\\n\\x1a\\n' +"
                                            " chunk(b'IHDR', struct.pack('>IIBBBBB', 4, 3, 8, 2, 0, 0, 0)) +"
                                            " chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))\n";
  ASSERT_EQ(0, std::system(("cd '" + folder + "' && /usr/bin/python3 ../write.py").c_str()));
}

// The presentation tests' deck of three slides with its author and the
// pictures in the folder above `folder` as its media.
PackageLayout deck(const std::string& folder) {
  PresentationOptions options;
  options.slides = 3;
  options.slidesValue = "3";
  PackageLayout layout = presentationPackage(options);
  layout.members["docProps/core.xml"] = coreProperties("<dc:title>Deck</dc:title><dc:creator>Cleo Sail</dc:creator>");
  for (const char* name : {"shared.png", "only3.png", "master.png"}) {
    std::ostringstream bytes;
    bytes << std::ifstream(folder + "/../" + name, std::ios::binary).rdbuf();
    layout.members[std::string("ppt/media/") + name] = bytes.str();
  }
  return layout;
}

TEST(OfficeOpenXMLCataloging, DocumentsGetTheirFieldsAndSheetsAndSlidesRecordsWithNumberedThumbnails) {
  OptionsDouble options;
  giveAssetHandlingSets(&options, {{"Standard", {{"CLiA"_4cc, 0}}}});
  inActionsWorld(
      [&](ActionsWorld& world) {
        const osFileSpec png(PNG_IMPORT_MODULE);
        ASSERT_EQ(1, comregRegisterModule(&png)) << takeError();
        // The plug-in's texts name the formats, pages and categories.
        ASSERT_EQ(1, xStringInit());
        const std::string folder = world.path("office");
        fs::create_directories(folder);
        ASSERT_NO_FATAL_FAILURE(writeWithPython(folder));
        ASSERT_TRUE(writeZippedLayout(deck(folder), folder + "/deck.pptx"));

        LocalCatalogs catalogs;
        const CInterfacePtr<IDatabaseClient> client = catalogs.create();
        ASSERT_NO_FATAL_FAILURE(addMissingEngineFields(
            client, {{g_fidTitle, kFieldTypeString}, {g_fidAuthor, kFieldTypeString},
                     {g_fidFileFormat, kFieldTypeString}, {g_fidFormatIdentifier, kFieldTypeString},
                     {g_fidNumberOfPages, kFieldTypeInt32}, {g_fidNumberOfSlides, kFieldTypeInt32}}));
        const CInterfacePtr<CCatalog> catalog = localCatalog(client);
        linkRecordCategories(catalog, client);
        ASSERT_NO_FATAL_FAILURE(catalogFolder(kRun, world, catalog, "office/"));
        uerResetError();

        const std::multimap<std::string, tRecord> records = recordsByName(catalog);
        std::string names;
        for (const auto& [name, record] : records) names += name + "; ";
        const struct {
          const char* name;
          const char* identifier;
          const char* title;
          const char* author;
          int pages, slides;
          std::string category;
        } documents[] = {
            {"letter.docx", "application/msword", "Harbour letter", "Ann Quay", 1, 0,
             "$Categories:Word Document:letter.docx"},
            {"figures.xlsx", "application/msexcel", "Tide figures", "Ben Tide", 3, 0,
             "$Categories:Spreadsheet:figures.xlsx"},
            {"deck.pptx", "application/mspowerpoint", "Deck", "Cleo Sail", 0, 3, "$Categories:Presentation:deck.pptx"},
        };
        for (const auto& d : documents) {
          SCOPED_TRACE(d.name);
          ASSERT_EQ(1u, records.count(d.name)) << names;
          const tRecord& record = records.find(d.name)->second;
          EXPECT_FALSE(record.format.empty());
          EXPECT_EQ(d.identifier, record.identifier);
          EXPECT_EQ(d.title, record.title);
          EXPECT_EQ(d.author, record.author);
          EXPECT_EQ(d.pages, record.pages);
          EXPECT_EQ(d.slides, record.slides);
          EXPECT_EQ(0, record.pageNumber);
          EXPECT_GT(record.thumbnail.width, 0u);
          EXPECT_EQ(1, std::count(record.categories.begin(), record.categories.end(), d.category));
        }
        const struct {
          const char* name;
          const char* document;
          const char* category;
          int count;
        } pages[] = {
            {"Page %d of figures.xlsx", "figures.xlsx", "$Categories:Spreadsheet:figures.xlsx", 3},
            {"Slide %d of deck.pptx", "deck.pptx", "$Categories:Presentation:deck.pptx", 3},
        };
        for (const auto& p : pages) {
          std::vector<std::vector<unsigned char>> thumbnails;
          for (int number = 1; number <= p.count; ++number) {
            char name[64];
            std::snprintf(name, sizeof name, p.name, number);
            SCOPED_TRACE(name);
            ASSERT_EQ(1u, records.count(name)) << names;
            const tRecord& record = records.find(name)->second;
            EXPECT_EQ(number, record.pageNumber);
            EXPECT_EQ(p.document, record.document);
            EXPECT_EQ(std::vector<std::string>{p.category}, record.categories);
            // The document's icon, at its size, with the number drawn in.
            EXPECT_EQ(records.find(p.document)->second.thumbnail.width, record.thumbnail.width);
            EXPECT_EQ(records.find(p.document)->second.thumbnail.height, record.thumbnail.height);
            EXPECT_NE(records.find(p.document)->second.thumbnail.bytes, record.thumbnail.bytes);
            for (const auto& before : thumbnails) EXPECT_NE(before, record.thumbnail.bytes);
            thumbnails.push_back(record.thumbnail.bytes);
          }
        }
        // Each slide's pictures, its master's included, in the slide's
        // category; a picture is named by its place in the document's list
        // of media, which also counts the links.
        std::map<std::string, std::vector<std::string>> pictures;
        for (const auto& [name, record] : records) {
          if (name.rfind("Image ", 0) != 0) continue;
          for (const std::string& category : record.categories) pictures[category].push_back(name);
        }
        const std::string slide = "$Categories:Presentation:deck.pptx:Slide ";
        const std::map<std::string, std::vector<std::string>> expected = {
            {slide + "1 of deck.pptx", {"Image 1", "Image 3"}},
            {slide + "2 of deck.pptx", {"Image 3"}},
            {slide + "3 of deck.pptx", {"Image 1", "Image 3", "Image 4"}},
        };
        EXPECT_EQ(expected, pictures);
        xStringExit();
      },
      options.tree);
}

}  // namespace office_open_xml_cataloging_test
