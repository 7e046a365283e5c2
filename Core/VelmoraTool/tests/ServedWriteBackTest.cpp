// Writing a record's values back into its asset through a served catalog:
// a client of the server program on loopback has an item of the served
// catalog write its metadata into its JPEG or EPS file, as an
// asset-handling set of the server decides; a later log-in then reads the
// record as the server holds it, and the test reads the file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "CAssetHandlingSets.h"
#include "CAssetReference.h"
#include "CCatalog.h"
#include "CFieldDefinition.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CLocalCatalogs.h"
#include "CPreferences.h"
#include "CServer.h"
#include "CVelmoraSession.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IDatabase.h"
#include "IDatabaseClient.h"
#include "IGetBaseObject.h"
#include "IPack.h"
#include "ITable.h"
#include "RawTestFiles.h"
#include "ServedClient.h"
#include "ServedInstance.h"
#include "ToolFolder.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "support/ItemText.h"

namespace {

constexpr char kSetName[] = "Write-back";

// The flags of a field that stores none: linking when adding, when
// updating and over all matching fields.
constexpr int kDefaultFieldFlags = kFieldFlagLinkOnAdd | kFieldFlagLinkOnUpdate | kFieldFlagLinkAllMatching;

// The served catalog's records table as its administrator sets it up
// before serving it: the caption links for saving, so that a write-back
// offers it to the filters, and the records keep their asset's content
// digest. Made in the catalog file, opened locally in a client process.
void prepareCatalog(const std::string& root) {
  asClient(
      [&] {
        const std::string path = root + "/catalogs/" + ServedInstance::kCatalog + ".vkf";
        CLocalCatalogs* const catalogs = CLocalCatalogs::getInstance();
        CInterfacePtr<CCatalog> catalog;
        CInterfacePtr<IDatabaseClient> client;
        CInterfacePtr<IGetBaseObject> base;
        CInterfacePtr<IUnknown> engine;
        CInterfacePtr<IDatabase> database;
        CInterfacePtr<ITable> table;
        CInterfacePtr<IFieldProperties> properties;
        CInterfacePtr<IPack> caption;
        ASSERT_TRUE(catalogs);
        ASSERT_EQ(1, catalogs->open(CXString(path.c_str()), 0, &catalog)) << takeError();
        ASSERT_EQ(1, catalog->checkConsistency(nullptr, &client)) << takeError();
        ASSERT_EQ(kcomSuccess, client->QueryInterface(IID_IGetBaseObject, reinterpret_cast<void**>(&base)));
        ASSERT_EQ(kcomSuccess, base->getSingleObject(&engine));
        ASSERT_EQ(kcomSuccess, engine->QueryInterface(IID_IDatabase, reinterpret_cast<void**>(&database)));
        ASSERT_EQ(kcomSuccess, database->getTable(CXString("AssetRecords"), &table)) << takeError();
        ASSERT_EQ(kcomSuccess, table->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&properties)));
        ASSERT_EQ(kcomSuccess, properties->getFieldAdditionalProperties("ICap"_4cc, &caption)) << takeError();
        int flags = kDefaultFieldFlags, stored = 0;
        ASSERT_EQ(kcomSuccess, caption->hasKey("fFlg"_4cc, &stored));
        if (stored) {
          ASSERT_EQ(kcomSuccess, caption->getLong("fFlg"_4cc, &flags));
        }
        ASSERT_EQ(kcomSuccess, caption->putLong("fFlg"_4cc, flags | int(kFieldFlagLinkOnSave)));
        ASSERT_EQ(kcomSuccess, properties->setFieldAdditionalProperties("ICap"_4cc, caption)) << takeError();
        unsigned digest = 0;
        ASSERT_EQ(kcomSuccess, table->makeNewFieldID(&digest)) << takeError();
        ASSERT_EQ(kcomSuccess, table->createField(digest, CXString("Asset content ID"), tFieldType{})) << takeError();
        ASSERT_EQ(kcomSuccess, properties->setGlobalID(digest, g_fidAssetContentID)) << takeError();
      },
      root);
}

