// Check-in of records of a served catalog: the tool's -checkin as a user
// types it, and the check-in request of a parent to the tool as its worker.
// A checked-out record is one whose asset is a file of the versioned test
// store (fixtures/ToolVersionedStore.h) in a copy whose catalog has the
// check-out fields, checked out by a client of the copy.

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CAppEnv.h"
#include "CAsset.h"
#include "CAssetReference.h"
#include "CCatalog.h"
#include "CCatalogerChannel.h"
#include "CFieldDefinition.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CLocalCatalogs.h"
#include "CVelmoraSession.h"
#include "CatalogerProtocol.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IAssetRef.h"
#include "IAssetStore.h"
#include "IAssetStoreMgr.h"
#include "IDataStream.h"
#include "IDatabase.h"
#include "IDatabaseClient.h"
#include "IGetBaseObject.h"
#include "IPack.h"
#include "IPlugInModule.h"
#include "ITable.h"
#include "ServedClient.h"
#include "ServedInstance.h"
#include "cataloging/WorkerClientProcess.h"
#include "comsComponentsFactory.h"
#include "fixtures/ToolVersionedStore.h"

namespace {

namespace fs = std::filesystem;

// The served copy with one sample cataloged into its catalog by the tool.
struct tCheckinInstance {
  explicit tCheckinInstance(const std::function<void(const std::string& root)>& prepare = {}) : instance(prepare) {
    if (!instance.serving()) return;
    cataloged = instance.runTool({"-catalog", instance.writeSamples("samples", 1)});
    // "A <name> ... <record ID>" per added file.
    const size_t added = cataloged.out.find("A\t");
    if (added == std::string::npos) return;
    const size_t end = cataloged.out.find('\n', added);
    const std::string line = cataloged.out.substr(added, end - added);
    record = line.substr(line.rfind('\t') + 1);
  }

  const ServedInstance instance;
  tToolRun cataloged;  // the sample's cataloging, which a failing case shows
  std::string record;
};

}  // namespace

// A record nobody checked out has no working copy to check in: the record
// fails with the error of resolving its check-out location, which the
// served catalog's layout lacks, as its result line and on standard error,
// and the tool's status is 255. The record stays.
TEST(ServedTool, CheckinOfARecordThatIsNotCheckedOutFails) {
  const tCheckinInstance served;
  ASSERT_TRUE(served.instance.serving());
  ASSERT_FALSE(served.record.empty()) << served.cataloged.out << served.cataloged.err;
  const tToolRun checkedIn = served.instance.runTool({"-checkin", "-comment", "first", served.record});
  EXPECT_EQ(255, checkedIn.status);
  const std::string error = "The table has no field {af4b2e6f-5f6a-11d2-8f20-0000c0e166dc}.";
  EXPECT_EQ("E\t" + served.record + "\t" + error + "\n", checkedIn.out);
  EXPECT_EQ("Error: " + error + "\n", checkedIn.err);
  EXPECT_EQ(1, served.instance.countRecords());
}

namespace {

std::string fileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The catalog's layout gains the fields the class library's check-out and
// check-in write, through the engine, before the server opens the file:
// the date a date, the others texts, all of them editable and linked to no
// asset's information, so that re-cataloging a record leaves them as the
// check-in wrote them.
void addCheckoutFields(const std::string& root) {
  asClient(
      [&] {
        CInterfacePtr<CCatalog> catalog;
        CInterfacePtr<IDatabaseClient> client;
        CInterfacePtr<IGetBaseObject> base;
        CInterfacePtr<IUnknown> object;
        CInterfacePtr<IDatabase> database;
        CInterfacePtr<ITable> table;
        CInterfacePtr<IFieldProperties> properties;
        const std::string path = root + "/catalogs/" + ServedInstance::kCatalog + ".vkf";
        ASSERT_EQ(1, CLocalCatalogs::getInstance()->open(CXString(path.c_str()), 1, &catalog)) << takeError();
        ASSERT_EQ(1, catalog->checkConsistency(nullptr, &client)) << takeError();
        ASSERT_EQ(kcomSuccess, client->QueryInterface(IID_IGetBaseObject, reinterpret_cast<void**>(&base)));
        ASSERT_EQ(kcomSuccess, base->getSingleObject(&object));
        ASSERT_EQ(kcomSuccess, object->QueryInterface(IID_IDatabase, reinterpret_cast<void**>(&database)));
        ASSERT_EQ(kcomSuccess, database->getTable(CXString("AssetRecords"), &table)) << takeError();
        ASSERT_EQ(kcomSuccess, table->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&properties)));
        CInterfacePtr<IPack> flags;
        ASSERT_EQ(kcomSuccess, createRecPackInstance(&flags));
        ASSERT_EQ(kcomSuccess, flags->putLong("fFlg"_4cc, int(kFieldFlagEditable)));
        for (const _GUID* field : {&g_fidCheckoutUser, &g_fidCheckoutDate, &g_fidCheckoutLocation, &g_fidHistory}) {
          unsigned id = 0;
          const tFieldType type = field == &g_fidCheckoutDate ? tFieldType{4u, CXString()} : tFieldType{};
          ASSERT_EQ(kcomSuccess, table->makeNewFieldID(&id)) << takeError();
          ASSERT_EQ(kcomSuccess, table->createField(id, CXString("Check-out"), type)) << takeError();
          ASSERT_EQ(kcomSuccess, properties->setGlobalID(id, *field)) << takeError();
          ASSERT_EQ(kcomSuccess, properties->setFieldAdditionalProperties(id, flags)) << takeError();
        }
      },
      root);
}

