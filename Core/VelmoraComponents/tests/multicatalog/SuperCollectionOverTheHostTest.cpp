// The multi-catalog collection of a catalog server's host, reached by a
// client in a process of its own over the real transport on loopback TCP:
// the root hands out the sink for 'GSuC', the client gives it the
// collections of two catalogs that their catalog servers handed out, and
// the sink answers its items, field values, statistics and record-filter
// search through the wire; and the class library's multi-catalog
// collection shows the same over the served proxy as over the in-process
// collection. (The host's options store of these tests keeps no sets:
// saved lists are the in-process tests' business,
// SuperCollectionServerTest.cpp.)

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "CAssetXRefFieldValue.h"
#include "CCatalog.h"
#include "CFieldValueRange.h"
#include "CInterfacePtr.h"
#include "CItemCollection.h"
#include "CMultiItemCollection.h"
#include "COrvanCOM.h"
#include "CServer.h"
#include "CVelmora.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IAssetAccess.h"
#include "IDBSelector.h"
#include "IDatabase.h"
#include "ILocalDatabases.h"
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
#include "intf_ICollectionListener.h"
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
      EXPECT_EQ(kcomSuccess, records->addRecord(record, &id, nullptr)) << takeError();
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
      EXPECT_EQ(kcomSuccess, records->updateRecord(ids.at(container), changes, nullptr)) << takeError();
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

// What the class library's multi-catalog collection shows of a script of
// operations over its members, one line a step: items as "<member>:<record>".
class ScriptReport {
 public:
  ScriptReport(CMultiItemCollection* multi, const std::vector<int>& catalogIDs, std::ostream& out)
      : m_multi(multi), m_catalogIDs(catalogIDs), m_out(out) {}

  std::string item(const tItemIdentifier& identifier) const {
    const auto at = std::find(m_catalogIDs.begin(), m_catalogIDs.end(), identifier.catalogID);
    return std::to_string(at - m_catalogIDs.begin()) + ":" + std::to_string(identifier.recordID);
  }
  CStdVector<tItemIdentifier> items() {
    CStdVector<tItemIdentifier> listed;
    if (!m_multi->getItemIdentifiers(0, 1000, &listed)) m_out << "no items: " << takeError() << "\n";
    return listed;
  }
  void show(const char* step, int done) {
    CStdVector<tItemIdentifier> listed = items();
    m_out << step << ": " << done;
    for (unsigned index = 0; index < listed.size(); ++index) {
      tItemIdentifier identifier{};
      listed.get(index, &identifier);
      m_out << " " << item(identifier);
    }
    m_out << "\n";
  }
  // The name of each item whose values came, by item.
  void values() {
    CStdSet<_GUID> fields;
    fields.add(g_fidRecordName);
    CInterfacePtr<IPack> values, list;
    unsigned count = 0;
    if (!m_multi->getItemFieldValues(nullptr, fields, &values) || comFailed(values->getPack("List"_4cc, &list)) ||
        comFailed(list->countItems(&count))) {
      m_out << "no values: " << takeError() << "\n";
      return;
    }
    m_out << "values:";
    for (unsigned index = 0; index < count; ++index) {
      CInterfacePtr<IPack> entry, fieldValues, value;
      tItemIdentifier identifier{};
      CXString name;
      list->getIndPack(index, &entry);
      entry->getLong("CaID"_4cc, &identifier.catalogID);
      entry->getLong("RcID"_4cc, &identifier.recordID);
      if (succeeded(entry->getPack("List"_4cc, &fieldValues)) && succeeded(fieldValues->getIndPack(0, &value))) {
        value->getString("Val "_4cc, &name);
      }
      m_out << " " << item(identifier) << "=" << utf8Of(name);
    }
    m_out << "\n";
  }
  // The name field's ranges and those of its first range.
  void statistics() {
    CStdSet<_GUID> fields;
    fields.add(g_fidRecordName);
    CStdPtrVector<CFieldValueRange*> ranges, finer;
    CInterfacePtr<CFieldValueRange> first;
    if (!m_multi->getItemFieldsWithStatistics(fields, CXString("en"), &ranges) || !ranges.get(0, &first) ||
        !m_multi->getItemFieldStatistics(first, &finer)) {
      m_out << "no statistics: " << takeError() << "\n";
      return;
    }
    for (const auto* list : {&ranges, &finer}) {
      m_out << "ranges:";
      for (unsigned index = 0; index < list->size(); ++index) {
        CInterfacePtr<CFieldValueRange> range;
        CXString text;
        unsigned count = 0;
        list->get(index, &range);
        range->getDisplayString(&text);
        range->getItemCount(&count);
        m_out << " " << utf8Of(text) << "=" << count;
      }
      m_out << "\n";
    }
  }

 private:
  CMultiItemCollection* m_multi;
  std::vector<int> m_catalogIDs;
  std::ostream& m_out;
};