// The served copy with one sample cataloged by the tool from the folder
// the server serves assets from.
struct tWriteBackInstance {
  tWriteBackInstance() {
    if (!instance.serving()) return;
    const std::string folder = instance.writeSamples("Assets", 1);
    std::ifstream manifest(folder + "/manifest.tsv");
    std::string line;
    std::getline(manifest, line);
    file = folder + "/" + line.substr(0, line.find('\t'));
    unread = folder + "/manifest.tsv";
    cataloged = instance.runTool({"-catalog", folder});
    // The manifest fails alone.
    id = addedRecordID(cataloged);
  }

  const ServedInstance instance{prepareCatalog};
  tToolRun cataloged;  // the sample's cataloging, which a failing case shows
  std::string file, unread;  // the sample, and a file that no filter reads
  int id = -1;
};

// What the server holds of the record.
struct tStoredRecord {
  std::string caption, digest;
  unsigned modified = 0;
};

tStoredRecord storedRecord(const ServedInstance& instance, int id) {
  tStoredRecord stored;
  withRecord(instance, id, [&](CVelmoraSession*, CItem* item) {
    stored.caption = textIn(item, g_fidCaption);
    stored.digest = textIn(item, g_fidAssetContentID);
    EXPECT_EQ(1, item->getDateValue(g_fidRecordModificationDate, &stored.modified)) << takeError();
  });
  return stored;
}

// The digest `md5sum` gives of the file.
std::string md5sumOf(const std::string& path) {
  const tToolRun summed = runProgram("/usr/bin/md5sum", {path});
  EXPECT_EQ(0, summed.status) << summed.err;
  return summed.out.substr(0, summed.out.find(' '));
}

// Gives the server's asset-handling set `name` (by default the set of the
// tests) the write-metadata mode and destination through the options
// store, as an administrator sets them: a new set, which the store makes
// no default, or one in place of the set as stored, marked the default
// set.
void setWriteBack(CVelmoraSession* session, int mode, int destination, const CXString& name = CXString(kSetName)) {
  CInterfacePtr<CPreferences> preferences;
  CInterfacePtr<CAssetHandlingSets> sets;
  CInterfacePtr<IPack> pack;
  ASSERT_EQ(1, session->getPreferences(&preferences)) << takeError();
  ASSERT_EQ(1, preferences->getAssetHandlingSets(&sets)) << takeError();
  ASSERT_EQ(1, sets->createDefaultSetPack(&pack)) << takeError();
  ASSERT_EQ(kcomSuccess, pack->putLong("CWMD"_4cc, mode));
  ASSERT_EQ(kcomSuccess, pack->putLong("WrDs"_4cc, destination));
  ASSERT_EQ(kcomSuccess, pack->putLong("IDEF"_4cc, 1));
  ASSERT_EQ(1, sets->isServerSet(name) ? sets->replaceSetWithPack(name, pack) : sets->newSetFromPack(name, 1, pack))
      << takeError();
}

// The name of the installation's default asset-handling set.
CXString defaultSetName(CVelmoraSession* session) {
  CInterfacePtr<CPreferences> preferences;
  CInterfacePtr<CAssetHandlingSets> sets;
  CXString name;
  EXPECT_EQ(1, session->getPreferences(&preferences)) << takeError();
  EXPECT_EQ(1, preferences && preferences->getAssetHandlingSets(&sets)) << takeError();
  EXPECT_EQ(1, sets && sets->getDefaultSetName(&name)) << takeError();
  return name;
}

// The served catalog's reference that the test bridge was handed, from its
// bytes in the file byte order as hexadecimal text.
CInterfacePtr<IPack> referenceOf(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(char(std::stoi(hex.substr(i, 2), nullptr, 16)));
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(kcomSuccess, createPackInstance(&pack));
  EXPECT_EQ(kcomSuccess,
            pack->readFromBuffer(reinterpret_cast<const unsigned char*>(bytes.data()), unsigned(bytes.size())));
  EXPECT_EQ(kcomSuccess, pack->swap(0));
  return pack;
}