// The sample image of `folder` whose manifest line is `line` (from 0).
std::string samplePath(const std::string& folder, unsigned line) {
  std::ifstream manifest(folder + "/manifest.tsv");
  std::string text;
  for (unsigned i = 0; i <= line; ++i) std::getline(manifest, text);
  return folder + "/" + text.substr(0, text.find('\t'));
}

// The record of `id` of the served catalog, in a collection of the client.
struct tServedRecord {
  tServedRecord(const ServedInstance& instance, const std::string& id) : server(administratorConnection(instance)) {
    int catalogID = -1;
    if (!server) return;
    EXPECT_EQ(1, server->findCatalogID(CXString(ServedInstance::kCatalog), &catalogID)) << takeError();
    EXPECT_EQ(1, server->openCatalog(catalogID, &catalog)) << takeError();
    if (!catalog) return;
    EXPECT_EQ(1, catalog->getVelmoraSession(&session));
    EXPECT_EQ(1, catalog->newItemCollection(CXString("AssetRecords"), 1, &collection)) << takeError();
    if (collection) {
      EXPECT_EQ(1, collection->getItemByID(std::stoi(id), &item)) << takeError();
    }
  }
  ~tServedRecord() {
    item = nullptr;
    collection = nullptr;
    catalog = nullptr;
    if (session) session->clearAllAppEnvs();
    session = nullptr;
    if (server) server->reset();
  }

  std::string text(const _GUID& field) {
    CXString value;
    EXPECT_EQ(1, item->updateValueFromCatalog(field) && item->getStringValue(field, &value)) << takeError();
    return value.getUTF8String();
  }

  CInterfacePtr<CServer> server;
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CItemCollection> collection;
  CInterfacePtr<CItem> item;
};

// The versioned store's asset of `path`, made from a reference of the
// store's own form.
CInterfacePtr<CAsset> versionedAsset(CVelmoraSession* session, IAssetStoreMgr* manager, const std::string& path) {
  CInterfacePtr<IPlugInModule> module;
  CInterfacePtr<IAssetStore> store;
  CInterfacePtr<IDataStream> bytes;
  CInterfacePtr<IAssetRef> ref;
  CInterfacePtr<IAssetAccess> access;
  CInterfacePtr<CAsset> asset;
  EXPECT_EQ(kcomSuccess, manager->getModule(kToolVersionedStoreID, &module)) << "the store is not loaded";
  if (!module || module->QueryInterface(IID_IAssetStore, reinterpret_cast<void**>(&store)) != kcomSuccess ||
      createMemoryStreamInstance(&bytes) != kcomSuccess || bytes->write(path.data(), path.size()) != kcomSuccess ||
      store->createAssetRefFromStream(bytes, &ref) != kcomSuccess || ref->getAccess(0, nullptr, &access) != kcomSuccess)
    return asset;
  EXPECT_EQ(1, CAsset::newObject(session, session, nullptr, access, 1, &asset)) << takeError();
  return asset;
}