// The collection's events as texts, items as "<member>:<record>", and a
// wait for them: over a connection they come as pushes, each in its time.
class EventWaiter final : public ICollectionListener {
 public:
  explicit EventWaiter(const std::vector<int>& catalogIDs) : m_catalogIDs(catalogIDs) {}
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_ICollectionListener) return kcomNoInterface;
    *out = static_cast<ICollectionListener*>(this);
    return kcomSuccess;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode collectionItemAdded(long long, int32 catalog, int32 recordID, int32 position) override {
    return note("added " + item(catalog, recordID) + " at " + std::to_string(position));
  }
  tResultCode collectionItemUpdated(long long, int32 catalog, int32 recordID, int32 oldPosition, int32 newPosition,
                                    int32 moved, const CStdSet<_GUID>&) override {
    return note("updated " + item(catalog, recordID) + " " + std::to_string(oldPosition) + ">" +
                std::to_string(newPosition) + (moved ? " moved" : ""));
  }
  tResultCode collectionItemDeleted(long long, int32 catalog, int32 recordID, int32 position) override {
    return note("deleted " + item(catalog, recordID) + " at " + std::to_string(position));
  }
  tResultCode collectionContentChanged(long long, int32, int32 count) override {
    return note("content " + std::to_string(count));
  }
  tResultCode collectionSortingChanged(long long, int32, int32 kind, int32 direction,
                                       const CStdVector<tSortFieldDescriptor>&) override {
    return note("sorting " + std::to_string(kind) + " " + std::to_string(direction));
  }
  tResultCode collectionCatalogAdded(long long, int32) override { return kcomSuccess; }
  tResultCode collectionCatalogRemoved(long long, int32) override { return kcomSuccess; }

  // The events once there are `count` of them, or those that came within
  // ten seconds.
  std::vector<std::string> events(size_t count) {
    std::unique_lock<std::mutex> lock(m_lock);
    m_arrived.wait_for(lock, std::chrono::seconds(10), [&] { return m_events.size() >= count; });
    return m_events;
  }

 private:
  std::string item(int catalogID, int recordID) const {
    const auto at = std::find(m_catalogIDs.begin(), m_catalogIDs.end(), catalogID);
    return std::to_string(at - m_catalogIDs.begin()) + ":" + std::to_string(recordID);
  }
  tResultCode note(const std::string& event) {
    const std::lock_guard<std::mutex> guard(m_lock);
    m_events.push_back(event);
    m_arrived.notify_all();
    return kcomSuccess;
  }

  const std::vector<int> m_catalogIDs;
  std::mutex m_lock;
  std::condition_variable m_arrived;
  std::vector<std::string> m_events;
};

// The script: the members joined, items taken out, put back one by one and
// as a batch, moved; their names and statistics; the list copied into a
// second collection; the collection's events, waited for until there are
// `events` of them (none: as many as came).
std::vector<std::string> runScript(CMultiItemCollection* multi, CMultiItemCollection* copy,
                                   const std::vector<CInterfacePtr<CItemCollection>>& members,
                                   const std::vector<int>& catalogIDs, size_t expectedEvents) {
  std::ostringstream out;
  EventWaiter heard(catalogIDs);
  multi->registerUpdateInterface(IID_ICollectionListener, &heard);
  ScriptReport report(multi, catalogIDs, out);
  int joined = 1;
  for (const auto& member : members) joined = multi->addItemCollection(member) && joined;
  report.show("joined", joined);
  CStdVector<tItemIdentifier> all = report.items(), some;
  tItemIdentifier first{}, third{};
  all.get(0, &first);
  all.get(2, &third);
  some.add(first);
  some.add(third);
  report.show("removed", multi->removeItems(some));
  unsigned position = 99;
  report.show("added one", multi->addItem(first.catalogID, first.recordID, &position));
  out << "at " << position << "\n";
  int removedAt = 99;
  report.show("removed one", multi->removeItem(first.catalogID, first.recordID, &removedAt));
  out << "was at " << removedAt << "\n";
  report.show("added", multi->addItems(some, nullptr));
  report.show("moved", multi->moveItem(0, 2));
  report.values();
  report.statistics();
  unsigned counts[2] = {9, 9};
  out << "daily: " << multi->getDailyStatistics(g_fidRecordCreationDate, 0, counts, 2) << " " << counts[0] << " "
      << counts[1] << "\n";
  CInterfacePtr<ISuperCollectionClient> from, to;
  const int cloned = multi->checkConsistency(nullptr, &from) && copy->checkConsistency(nullptr, &to) &&
                     succeeded(to->cloneItemIDs(from));
  ScriptReport(copy, catalogIDs, out).show("copied", cloned);
  const std::vector<std::string> events = heard.events(expectedEvents);
  multi->unregisterUpdateInterface(IID_ICollectionListener, &heard);
  std::vector<std::string> lines;
  std::istringstream text(out.str());
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  lines.push_back("events: " + std::to_string(events.size()));
  for (const std::string& event : events) lines.push_back("event " + event);
  return lines;
}