// Checks that the bridge's log holds the one call `call` for the record
// `id` of the served catalog, reading `caption`; the log is then emptied.
void expectBridgeCall(const ServedInstance& instance, const std::string& log, const char* call, int id,
                      const std::string& caption) {
  std::vector<std::string> fields;
  std::istringstream line(fileText(log));
  for (std::string field; std::getline(line, field, '\t');) fields.push_back(field);
  std::filesystem::remove(log);
  ASSERT_EQ(4u, fields.size()) << "one call of four fields";
  EXPECT_EQ(call, fields[0]);
  EXPECT_EQ(std::to_string(id), fields[1]);
  EXPECT_EQ(caption + "\n", fields[3]);
  const CInterfacePtr<IPack> reference = referenceOf(fields[2]);
  CXString address, login;
  ASSERT_EQ(kcomSuccess, reference->getString("Addr"_4cc, &address));
  ASSERT_EQ(kcomSuccess, reference->getString("Logi"_4cc, &login));
  EXPECT_EQ(instance.address(), address.getUTF8String());
  EXPECT_EQ(ServedInstance::kAdministrator, login.getUTF8String());
}

enum class tRoad { kUpdate, kUpdateUnlinked, kSave };

// Has the item write its metadata back, as `updateAsset` asked for every
// field or for a field that links not for saving, or as the save's
// write-back after the caption changed.
int writeBack(CItem* item, tRoad road) {
  const CXString set(kSetName);
  CStdSet<_GUID> unlinked;
  switch (road) {
    case tRoad::kUpdate: return item->updateAsset(set, nullptr);
    case tRoad::kUpdateUnlinked: return unlinked.add(g_fidRecordName) && item->updateAsset(set, &unlinked);
    case tRoad::kSave: return item->save(set);
  }
  return 0;
}

// From a client process, writes `caption` into the record `id` and has
// the record write its metadata back, with the set writing into the file.
void writeCaptionBack(const ServedInstance& instance, int id, const std::string& caption) {
  asClient(
      [&] {
        withRecord(instance, id, [&](CVelmoraSession* session, CItem*) { setWriteBack(session, 1, 0); });
        withRecord(instance, id, [&](CVelmoraSession*, CItem* item) {
          ASSERT_EQ(1, item->setStringValue(g_fidCaption, CXString(caption.c_str()))) << takeError();
          EXPECT_EQ(1, writeBack(item, tRoad::kUpdate)) << takeError();
        });
      },
      instance.root());
}

// An EPS page whose Photoshop block holds the IPTC caption "Old" and whose
// packet lies under its header line, with the PostScript that passes over
// the packet and draws the page behind it.
std::string epsWithBlockAndPacket(const std::string& drawing) {
  const std::string caption = std::string("\x1C\x02\x78\x00\x03", 5) + "Old";
  const std::string resources = std::string("8BIM\x04\x04\x00\x00\x00\x00\x00", 11) + char(caption.size()) + caption;
  std::string hex;
  for (const char byte : resources) {
    static const char kDigits[] = "0123456789ABCDEF";
    hex += kDigits[u8(byte) >> 4];
    hex += kDigits[u8(byte) & 15];
  }
  const std::string packet =
      "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
      "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Layout</rdf:li>"
      "</rdf:Alt></dc:title></rdf:Description></rdf:RDF></x:xmpmeta>\n" +
      std::string(200, ' ') + "\n<?xpacket end=\"w\"?>";
  return "%!PS-Adobe-3.0 EPSF-3.0\r\n%%BoundingBox: 0 0 40 30\r\n%%EndComments\r\n%BeginPhotoshop: " +
         std::to_string(resources.size()) + "\r\n% " + hex + "\r\n%EndPhotoshop\r\n" +
         "currentfile 0 (%end_xml_packet) /SubFileDecode filter flushfile\r\n%begin_xml_packet: " +
         std::to_string(packet.size()) + "\r\n" + packet + "\r\n%end_xml_packet\r\n" + drawing;
}

}  // namespace

