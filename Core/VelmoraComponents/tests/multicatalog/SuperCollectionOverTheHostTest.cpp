// The multi-catalog collection of a catalog server's host, reached by a
// client in a process of its own over the real transport on loopback TCP:
// the root hands out the sink for 'GSuC', the client gives it the
// collections of two catalogs that their catalog servers handed out, and
// the sink answers its items, field values, statistics and record-filter
// search through the wire. (The host's options store of these tests keeps
// no sets: saved lists are the in-process tests' business,
// SuperCollectionServerTest.cpp.)

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "CAssetXRefFieldValue.h"
#include "CInterfacePtr.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IAssetAccess.h"
#include "IDBSelector.h"
#include "IDatabase.h"
#include "IObjectPack.h"
#include "IPack.h"
#include "IQuery.h"
#include "IRecord.h"
#include "ITable.h"
#include "ITarget.h"
#include "TestErrors.h"
#include "TestProgress.h"
#include "TestStrings.h"
#include "comsComponentsFactory.h"
#include "multicatalog/SuperCollectionPacks.h"
#include "serverroot/DBManagerServer.h"
#include "serverroot/ServerHostTestSupport.h"
#include "tables/ProgressHelpers.h"

namespace {

typedef CInterfacePtr<IPack> tPack;

// A progress whose user asks to stop at once, and which tells when it
// has heard of a run.
class HeardProgress : public TestProgress {
 public:
  tResultCode init(const CXString& text, int canCancel, int option) override {
    const tResultCode result = TestProgress::init(text, canCancel, option);
    const std::lock_guard<std::mutex> guard(m_lock);
    m_heard = true;
    m_changed.notify_all();
    return result;
  }
  tResultCode getCanceled(int* canceled) override {
    *canceled = 1;
    return kcomSuccess;
  }
  // Whether a run began within `bound`.
  bool heard(std::chrono::seconds bound) {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, bound, [&] { return m_heard; });
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_heard = false;
};

class SuperCollectionOverTheHostTest : public ServerHostTest {
 protected:
  // A catalog file of records with the given names, of which `contains`
  // pairs (by index) hold one another as assets.
  std::vector<int> makeRecordsCatalog(const std::string& relative, const std::string& name,
                                      const std::vector<const char*>& names,
                                      const std::vector<std::pair<size_t, size_t>>& contains = {}) {
    std::vector<int> ids;
    makeCatalogFile(relative, name);
    CInterfacePtr<IDatabase> db;
    EXPECT_EQ(kcomSuccess, selector->open(CXString(pathOf(relative).c_str()), 1, &db)) << takeError();
    if (!db) return ids;
    CInterfacePtr<ITable> records = MigrationTest::tableOf(db, "AssetRecords");
    const unsigned nameField = fieldID(records, g_fidRecordName), held = fieldID(records, g_fidContainedAssets);
    for (const char* text : names) {
      CInterfacePtr<IRecord> record;
      int id = 0;
      EXPECT_EQ(kcomSuccess, createRecordInstance(&record));
      record->putString(nameField, CXString(text));
      EXPECT_EQ(kcomSuccess, records->addRecord(record, &id, 1, nullptr)) << takeError();
      ids.push_back(id);
    }
    for (const auto& [container, asset] : contains) {
      CInterfacePtr<CAssetXRefFieldValue> value;
      CStdArray<unsigned char> bytes;
      int has = 0;
      CInterfacePtr<IRecord> changes;
      EXPECT_EQ(1, CAssetXRefFieldValue::newObject(&value));
      EXPECT_EQ(1, value->addReference(ID_AssetRelationContains, ids.at(asset), CXString("asset.jpg")));
      EXPECT_EQ(1, value->getCoreValue(&has, &bytes));
      EXPECT_EQ(kcomSuccess, createRecordInstance(&changes));
      changes->putBinary(held, bytes.elements, int(bytes.count));
      EXPECT_EQ(kcomSuccess, records->updateRecord(ids.at(container), changes, 1, nullptr)) << takeError();
    }
    records = nullptr;
    EXPECT_EQ(kcomSuccess, db->close());
    return ids;
  }