// The served copy with the versioned store among its asset stores and the
// check-out fields in its catalog; its one record's asset is the versioned
// file "Vault/photo.jpg", whose two versions hold the sample, checked out by
// the administrator into the folder "out" of the copy (storeCheckedOut
// tells whether the store and the working copy show it). The working copy
// then holds `edited`, another sample.
struct tCheckedOutInstance {
  tCheckedOutInstance()
      : served([](const std::string& root) {
          std::error_code error;
          fs::copy_file(VELMORA_TOOL_VERSIONED_STORE_MODULE,
                        root + "/lib/AssetStores/" + fs::path(VELMORA_TOOL_VERSIONED_STORE_MODULE).filename().string(),
                        error);
          ASSERT_FALSE(error) << error.message();
          addCheckoutFields(root);
        }),
        root(served.instance.root()),
        asset(root + "/Vault/photo.jpg"),
        versions(asset + kVersionsSuffix),
        workingCopy(root + "/out/photo.jpg") {
    if (served.record.empty()) return;
    const std::string samples = served.instance.writeSamples("edits", 2);
    fs::create_directories(versions);
    fs::create_directories(root + "/out");
    original = fileBytes(samplePath(root + "/samples", 0));
    for (const char* number : {"1", "2"}) {
      writeBytes(versions / number, original);
      writeBytes(versions / (std::string(number) + ".info"), std::string("1000\nmaker\nscan ") + number);
    }
    edited = fileBytes(samplePath(samples, 1));
    asClient(
        [&] {
          tServedRecord record(served.instance, served.record);
          ASSERT_TRUE(record.item);
          CInterfacePtr<CAppEnv> env;
          CXString set;
          ASSERT_EQ(1, record.session->getAppEnv(CXString(), record.catalog, 0, 0, &set, &env)) << takeError();
          const CInterfacePtr<CAsset> versioned = versionedAsset(record.session, env->assetStoreMgr, asset);
          ASSERT_TRUE(versioned);
          CInterfacePtr<CAssetReference> reference;
          ASSERT_EQ(1, CAssetReference::newObject(record.session, versioned, 1, set, &reference)) << takeError();
          ASSERT_EQ(1, record.item->setAssetReferenceValue(g_fidAssetReference, reference)) << takeError();
          ASSERT_EQ(1, record.item->save()) << takeError();
          CInterfacePtr<CAsset> destination, copy;
          ASSERT_EQ(1, CAsset::newObject(record.session, record.session, CXString((root + "/out").c_str()), set, 1,
                                         &destination))
              << takeError();
          ASSERT_EQ(1, record.item->checkout(destination, &copy)) << takeError();
        },
        root);
    const std::time_t checkedOutBy = std::time(nullptr);
    storeCheckedOut = fs::exists(versions / kCheckedOutMark) && fileBytes(workingCopy) == original;
    writeBytes(workingCopy, edited);
    // Catalog dates count whole seconds: a check-in within the check-out's
    // second would have held the record for no time at all.
    while (std::time(nullptr) <= checkedOutBy) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }

  // Expects the record checked in: the edited file the store's version 3,
  // cataloged (its data size the record's), the check-out fields cleared,
  // the history's first line naming version 3 with the administrator,
  // `comment` and the time the record was held (the check-in comes in a
  // later second than the check-out), and the working copy gone.
  void expectCheckedIn(const std::string& comment) const {
    EXPECT_EQ(edited, fileBytes(versions / "3"));
    EXPECT_NE(original.size(), edited.size()) << "the versions differ in size";
    EXPECT_FALSE(fs::exists(versions / kCheckedOutMark));
    EXPECT_FALSE(fs::exists(workingCopy));
    asClient(
        [&] {
          tServedRecord record(served.instance, served.record);
          ASSERT_TRUE(record.item);
          int isCheckedOut = -1;
          EXPECT_EQ(1, record.item->isCheckedOut(&isCheckedOut)) << takeError();
          EXPECT_EQ(0, isCheckedOut);
          for (const _GUID* field : {&g_fidCheckoutUser, &g_fidCheckoutDate, &g_fidCheckoutLocation}) {
            int has = -1;
            EXPECT_EQ(1, record.item->updateValueFromCatalog(*field) && record.item->hasValue(*field, &has))
                << takeError();
            EXPECT_EQ(0, has);
          }
          int size = 0;
          EXPECT_EQ(1, record.item->updateValueFromCatalog(g_fidAssetDataSize) &&
                           record.item->getInt32Value(g_fidAssetDataSize, &size))
              << takeError();
          EXPECT_EQ(int(edited.size()), size);
          const std::string history = record.text(g_fidHistory);
          const std::string first = history.substr(0, history.find('\r'));
          std::vector<std::string> parts;
          for (size_t start = 0, tab = 0; tab != std::string::npos; start = tab + 1) {
            tab = first.find('\t', start);
            parts.push_back(first.substr(start, tab - start));
          }
          ASSERT_EQ(5u, parts.size()) << history;
          EXPECT_EQ("3", parts[0]) << history;
          EXPECT_EQ(ServedInstance::kAdministrator, parts[2]);
          EXPECT_EQ(comment, parts[3]);
          EXPECT_TRUE(std::regex_match(parts[4], std::regex("[0-9]+:[0-5][0-9]:[0-5][0-9]"))) << history;
          EXPECT_NE(std::string::npos, history.find("\r2\t")) << "the versions before stay listed: " << history;
        },
        served.instance.root());
  }