// An EPS file cataloged by the tool from the served folder: the caption a
// client writes back through the set reaches the file through the
// installed EPS, IPTC and XMP filters, in its Photoshop block and its
// packet, as exiftool reads them; the drawing behind keeps its bytes, and
// the served record takes the file's new digest.
TEST(ServedWriteBack, AnEpsFileTakesTheCaptionInItsBlockAndPacket) {
  const ServedInstance instance{prepareCatalog};
  ASSERT_TRUE(instance.serving());
  const std::string folder = instance.root() + "/EpsAssets";
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  const std::string file = folder + "/layout.eps";
  const std::string drawing = "1 0 0 setrgbcolor 0 0 40 30 rectfill\r\n%%EOF\r\n";
  std::ofstream(file, std::ios::binary) << epsWithBlockAndPacket(drawing);
  const tToolRun cataloged = instance.runTool({"-catalog", folder});
  const int id = addedRecordID(cataloged);
  ASSERT_GT(id, 0) << cataloged.out << cataloged.err;
  const std::string caption = "Written into the EPS file";
  writeCaptionBack(instance, id, caption);
  const std::string after = fileText(file);
  EXPECT_EQ(drawing, after.substr(after.size() - std::min(after.size(), drawing.size())));
  const std::string header = "%!PS-Adobe-3.0 EPSF-3.0\r\n%%BoundingBox: 0 0 40 30\r\n%%EndComments\r\n%BeginPhotoshop: ";
  EXPECT_EQ(header, after.substr(0, header.size()));
  const tToolRun read =
      runProgram("/usr/bin/exiftool", {"-s3", "-IPTC:Caption-Abstract", "-XMP:Title", "-XMP:Description", file});
  EXPECT_EQ(caption + "\nLayout\n" + caption + "\n", read.out) << read.err;
  asClient([&] { EXPECT_EQ(md5sumOf(file), storedRecord(instance, id).digest); }, instance.root());
}