  // In a client: the collection server of every record of catalog
  // `catalogID`, and its ID on the server.
  CInterfacePtr<ITarget> collectionOf(ITarget* root, int catalogID, int* targetID, std::ostream& out) {
    tPack request, opened, open, queryPack;
    CInterfacePtr<ITarget> catalog, collection;
    CInterfacePtr<IQuery> query;
    CInterfacePtr<IObjectPack> form;
    createRecPackInstance(&request);
    request->putLong(kgdbCatalogIDKey, catalogID);
    createQueryInstance(&query);
    query->setTable(CXString("AssetRecords"));
    query->setSpecial(kQueryFindAll);
    query->QueryInterface(IID_IObjectPack, reinterpret_cast<void**>(&form));
    form->getPack(&queryPack);
    createRecPackInstance(&open);
    open->putBool("CFAL"_4cc, 0);
    open->putPack("MURY"_4cc, queryPack);
    if (comFailed(root->sendAndWait("IDDB"_4cc, request, nullptr, &opened, &catalog, kReplyMs)) || !catalog ||
        comFailed(catalog->sendAndWait("NCOL"_4cc, open, nullptr, nullptr, &collection, kReplyMs)) || !collection ||
        comFailed(collection->getPeerTargetID(targetID))) {
      out << "no collection of " << catalogID << ": " << takeError() << "\n";
      return CInterfacePtr<ITarget>();
    }
    m_catalogs.push_back(catalog);
    return collection;
  }

  // The sink's items as "catalog:record" texts, through 'SCgr'.
  static std::string itemsOf(ITarget* sink) {
    tPack request, reply;
    CStdVector<tItemIdentifier> items;
    createRecPackInstance(&request);
    request->putLong(kscIndexKey, 0);
    request->putLong(kscCountKey, 1000);
    if (comFailed(sink->sendAndWait(kscGetIdentifiers, request, nullptr, &reply, nullptr, kReplyMs)) ||
        !scIdentifierBytesOf(reply, &items)) {
      return "no items";
    }
    if (items.size() == 0) return "empty";
    std::string text;
    for (unsigned index = 0; index < items.size(); ++index) {
      tItemIdentifier item{};
      items.get(index, &item);
      text += (index ? " " : "") + std::to_string(item.catalogID) + ":" + std::to_string(item.recordID);
    }
    return text;
  }

  static int longOf(IPack* pack, u32 key) {
    int value = -999;
    if (pack) pack->getLong(key, &value);
    return value;
  }

