// A folder of PDF files cataloged through the whole run in process: the PDF
// page store plug-in of the application folder, the POSIX file store and a
// real local catalog. A plain file of three pages,
// a copy qpdf encrypted with the empty user password and a collection
// holding a PDF file and a picture give a record for each page and each
// member, with the page store's fields and categories; a damaged PDF file
// beside them is a file without pages. The images a page places get
// records of their own from the image store, filed under their page.
// The run over the pages goes through the filters, so that the picture
// member is read by the JPEG filter and the files and pages by the PDF
// filter; the images inside them are cataloged by their stores alone.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "CAsset.h"
#include "CAssetCollection.h"
#include "CAssetReference.h"
#include "CCatalog.h"
#include "CCataloger.h"
#include "CCategoryItemCollection.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CommandOutput.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IOrvanErrorInfo.h"
#include "PdfBytes.h"
#include "PrefsTestSupport.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "TestStrings.h"
#include "assetrefs/ActionsWorld.h"
#include "cataloging/AssetLinks.h"
#include "cataloging/CatalogedRecords.h"
#include "cataloging/CatalogingEventRecorder.h"
#include "catalogs/ItemCollectionTestSupport.h"
#include "catalogs/LocalCatalogTestSupport.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "support/ItemText.h"
#include "support/JPEGFiles.h"