  const tCheckinInstance served;
  const std::string root, asset;
  const fs::path versions;
  const std::string workingCopy;
  std::string original, edited;
  bool storeCheckedOut = false;
};

}  // namespace

// The checked-out record's working copy becomes the store's newest version,
// the record's history names it with the comment and the administrator,
// and the check-out ends: the tool prints the record's "I" line, nothing on
// standard error, and exits with 0.
TEST(ServedTool, ChecksInACheckedOutRecordFromTheCommandLine) {
  const tCheckedOutInstance checkedOut;
  ASSERT_TRUE(checkedOut.served.instance.serving());
  ASSERT_FALSE(checkedOut.served.record.empty()) << checkedOut.served.cataloged.out << checkedOut.served.cataloged.err;
  ASSERT_TRUE(checkedOut.storeCheckedOut);
  const tToolRun checkedIn =
      checkedOut.served.instance.runTool({"-checkin", "-comment", "retouched", checkedOut.served.record});
  EXPECT_EQ(0, checkedIn.status) << checkedIn.err;
  EXPECT_EQ("I\t" + checkedOut.served.record + "\n", checkedIn.out);
  EXPECT_EQ("", checkedIn.err);
  checkedOut.expectCheckedIn("retouched");
  EXPECT_EQ(1, checkedOut.served.instance.countRecords());
}

// The same check-in asked of the tool as the worker of a parent: the
// acknowledgement, then the closing frame with no errors, and the record
// ends checked in as above.
TEST(ServedWorker, ChecksInACheckedOutRecordForItsParent) {
  const tCheckedOutInstance checkedOut;
  ASSERT_TRUE(checkedOut.served.instance.serving());
  ASSERT_FALSE(checkedOut.served.record.empty()) << checkedOut.served.cataloged.out << checkedOut.served.cataloged.err;
  ASSERT_TRUE(checkedOut.storeCheckedOut);
  const std::string address = checkedOut.served.instance.address();
  asClient(
      [&] {
        int catalogID = -1;
        {
          const CInterfacePtr<CServer> server = administratorConnection(checkedOut.served.instance);
          ASSERT_TRUE(server);
          ASSERT_EQ(1, server->findCatalogID(CXString(ServedInstance::kCatalog), &catalogID)) << takeError();
          server->reset();
        }
        CInterfacePtr<IPack> request;
        ASSERT_EQ(kcomSuccess, createRecPackInstance(&request));
        const std::pair<u32, const char*> texts[] = {{kccKeyServer, address.c_str()},
                                                     {kccKeyLogin, ServedInstance::kAdministrator},
                                                     {kccKeyPassword, ServedInstance::kPassword},
                                                     {kccKeyTable, "AssetRecords"},
                                                     {kccKeyCheckInUser, ""},
                                                     {kccKeyComment, "from the parent"},
                                                     {kccKeyAssetHandlingSet, ""},
                                                     {kccKeyUserID, ""}};
        for (const auto& t : texts) ASSERT_EQ(kcomSuccess, request->putString(t.first, CXString(t.second)));
        ASSERT_EQ(kcomSuccess, request->putLong(kccKeyCatalogID, catalogID));
        ASSERT_EQ(kcomSuccess, request->putLong(kccKeyRecordID, std::stoi(checkedOut.served.record)));
        ASSERT_EQ(kcomSuccess, request->putBool(kccKeyShowUI, 0));
        ASSERT_EQ(kcomSuccess, request->putBool(kccKeyKeepCheckedOut, 0));

        tClientWorker worker(checkedOut.root + "/bin/VelmoraTool", {});
        ASSERT_TRUE(worker.send(kCheckIn, request));
        EXPECT_EQ(u32(kCheckingIn), worker.reply().command);
        const tFrame closing = worker.reply();
        EXPECT_EQ(u32(kFinished), closing.command);
        EXPECT_TRUE(closing.payload.empty()) << "no errors were collected";
        ASSERT_TRUE(worker.send(kTerminate));
        EXPECT_EQ(0, worker.exitStatus(20.0));
      },
      checkedOut.served.instance.root());
  checkedOut.expectCheckedIn("from the parent");
}