 private:
  std::vector<CInterfacePtr<ITarget>> m_catalogs;
};

std::string item(int catalogID, int recordID) { return std::to_string(catalogID) + ":" + std::to_string(recordID); }

TEST_F(SuperCollectionOverTheHostTest, ASinkServesItsClientThroughTheTransport) {
  const std::vector<int> alpha = makeRecordsCatalog("catalogs/A.vkf", "Alpha", {"Alpha", "Bravo", "Charlie"}, {{0, 1}});
  const std::vector<int> beta = makeRecordsCatalog("catalogs/B.vkf", "Beta", {"Delta", "Echo"});
  // Collections are handed out to users with a context, which the users
  // catalog's authenticator gives them at login.
  makeCatalogFile("etc/Users.vkf", "Users");
  writeFile("conf/databases.xml", databasesXML({{"shared=\"true\"", "catalogs/A.vkf"},
                                                {"shared=\"true\"", "catalogs/B.vkf"},
                                                {"usersdb=\"true\"", "etc/Users.vkf"}}));
  const std::vector<std::string> report = serveClient([&](std::ostream& out) {
    if (!waitForCatalogs("0 Alpha, 1 Beta, 2 Users")) {
      out << "no catalogs\n";
      return;
    }
    CInterfacePtr<ITarget> root = connect(clientManager, kAdministrator, kPassword);
    CInterfacePtr<ITarget> sink;
    tPack table, reply;
    createRecPackInstance(&table);
    table->putString("CTbN"_4cc, CXString("AssetRecords"));
    if (!root || comFailed(root->sendAndWait("GSuC"_4cc, table, nullptr, nullptr, &sink, kReplyMs)) || !sink) {
      out << "no sink: " << takeError() << "\n";
      return;
    }
    for (int catalogID : {0, 1}) {
      int targetID = 0;
      CInterfacePtr<ITarget> collection = collectionOf(root, catalogID, &targetID, out);
      tPack request;
      reply = nullptr;
      createRecPackInstance(&request);
      request->putLong(kscCatalogIDKey, catalogID);
      request->putLong(kscTargetIDKey, targetID);
      out << "added catalog " << catalogID << ": "
          << sink->sendAndWait(kscAddCatalog, request, nullptr, &reply, nullptr, kReplyMs) << " "
          << longOf(reply, kscNewCountKey) << "\n";
    }
    const std::string all = itemsOf(sink);

    // Taken out and added again, with a progress that the server reaches
    // and whose user cancels.
    CStdVector<tItemIdentifier> items;
    for (const int id : alpha) items.add({0, id});
    for (const int id : beta) items.add({1, id});
    tPack pairs;
    createRecPackInstance(&pairs);
    scPutIdentifierPairs(pairs, kscIdentifierPairsKey, items);
    out << "removed: " << sink->sendAndWait(kscRemoveItems, pairs, nullptr, nullptr, nullptr, kReplyMs) << " "
        << itemsOf(sink) << "\n";
    HeardProgress progress;
    CInterfacePtr<IMessageSink> progressSink;
    getMessageSinkFromProgressClient(&progress, &progressSink);
    reply = nullptr;
    const tResultCode added = sink->sendAndWait(kscAddItems, pairs, progressSink, &reply, nullptr, kReplyMs);
    out << "added items: " << added << " at most all " << (longOf(reply, kscCountKey) <= 5) << " progress heard "
        << progress.heard(std::chrono::seconds(10)) << "\n";
    sink->sendAndWait(kscAddItems, pairs, nullptr, nullptr, nullptr, kReplyMs);
    out << "all again: " << (itemsOf(sink) == all) << "\n";

    // The names of every item.
    tPack fields;
    createRecPackInstance(&fields);
    CStdSet<_GUID> names;
    names.add(g_fidRecordName);
    scPutGUIDs(fields, kscFieldsKey, names);
    reply = nullptr;
    tPack listed;
    unsigned valued = 0;
    out << "values: " << sink->sendAndWait(kscFieldValues, fields, nullptr, &reply, nullptr, kReplyMs) << " "
        << (reply && succeeded(reply->getPack("List"_4cc, &listed)) && succeeded(listed->countItems(&valued))
                ? std::to_string(valued)
                : "none")
        << "\n";
    fields->putString(kscLocaleKey, CXString("en"));
    reply = nullptr;
    unsigned ranges = 0;
    out << "statistics: " << sink->sendAndWait(kscFieldsWithStatistics, fields, nullptr, &reply, nullptr, kReplyMs)
        << " " << (reply && succeeded(reply->countItems(&ranges)) && ranges > 0) << "\n";

    // The assets that Alpha holds, by the default record filter set, as a
    // long task.
    tPack filter;
    createRecPackInstance(&filter);
    CStdVector<tItemIdentifier> selected;
    selected.add({0, alpha[0]});
    scPutIdentifierPairs(filter, kscRecordKey, selected);
    filter->putString(kscSourceTableKey, CXString("AssetRecords"));
    filter->putString(kscFilterSetKey, CXString(""));
    out << "filtered: " << sink->sendAndWait_longTask(kscFilter, filter, nullptr, nullptr, nullptr, kReplyMs) << " "
        << itemsOf(sink) << "\n";
    sink->sendAndWait(kscClose, nullptr, nullptr, nullptr, nullptr, kReplyMs);
  });
  EXPECT_EQ((std::vector<std::string>{"added catalog 0: 0 3", "added catalog 1: 0 5", "removed: 0 empty",
                                      "added items: 0 at most all 1 progress heard 1", "all again: 1", "values: 0 5",
                                      "statistics: 0 1", "filtered: 0 " + item(0, alpha[1])}),
            report);
}

}  // namespace
