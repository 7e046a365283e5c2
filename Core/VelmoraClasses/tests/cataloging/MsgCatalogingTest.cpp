// A folder holding one Outlook message with a JPEG and a PNG attachment,
// cataloged through the whole run in process: the message store, the
// compound-document, JPEG and PNG filter plug-ins of the application
// folder, the POSIX file store and a real local catalog. The message and
// each attachment get a record; the attachments' thumbnails come from their
// filters, their names, sizes and category from the message store, and
// each attachment record's reference resolves back to the attachment's
// bytes inside the message.

#include <gtest/gtest.h>

#include <algorithm>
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
#include "TestStrings.h"
#include "assetrefs/ActionsWorld.h"
#include "cataloging/AssetLinks.h"
#include "cataloging/CatalogedRecords.h"
#include "catalogs/ItemCollectionTestSupport.h"
#include "catalogs/LocalCatalogTestSupport.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "support/ItemText.h"
#include "support/JPEGFiles.h"
// The message store tests' writer of messages, named by its place: its
// folder is no include folder of this program.
#include "../../../../AssetStores/MsgStore/tests/MessageBuilder.h"

namespace msg_cataloging_test {

namespace fs = std::filesystem;

constexpr _GUID kRun = {0x5EED0266, 0x0001, 0x0002, {0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A}};

struct tAssetRecord {
  int dataSize = 0;
  unsigned thumbnailWidth = 0;
  std::vector<std::string> categories;
  std::string data;  // of the asset the record's reference resolves to
};

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::map<std::string, tAssetRecord> recordsByName(CCatalog* catalog) {
  std::map<std::string, tAssetRecord> records;
  forEachAssetRecord(catalog, [&](CItem* item, CAllCategoriesItemCollection* all) {
    tAssetRecord record;
    item->getInt32Value(g_fidAssetDataSize, &record.dataSize);
    CInterfacePtr<CPixmapFieldValue> thumbnail;
    if (item->getPixmapValue(g_fidThumbnail, &thumbnail) && thumbnail) thumbnail->getWidth(&record.thumbnailWidth);
    record.categories = categoriesOf(item, all);
    record.data = resolvedData(item);
    records[textIn(item, g_fidAssetName)] = record;
  });
  return records;
}

// A PNG file of 40 x 30 grey pixels, written by Python's zlib.
std::string pngBytes(const ActionsWorld& world) {
  const std::string path = world.path("chart.png");
  int status = -1;
  const std::string output = commandOutput(
      "python3 -c \"import struct, zlib, sys\n"
      "def chunk(kind, data): return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', "
      "zlib.crc32(kind + data))\n"
      "rows = b''.join(b'\\\\0' + bytes([(x * 5 + y) % 256 for x in range(40)]) for y in range(30))\n"
      "png = b'\\\\x89PNG\\\\r\\\\n\\\\x1a\\\\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 40, 30, 8, 0, 0, 0, 0)) + "
      "chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b'')\n"
      "open(sys.argv[1], 'wb').write(png)\" '" +
          path + "' 2>&1",
      &status);
  EXPECT_EQ(0, status) << output;
  return fileBytes(path);
}

TEST(MsgCataloging, AMessageAndItsAttachmentsGetRecordsWithFiltersFieldsAndReferences) {
  OptionsDouble options;
  giveAssetHandlingSets(&options, {{"Standard", {{"CLiA"_4cc, 0}}}});
  inActionsWorld(
      [&](ActionsWorld& world) {
        for (const char* module : {MSG_STORE_MODULE, COMPOUND_DOC_IMPORT_MODULE, JPEG_IMPORT_MODULE, PNG_IMPORT_MODULE}) {
          const osFileSpec plugIn(module);
          ASSERT_EQ(1, comregRegisterModule(&plugIn)) << module << " " << takeError();
        }
        // The store's texts name the category of messages.
        ASSERT_EQ(1, xStringInit());
        writeJPEG(world.path("photo.jpg"), 64, 48, 5);
        const std::string jpeg = fileBytes(world.path("photo.jpg"));
        const std::string png = pngBytes(world);
        const std::string folder = world.path("mail");
        fs::create_directories(folder);
        std::ofstream(folder + "/Weekly.msg", std::ios::binary)
            << messageFile(u"IPM.Note", {unicodeProperty(0x0037, u"Weekly pictures"),
                                         attachmentStorage(0, jpeg, u"photo.jpg"),
                                         attachmentStorage(1, png, u"chart.png")});

        LocalCatalogs catalogs;
        const CInterfacePtr<IDatabaseClient> client = catalogs.create();
        const CInterfacePtr<CCatalog> catalog = localCatalog(client);
        linkRecordCategories(catalog, client);
        ASSERT_NO_FATAL_FAILURE(catalogFolder(kRun, world, catalog, "mail/"));
        uerResetError();

        const std::map<std::string, tAssetRecord> records = recordsByName(catalog);
        ASSERT_EQ(3u, records.size());
        const std::vector<std::string> category = {"$Categories:Outlook Messages:Weekly.msg"};
        ASSERT_EQ(1u, records.count("Weekly.msg"));
        // The message file is also filed under its folder by the file store.
        const std::vector<std::string>& filed = records.at("Weekly.msg").categories;
        EXPECT_NE(filed.end(), std::find(filed.begin(), filed.end(), category[0]));
        const struct {
          const char* name;
          const std::string& bytes;
        } attachments[] = {{"photo.jpg", jpeg}, {"chart.png", png}};
        for (const auto& attachment : attachments) {
          SCOPED_TRACE(attachment.name);
          ASSERT_EQ(1u, records.count(attachment.name));
          const tAssetRecord& record = records.at(attachment.name);
          EXPECT_EQ(int(attachment.bytes.size()), record.dataSize);
          EXPECT_GT(record.thumbnailWidth, 0u) << "the filter's thumbnail";
          EXPECT_EQ(category, record.categories);
          EXPECT_TRUE(record.data == attachment.bytes) << record.data.substr(0, 40);
        }
      },
      options.tree);
}

}  // namespace msg_cataloging_test