// Mode 0 writes nothing, and neither does a write asked for a field that
// links not for saving; another destination than 0 writes only the
// metadata bridges and leaves the record as stored. Destination 0 has the
// JPEG filter write the caption into the file, and the file's new digest
// and the pending change reach the served record, without a new
// modification date when the write was asked for. An asset that no filter
// takes fails that write with 89 and stores nothing, while the save it
// follows stands, with no error left. Every write that runs hands the
// client's bridge the record's ID, its caption and the served catalog's
// reference, and so does the delete of the record once the set is the
// default one.
TEST(ServedWriteBack, TheSetDecidesWhatAClientsWriteBackAndDeleteReach) {
  const tWriteBackInstance served;
  ASSERT_TRUE(served.instance.serving());
  ASSERT_GT(served.id, 0) << served.cataloged.out << served.cataloged.err;
  const struct {
    const char* what;
    int mode, destination;
    tRoad road;
    bool otherAsset;
    unsigned error;
    bool bridged, intoFile, recordSaved;
  } cases[] = {
      {"mode 0", 0, 0, tRoad::kUpdate, false, 0, false, false, false},
      {"only the bridges", 1, 1, tRoad::kUpdate, false, 0, true, false, false},
      {"no field linked for saving", 1, 0, tRoad::kUpdateUnlinked, false, 0, false, false, false},
      {"into the file", 1, 0, tRoad::kUpdate, false, 0, true, true, true},
      {"after a save", 1, 0, tRoad::kSave, false, 0, true, true, true},
      {"a file no filter takes", 1, 0, tRoad::kUpdate, true, 89, true, false, false},
      {"a file no filter takes, after a save", 1, 0, tRoad::kSave, true, 0, true, false, true},
  };
  const std::string log = served.instance.root() + "/bridge.log";
  asClient(
      [&] {
        const osFileSpec bridge(WRITE_BACK_BRIDGE_MODULE);
        ASSERT_EQ(1, comregRegisterModule(&bridge)) << takeError();
        ASSERT_EQ(0, setenv("VELMORA_WRITE_BACK_BRIDGE_LOG", log.c_str(), 1));
        const tStoredRecord cataloged = storedRecord(served.instance, served.id);
        ASSERT_EQ("<none>", cataloged.caption);
        ASSERT_EQ(md5sumOf(served.file), cataloged.digest);
        for (const auto& c : cases) {
          SCOPED_TRACE(c.what);
          const std::string asset = c.otherAsset ? served.unread : served.file;
          const std::string caption = std::string("Written back: ") + c.what;
          withRecord(served.instance, served.id, [&](CVelmoraSession* session, CItem* item) {
            setWriteBack(session, c.mode, c.destination);
            if (!c.otherAsset) return;
            CInterfacePtr<CAssetReference> reference;
            ASSERT_EQ(1, CAssetReference::newObject(session, CXString(asset.c_str()), CXString(), &reference))
                << takeError();
            ASSERT_EQ(1, item->setAssetReferenceValue(g_fidAssetReference, reference)) << takeError();
            ASSERT_EQ(1, item->save()) << takeError();
          });
          const tStoredRecord stored = storedRecord(served.instance, served.id);
          const std::string before = fileText(asset);
          std::filesystem::remove(log);
          withRecord(served.instance, served.id, [&](CVelmoraSession*, CItem* item) {
            ASSERT_EQ(1, item->setStringValue(g_fidCaption, CXString(caption.c_str()))) << takeError();
            const int written = writeBack(item, c.road);
            const unsigned error = takeError();
            EXPECT_EQ(c.error ? 0 : 1, written) << error;
            EXPECT_EQ(c.error, error);
          });
          if (c.bridged) {
            expectBridgeCall(served.instance, log, "write", served.id, caption);
          } else {
            EXPECT_FALSE(std::filesystem::exists(log)) << fileText(log);
          }
          const std::string after = fileText(asset);
          EXPECT_EQ(c.intoFile, before != after);
          EXPECT_EQ(c.intoFile, after.find(caption) != std::string::npos);
          const tStoredRecord updated = storedRecord(served.instance, served.id);
          EXPECT_EQ(c.recordSaved ? caption : stored.caption, updated.caption);
          EXPECT_EQ(c.intoFile ? md5sumOf(asset) : stored.digest, updated.digest);
          if (c.road != tRoad::kSave) {
            EXPECT_EQ(stored.modified, updated.modified);
          }
        }

        // With the installation's default set writing back, a delete of the
        // record without its asset has the bridge remove the record's
        // reference from the asset.
        SCOPED_TRACE("the delete");
        withRecord(served.instance, served.id, [&](CVelmoraSession* session, CItem*) {
          setWriteBack(session, 1, 0, defaultSetName(session));
        });
        withRecord(served.instance, served.id, [&](CVelmoraSession*, CItem* item) {
          EXPECT_EQ(1, item->deleteItem()) << takeError();
          EXPECT_EQ(0u, takeError());
        });
        expectBridgeCall(served.instance, log, "remove", served.id, std::string("Written back: ") + cases[6].what);
      },
      served.instance.root());
  EXPECT_EQ(0, served.instance.countRecords());
}

// A camera raw file cataloged by the tool from the served folder: the
// caption a client writes back goes into the raw's XMP side-car, which the
// camera raw filter makes through the XMP side-car bridge on the first
// write and replaces whole on the next, as exiftool reads it; the raw keeps
// every byte it had.
TEST(ServedWriteBack, ARawFileKeepsItsBytesAndItsSideCarTakesTheCaption) {
  const ServedInstance instance{prepareCatalog};
  ASSERT_TRUE(instance.serving());
  const std::string folder = instance.root() + "/RawAssets";
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  const std::string raw = folder + "/IMG_0001.dng", sideCar = folder + "/IMG_0001.xmp";
  ASSERT_TRUE(writeRawFile(raw, tRawFileLayout()));
  const std::string original = md5sumOf(raw);
  const tToolRun cataloged = instance.runTool({"-catalog", folder});
  const int id = addedRecordID(cataloged);
  ASSERT_GT(id, 0) << cataloged.out << cataloged.err;
  for (const std::string caption : {"Written beside the raw", "Written again, in place of the first"}) {
    SCOPED_TRACE(caption);
    writeCaptionBack(instance, id, caption);
    EXPECT_EQ(original, md5sumOf(raw));
    const tToolRun read = runProgram("/usr/bin/exiftool", {"-s3", "-XMP:Description", sideCar});
    EXPECT_EQ(caption + "\n", read.out) << read.err;
  }
  // No half-written side-car is left beside it.
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) files += entry.is_regular_file();
  EXPECT_EQ(2u, files);
}