namespace pdf_cataloging_test {

namespace fs = std::filesystem;

constexpr _GUID kRun = {0x5EED0245, 0x0001, 0x0002, {0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A}};

// What a record says of its asset.
struct tAssetRecord {
  std::string name, document, format;
  int pageNumber = -1;
  int dataSize = 0;
  std::vector<std::string> categories;
  // The data of the asset its reference resolves to.
  std::string data;
};

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// pdftoppm's picture of the first page of the PDF `bytes`.
std::string rendered(const ActionsWorld& world, const std::string& bytes) {
  const std::string pdf = world.path("render.pdf"), prefix = world.path("render");
  std::ofstream(pdf, std::ios::binary) << bytes;
  int status = -1;
  const std::string output = commandOutput(
      std::string("'") + PDFTOPPM_PROGRAM + "' -r 36 -f 1 -l 1 -singlefile '" + pdf + "' '" + prefix + "' 2>&1",
      &status);
  EXPECT_EQ(0, status) << output;
  return fileBytes(prefix + ".ppm");
}

std::multimap<std::string, tAssetRecord> recordsByName(CCatalog* catalog) {
  std::multimap<std::string, tAssetRecord> records;
  forEachAssetRecord(catalog, [&](CItem* item, CAllCategoriesItemCollection* all) {
    tAssetRecord record;
    record.name = textIn(item, g_fidAssetName);
    record.document = textIn(item, g_fidDocumentName);
    record.format = textIn(item, g_fidFileFormat);
    if (!item->getInt32Value(g_fidPageNumber, &record.pageNumber)) record.pageNumber = -1;
    item->getInt32Value(g_fidAssetDataSize, &record.dataSize);
    record.categories = categoriesOf(item, all);
    record.data = resolvedData(item);
    records.emplace(record.name, record);
  });
  return records;
}

// The records of a real local catalog into which the folder `name` of the
// world was cataloged, filters skipped unless `flags` say otherwise; no
// event may tell of a failure.
std::multimap<std::string, tAssetRecord> catalogedFolder(ActionsWorld& world, const std::string& name,
                                                         u32 flags = kCatalogingSkipFilters) {
  LocalCatalogs catalogs;
  const CInterfacePtr<IDatabaseClient> client = catalogs.create();
  const CInterfacePtr<CCatalog> catalog = localCatalog(client);
  linkRecordCategories(catalog, client);
  CInterfacePtr<CCustomAssetCollection> assets;
  CInterfacePtr<IOrvanErrorList> errors;
  if (CCustomAssetCollection::newObject(world.session, &assets) != 1 || assets->add(world.asset(name + "/")) != 1) {
    ADD_FAILURE() << takeError();
    return {};
  }
  EventRecorder listener(kRun);
  CCataloger::catalogAssets(kRun, assets, catalog, CXString(), CXString("Standard"), CXString(), flags, CStdSet<int>(),
                            &listener, &errors);
  uerResetError();
  for (const std::string& event : listener.take()) EXPECT_EQ(std::string::npos, event.find("failed")) << event;
  return recordsByName(catalog);
}

TEST(PdfCataloging, PagesAndMembersGetRecordsWithTheStoresFieldsAndCategories) {
  if (!*QPDF_PROGRAM) GTEST_SKIP() << "qpdf is not installed";
  OptionsDouble options;
  giveAssetHandlingSets(&options, {{"Standard", {{"CLiA"_4cc, 0}}}});
  inActionsWorld(
      [&](ActionsWorld& world) {
        const osFileSpec store(PDF_STORE_MODULE);
        ASSERT_EQ(1, comregRegisterModule(&store)) << takeError();
        // The store's texts name the pages and their categories.
        ASSERT_EQ(1, xStringInit());
        const std::string folder = world.path("pdfs");
        fs::create_directories(folder);
        std::ofstream(folder + "/Plain.pdf", std::ios::binary) << pdfOfPages(3);
        int status = -1;
        const std::string output =
            commandOutput(std::string("'") + QPDF_PROGRAM + "' --encrypt '' owner 128 --use-aes=y -- '" + folder +
                              "/Plain.pdf' '" + folder + "/Locked.pdf' 2>&1",
                          &status);
        ASSERT_EQ(0, status) << output;
        const std::string scratch = world.path("photo.jpg");
        writeJPEG(scratch, 32, 24, 3);
        std::ofstream(folder + "/Outer.pdf", std::ios::binary)
            << pdfCollection({{"Inner.pdf", pdfOfPages(2)}, {"photo.jpg", fileBytes(scratch)}});
        const std::string plain = pdfOfPages(1);
        std::ofstream(folder + "/Damaged.pdf", std::ios::binary) << plain.substr(0, plain.size() / 3);

        const std::multimap<std::string, tAssetRecord> records = catalogedFolder(world, "pdfs", 0);
        // The four files, three pages of each plain and encrypted one, the
        // two members and the two pages of the embedded document.
        EXPECT_EQ(14u, records.size());
        for (const char* file : {"Plain.pdf", "Locked.pdf"}) {
          SCOPED_TRACE(file);
          for (int page = 1; page <= 3; ++page) {
            const std::string label = "Page " + std::to_string(page) + " of " + file;
            ASSERT_EQ(1u, records.count(label)) << label;
            const tAssetRecord& record = records.find(label)->second;
            EXPECT_EQ(page, record.pageNumber);
            EXPECT_EQ(file, record.document);
            EXPECT_GT(record.dataSize, 0);
            EXPECT_EQ(std::vector<std::string>{std::string("$Categories:PDF Pages:") + file}, record.categories);
            // The reference resolves to the page's one-page document, which
            // renders as the page.
            EXPECT_EQ(size_t(record.dataSize), record.data.size());
            EXPECT_EQ(0u, record.data.find("%PDF-"));
            if (*PDFTOPPM_PROGRAM) {
              const std::string alone = rendered(world, record.data);
              std::ofstream(world.path("one.pdf"), std::ios::binary) << pdfOfPages(3);
              const std::string prefix = world.path("source");
              commandOutput(std::string("'") + PDFTOPPM_PROGRAM + "' -r 36 -f " + std::to_string(page) + " -l " +
                            std::to_string(page) + " -singlefile '" + world.path("one.pdf") + "' '" + prefix + "'");
              EXPECT_EQ(fileBytes(prefix + ".ppm"), alone);
            }
          }
        }
        ASSERT_EQ(1u, records.count("Inner.pdf"));
        EXPECT_EQ(std::vector<std::string>{"$Categories:PDF Pages:Outer.pdf"},
                  records.find("Inner.pdf")->second.categories);
        ASSERT_EQ(1u, records.count("photo.jpg"));
        EXPECT_EQ(int(fs::file_size(scratch)), records.find("photo.jpg")->second.dataSize);
        EXPECT_EQ("JPEG Image", records.find("photo.jpg")->second.format);
        // The collection presents its members, not its own page; the
        // embedded document its pages, filed under both names.
        EXPECT_EQ(0u, records.count("Page 1 of Outer.pdf"));
        for (const char* page : {"Page 1 of Inner.pdf", "Page 2 of Inner.pdf"}) {
          ASSERT_EQ(1u, records.count(page)) << page;
          EXPECT_EQ(std::vector<std::string>{"$Categories:PDF Pages:Outer.pdf:Inner.pdf"},
                    records.find(page)->second.categories);
        }
        // A damaged file is a file of the folder, with no pages; its
        // neighbours are cataloged whole.
        ASSERT_EQ(1u, records.count("Damaged.pdf"));
        EXPECT_EQ(0, records.find("Damaged.pdf")->second.pageNumber);
        EXPECT_EQ(0u, records.count("Page 1 of Damaged.pdf"));
        xStringExit();
      },
      options.tree);
}

TEST(PdfCataloging, TheImagesPlacedOnAPageGetRecordsFiledUnderThePage) {
  OptionsDouble options;
  giveAssetHandlingSets(&options, {{"Standard", {{"CLiA"_4cc, 0}}}});
  inActionsWorld(
      [&](ActionsWorld& world) {
        const osFileSpec store(PDF_STORE_MODULE);
        ASSERT_EQ(1, comregRegisterModule(&store)) << takeError();
        ASSERT_EQ(1, xStringInit());
        const std::string folder = world.path("pictures");
        fs::create_directories(folder);
        std::ofstream(folder + "/Placed.pdf", std::ios::binary) << pdfOfPlacedImages();

        const std::multimap<std::string, tAssetRecord> records = catalogedFolder(world, "pictures");
        // The file, its page and its two images: the image placed under
        // two names is the same asset both times and gets one record.
        EXPECT_EQ(4u, records.size());
        ASSERT_EQ(1u, records.count("Page 1 of Placed.pdf"));
        for (const u32 object : {4u, 5u}) {
          const std::string name = "Image " + std::to_string(object << 16);
          SCOPED_TRACE(name);
          ASSERT_EQ(1u, records.count(name));
          const tAssetRecord& record = records.find(name)->second;
          EXPECT_EQ("Placed.pdf", record.document);
          EXPECT_EQ(0, record.dataSize);
          EXPECT_EQ(std::vector<std::string>{"$Categories:PDF Pages:Placed.pdf:Page 1 of Placed.pdf"},
                    record.categories);
        }
        xStringExit();
      },
      options.tree);
}

}  // namespace pdf_cataloging_test