// The same script on the class library's multi-catalog collection, once
// in process over copies of two catalog files and once over the proxies
// of the host serving the files: the same items, values, statistics and
// events.
TEST_F(SuperCollectionOverTheHostTest, TheClassLibrarysCollectionShowsTheSameOverTheProxyAsInProcess) {
  makeRecordsCatalog("catalogs/A.vkf", "Alpha", {"Alpha", "Bravo", "Charlie"});
  makeRecordsCatalog("catalogs/B.vkf", "Beta", {"Delta", "Echo"});
  std::filesystem::create_directories(pathOf("local"));
  for (const char* name : {"A.vkf", "B.vkf"}) {
    std::filesystem::copy_file(pathOf(std::string("catalogs/") + name), pathOf(std::string("local/") + name));
  }
  makeCatalogFile("etc/Users.vkf", "Users");
  writeFile("conf/databases.xml", databasesXML({{"shared=\"true\"", "catalogs/A.vkf"},
                                                {"shared=\"true\"", "catalogs/B.vkf"},
                                                {"usersdb=\"true\"", "etc/Users.vkf"}}));
  const std::vector<std::string> report = serveClient([&](std::ostream& out) {
    if (!startClassLibrary(out)) return;
    if (!waitForCatalogs("0 Alpha, 1 Beta, 2 Users")) out << "the host never listed its catalogs\n";
    std::vector<std::string> local, served;
    {
      CInterfacePtr<ILocalDatabases> manager;
      CInterfacePtr<ISuperCollectionClient> first, second;
      CInterfacePtr<CMultiItemCollection> multi, copy;
      std::vector<CInterfacePtr<CItemCollection>> members;
      std::vector<int> ids;
      std::vector<CInterfacePtr<IDatabaseClient>> clients;
      if (comFailed(comGetFramework()->CoCreateInstance(CLSID_CDBManagerLocal, IID_ILocalDatabases,
                                                        reinterpret_cast<void**>(&manager)))) {
        out << "no local manager\n";
        return;
      }
      for (const char* name : {"A.vkf", "B.vkf"}) {
        CInterfacePtr<IDatabaseClient> client;
        CInterfacePtr<CCatalog> catalog;
        CInterfacePtr<CItemCollection> member;
        int id = 0;
        if (comFailed(manager->openCatalog(CXString(pathOf(std::string("local/") + name).c_str()), 1, &client)) ||
            !CCatalog::newObject(client, &catalog) ||
            !catalog->newItemCollection(CXString("AssetRecords"), 1, &member) || comFailed(client->getID(&id))) {
          out << "no local catalog: " << takeError() << "\n";
          return;
        }
        clients.push_back(client);
        members.push_back(member);
        ids.push_back(id);
      }
      if (comFailed(manager->createSuperCollection(CXString("AssetRecords"), &first)) ||
          comFailed(manager->createSuperCollection(CXString("AssetRecords"), &second)) ||
          !CMultiItemCollection::newObject(CXString("AssetRecords"), first, &multi) ||
          !CMultiItemCollection::newObject(CXString("AssetRecords"), second, &copy)) {
        out << "no local collection: " << takeError() << "\n";
        return;
      }
      local = runScript(multi, copy, members, ids, 0);
      multi->close();
      copy->close();
      members.clear();
      for (auto& client : clients) client->close();
    }
    {
      CInterfacePtr<CServer> server;
      CInterfacePtr<CMultiItemCollection> multi, copy;
      std::vector<CInterfacePtr<CItemCollection>> members;
      std::vector<int> ids;
      if (!CServer::openConnection(CXString(address().c_str()), CXString(kAdministrator), CXString(kPassword), nullptr,
                                   &server)) {
        out << "no login: " << takeError() << "\n";
        return;
      }
      for (int catalogID : {0, 1}) {
        CInterfacePtr<CCatalog> catalog;
        CInterfacePtr<CItemCollection> member;
        if (!server->openCatalog(catalogID, &catalog) ||
            !catalog->newItemCollection(CXString("AssetRecords"), 1, &member)) {
          out << "no served catalog: " << takeError() << "\n";
          return;
        }
        members.push_back(member);
        ids.push_back(catalogID);
      }
      if (!server->newMultiItemCollection(CXString("AssetRecords"), &multi) ||
          !server->newMultiItemCollection(CXString("AssetRecords"), &copy)) {
        out << "no served collection: " << takeError() << "\n";
        return;
      }
      const size_t localEvents = size_t(std::count_if(
          local.begin(), local.end(), [](const std::string& line) { return line.rfind("event ", 0) == 0; }));
      served = runScript(multi, copy, members, ids, localEvents);
      multi->close();
      copy->close();
    }
    out << "same: " << (local == served) << "\n";
    for (const std::string& line : served) out << line << "\n";
    if (local != served) {
      for (const std::string& line : local) out << "in process: " << line << "\n";
    }
    CVelmora::exitModule();
  });
  ASSERT_FALSE(report.empty());
  EXPECT_EQ("same: 1", report.front()) << testing::PrintToString(report);
}

}  // namespace
