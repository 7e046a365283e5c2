// The table, string-list and record-browser proxies over the sinks that the
// real catalog server of a host hands out for 'GTBL', 'GTST' and 'NRBW', in
// a client process over loopback TCP: what a client writes through them
// the server's engine catalog keeps, and what it reads comes from there;
// and what the rights of the client's user let it change of each table.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "CAuthenticationManager.h"
#include "CInterfacePtr.h"
#include "CStdSet.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "ICollectionClient.h"
#include "ICollectionRecordBatch.h"
#include "IDatabaseClient.h"
#include "IGetBaseObject.h"
#include "IIDList.h"
#include "IObjectPack.h"
#include "IQuery.h"
#include "IRecord.h"
#include "IRecordBrowser.h"
#include "IServerDatabases.h"
#include "IStringListTable.h"
#include "intf_IStringListTableListener.h"
#include "ITable.h"
#include "ITableClient.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "common/ComponentCalls.h"
#include "comsComponentsFactory.h"
#include "remotecatalogs/RecordForm.h"
#include "serverroot/DBManagerServer.h"
#include "serverroot/MigrationTestSupport.h"
#include "serverroot/ServerHostTestSupport.h"
#include "tables/CategoryRecordRule.h"
#include "tables/RecordBrowserClient.h"

namespace {

constexpr int kRecords = 3;

class CatalogTablesOverTheHostTest : public ServerHostTest {
 protected:
  // Adds a record through the table proxy, reads it back and deletes it,
  // reporting the count of all records at each step.
  static void useTable(IDatabaseClient* catalog, std::ostream& out) {
    CInterfacePtr<ITableClient> table;
    if (comFailed(catalog->getTable(CXString("AssetRecords"), &table)) || !table) {
      out << "no table: " << takeError() << "\n";
      return;
    }
    const auto count = [&] {
      unsigned records = 0;
      return comFailed(table->countRecords(-2, &records)) ? std::string("?") : std::to_string(records);
    };
    out << "records: " << count() << "\n";
    CInterfacePtr<IRecord> record, added, read;
    int id = 0, readID = 0;
    if (comFailed(createRecordInstance(&record)) || comFailed(table->addRecord(record, &added)) || !added ||
        comFailed(added->getID(&id))) {
      out << "no add: " << takeError() << "\n";
      return;
    }
    out << "added: " << count() << "\n";
    const tResultCode got = table->getRecord(id, CStdSet<unsigned>(), &read);
    out << "read back: " << (succeeded(got) && read && succeeded(read->getID(&readID)) && readID == id) << "\n";
    out << "deleted: " << succeeded(table->deleteRecord(id)) << " " << count() << "\n";
  }

  // Appends a label through the string-list proxy and, once the server has
  // told the proxy of the change (which alone clears its cache of
  // entries), reads it again.
  static void useLabels(IDatabaseClient* catalog, std::ostream& out) {
    CInterfacePtr<IStringListTable> labels;
    if (comFailed(catalog->getStringListTable(CXString("Label"), &labels)) || !labels) {
      out << "no labels: " << takeError() << "\n";
      return;
    }
    EventRecorder events;
    listen(labels, IID_IStringListTableListener, events);
    int before = -1, after = -1, id = 0, inLanguage = 0;
    const CXString violet("Violet");
    CXString text;
    labels->countEntries(&before);
    const tResultCode appended = labels->appendEntry(0, &violet, &id);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (events.take().empty() && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    labels->countEntries(&after);
    labels->getEntryByID(id, 0, &text, &inLanguage);
    out << "label: " << succeeded(appended) << " " << (after - before) << " " << utf8Of(text) << "\n";
    stopListening(labels, IID_IStringListTableListener, events);
  }

  // Walks the records of a record browser over every record that 'NRBW'
  // of the catalog server's target opens.
  void browse(std::ostream& out) {
    CInterfacePtr<ITarget> root = connect(clientManager, kAdministrator, kPassword);
    CInterfacePtr<IPack> opened, request, browserRequest, queryPack;
    CInterfacePtr<ITarget> catalog, browserTarget;
    CInterfacePtr<IQuery> query;
    CInterfacePtr<IObjectPack> form;
    createRecPackInstance(&request);
    request->putLong(kgdbCatalogIDKey, 0);
    createRecPackInstance(&browserRequest);
    if (!root || comFailed(root->sendAndWait("IDDB"_4cc, request, nullptr, &opened, &catalog, kReplyMs)) ||
        !catalog || comFailed(createQueryInstance(&query)) ||
        comFailed(query->setTable(CXString("AssetRecords"))) || comFailed(query->setSpecial(kQueryFindAll)) ||
        !interfaceOf(query, IID_IObjectPack, &form) || comFailed(form->getPack(&queryPack)) ||
        comFailed(browserRequest->putPack("MURY"_4cc, queryPack)) ||
        comFailed(browserRequest->putLongArray("FLID"_4cc, nullptr, 0)) ||
        comFailed(catalog->sendAndWait("NRBW"_4cc, browserRequest, nullptr, nullptr, &browserTarget, kReplyMs)) ||
        !browserTarget) {
      out << "no browser: " << takeError() << "\n";
      return;
    }
    CRecordBrowserClient* const made = new CRecordBrowserClient;
    CInterfacePtr<IRecordBrowser> browser;
    const int bound = made->init(browserTarget) &&
                      succeeded(made->ExternalQueryInterface(IID_IRecordBrowser, reinterpret_cast<void**>(&browser)));
    made->ExternalRelease();
    if (!bound) {
      out << "no browser: " << takeError() << "\n";
      return;
    }
    int walked = 0;
    CInterfacePtr<IRecord> record;
    for (tResultCode result = browser->getFirstRecord(&record); succeeded(result);
         result = browser->getNextRecord(&record)) {
      ++walked;
    }
    uerResetError();  // the walk ends with the engine's error
    out << "browsed: " << walked << "\n";
  }
};

TEST_F(CatalogTablesOverTheHostTest, TheProxiesReadAndWriteTheHostsCatalogThroughTheSinksItsCatalogServerHandsOut) {
  makeCatalogFile("catalogs/A.vkf", "Alpha", kRecords);
  // Tables are handed out to users with a context, which the users
  // catalog's authenticator gives them at login.
  makeCatalogFile("etc/Users.vkf", "Users");
  writeFile("conf/databases.xml",
            databasesXML({{"shared=\"true\"", "catalogs/A.vkf"}, {"usersdb=\"true\"", "etc/Users.vkf"}}));
  const std::vector<std::string> report = serveClient([&](std::ostream& out) {
    if (!waitForCatalogs("0 Alpha, 1 Users") || !useModulesRootProxy(out)) {
      out << "no catalogs\n";
      return;
    }
    CInterfacePtr<IServerDatabases> root = connectRootProxy(kAdministrator, kPassword);
    CInterfacePtr<IDatabaseClient> catalog;
    if (!root || comFailed(root->openCatalog(0, &catalog))) {
      out << "no catalog: " << takeError() << "\n";
      return;
    }
    useTable(catalog, out);
    useLabels(catalog, out);
    browse(out);
    catalog->close();
    root->close();
  });
  EXPECT_EQ((std::vector<std::string>{"records: 3", "added: 4", "read back: 1", "deleted: 1 3", "label: 1 1 Violet",
                                      "browsed: 3"}),
            report);
}

// The records of a collection in frames over the wire, as the one-record
// requests read them; once the connection has gone a frame fails at once,
// with an error, rather than waiting for an answer that cannot come.
TEST_F(CatalogTablesOverTheHostTest, FramesCrossTheWireAsSingleRecordsDoAndFailOnceTheConnectionWent) {
  constexpr int kMany = 300;
  makeCatalogFile("catalogs/A.vkf", "Alpha", kMany);
  makeCatalogFile("etc/Users.vkf", "Users");
  writeFile("conf/databases.xml",
            databasesXML({{"shared=\"true\"", "catalogs/A.vkf"}, {"usersdb=\"true\"", "etc/Users.vkf"}}));
  const std::vector<std::string> report = serveClient([&](std::ostream& out) {
    CInterfacePtr<IServerDatabases> root;
    CInterfacePtr<IDatabaseClient> catalog;
    CInterfacePtr<IQuery> query;
    CInterfacePtr<ICollectionClient> collection;
    CInterfacePtr<ICollectionRecordBatch> batch;
    CStdVector<int> ids;
    if (!waitForCatalogs("0 Alpha, 1 Users") || !useModulesRootProxy(out) ||
        !(root = connectRootProxy(kAdministrator, kPassword)) || comFailed(root->openCatalog(0, &catalog)) ||
        comFailed(createQueryInstance(&query)) || comFailed(query->setTable(CXString("AssetRecords"))) ||
        comFailed(query->setSpecial(kQueryFindAll)) || comFailed(catalog->createCollection(query, &collection)) ||
        comFailed(collection->getRecordIDs(0, kMany, &ids)) ||
        !interfaceOf(static_cast<ICollectionClient*>(collection), IID_ICollectionRecordBatch, &batch)) {
      out << "no collection: " << takeError() << "\n";
      return;
    }
    CStdArray<int> all;
    ids.toArray(&all);
    std::vector<tBatchRecord> frame(all.count);
    const CStdSet<unsigned> fields;
    int equal = 0;
    for (unsigned done = 0; done < all.count;) {
      unsigned answered = 0;
      if (comFailed(batch->getRecordsByID(all.elements + done, all.count - done, fields, frame.data(), &answered))) {
        out << "no frame: " << takeError() << "\n";
        return;
      }
      for (unsigned index = 0; index < answered; ++index) {
        CInterfacePtr<IRecord> single;
        if (frame[index].record && succeeded(collection->getRecordByID(all.elements[done + index], fields, &single)) &&
            recordForm(frame[index].record) == recordForm(single)) {
          ++equal;
        }
      }
      done += answered;
    }
    out << "equal: " << equal << " of " << all.count << "\n";
    CInterfacePtr<IGetBaseObject> base;
    CInterfacePtr<IUnknown> object;
    CInterfacePtr<ITarget> target;
    if (!interfaceOf(static_cast<ICollectionClient*>(collection), IID_IGetBaseObject, &base) ||
        comFailed(base->getSingleObject(&object)) || !interfaceOf(object, IID_ITarget, &target)) {
      out << "no target\n";
      return;
    }
    target->sendForceQuit();
    int connected = 1;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (succeeded(target->isConnected(&connected)) && connected && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    unsigned answered = 0;
    const tResultCode after = batch->getRecordsByID(all.elements, all.count, fields, frame.data(), &answered);
    const unsigned error = takeError();
    out << "after the connection went: " << succeeded(after) << " " << answered << " "
        << (error != 0 ? "with an error" : "without an error") << "\n";
  });
  EXPECT_EQ((std::vector<std::string>{"equal: " + std::to_string(kMany) + " of " + std::to_string(kMany),
                                      "after the connection went: 0 0 with an error"}),
            report);
}

// ---- The rights a client's changes need

// Each table a client may open, with the text field "Note" that the
// changes write, one record to change and, for the categories, the field
// of the tree's name.
struct tRightsTable {
  const char* name;
  unsigned note = 0;
  int record = 0;
  unsigned treeName = 0;
};

// What a change through the table proxy gave: "1", or "0 <error>".
std::string outcomeOf(tResultCode result) { return succeeded(result) ? "1" : "0 " + std::to_string(takeError()); }

class TableRightsOverTheHostTest : public CatalogTablesOverTheHostTest {
 protected:
  static constexpr char kUserPassword[] = "pw";
  static constexpr const char* kRights[] = {"$ViewItem", "$CreateItem", "$ModifyItem", "$DeleteItem"};

  // Alpha with a record in each table: an asset record, a record of its
  // sub-table "AssetRecords/Notes" and the category "Trips", made through
  // the category operations.
  void makeAlpha() {
    makeCatalogFile("catalogs/A.vkf", "Alpha", 1);
    CInterfacePtr<IDatabase> alpha;
    ASSERT_EQ(kcomSuccess, selector->open(CXString(pathOf("catalogs/A.vkf").c_str()), 0, &alpha)) << takeError();
    CInterfacePtr<ITable> notes;
    ASSERT_EQ(kcomSuccess, alpha->createTableWithFieldProperties(CXString("AssetRecords/Notes"), &notes))
        << takeError();
    CInterfacePtr<IDBCategoriesPrivate> categories;
    ASSERT_TRUE(interfaceOf(alpha, IID_IDBCategoriesPrivate, &categories));
    for (tRightsTable& table : tables) {
      CInterfacePtr<ITable> engine = MigrationTest::tableOf(alpha, table.name);
      ASSERT_EQ(kcomSuccess, engine->makeNewFieldID(&table.note));
      ASSERT_EQ(kcomSuccess, engine->createField(table.note, CXString("Note"), tFieldType{}));
      CInterfacePtr<IIDList> all;
      int count = 0;
      ASSERT_EQ(kcomSuccess, createMemIDListInstance(&all));
      ASSERT_EQ(kcomSuccess, engine->searchAll(all));
      ASSERT_EQ(kcomSuccess, all->countIDs(&count));
      if (count > 0) {
        ASSERT_EQ(kcomSuccess, all->getIDs(0, 1, &table.record, &count));
      } else if (gdbIsCategoryTable(CXString(table.name))) {
        ASSERT_EQ(kcomSuccess, categories->addCategory(0, CXString("Trips"), &table.record)) << takeError();
        CInterfacePtr<IFieldProperties> fields;
        int found = 0;
        ASSERT_TRUE(interfaceOf(engine, IID_IFieldProperties, &fields));
        ASSERT_EQ(kcomSuccess,
                  fields->getByGlobalID(g_fidCategoryName, &table.treeName, nullptr, nullptr, nullptr, &found));
        ASSERT_EQ(1, found);
      } else {
        CInterfacePtr<IRecord> record;
        ASSERT_EQ(kcomSuccess, createRecordInstance(&record));
        ASSERT_EQ(kcomSuccess, engine->addRecord(record, &table.record, nullptr)) << takeError();
      }
    }
    ASSERT_EQ(kcomSuccess, alpha->close());
  }

  // The reader's role opens Alpha and has no other right; the keeper's
  // holds every record right on each table.
  void makeUsers() {
    makeUsersCatalogFile([&](IDatabase* users) {
      const int readers = roleCategory(users, "$Roles:Readers");
      roleCategory(users, "$Roles:Readers:$Catalogs:Alpha:$Permissions:$OpenCatalog");
      const int keepers = roleCategory(users, "$Roles:Keepers");
      roleCategory(users, "$Roles:Keepers:$Catalogs:Alpha:$Permissions:$OpenCatalog");
      for (const tRightsTable& table : tables) {
        for (const char* right : kRights) {
          CXString name;
          CAuthenticationManager::buildTablePermission(CXString(table.name), 0, CXString(right), &name);
          roleCategory(users, "$Roles:Keepers:$Catalogs:Alpha:$Permissions:" + utf8Of(name));
        }
      }
      addUsersCatalogUser(users, "reader", kUserPassword, {readers});
      addUsersCatalogUser(users, "keeper", kUserPassword, {keepers});
      // The remover may delete asset records, and see none.
      const int removers = roleCategory(users, "$Roles:Removers");
      roleCategory(users, "$Roles:Removers:$Catalogs:Alpha:$Permissions:$OpenCatalog");
      CXString name;
      CAuthenticationManager::buildTablePermission(CXString("AssetRecords"), 0, CXString("$DeleteItem"), &name);
      roleCategory(users, "$Roles:Removers:$Catalogs:Alpha:$Permissions:" + utf8Of(name));
      addUsersCatalogUser(users, "remover", kUserPassword, {removers});
    });
  }

  // The asset records as `login` sees them, with the root and catalog
  // proxies that hold them; no table after a report.
  struct tTableAs {
    CInterfacePtr<IServerDatabases> root;
    CInterfacePtr<IDatabaseClient> catalog;
    CInterfacePtr<ITableClient> table;
  };
  tTableAs assetRecords(const char* login, std::ostream& out) {
    tTableAs as;
    as.root = connectRootProxy(login, kUserPassword);
    if (!as.root || comFailed(as.root->openCatalog(0, &as.catalog)) ||
        comFailed(as.catalog->getTable(CXString("AssetRecords"), &as.table)) || !as.table) {
      out << login << " no table: " << takeError() << "\n";
      as.table = nullptr;
    }
    return as;
  }

  // As `login`: an add, an update of the note, one of the tree's name for
  // the category, and a delete, in each table.
  void change(const char* login, std::ostream& out) {
    CInterfacePtr<IServerDatabases> root = connectRootProxy(login, kUserPassword);
    CInterfacePtr<IDatabaseClient> catalog;
    if (!root || comFailed(root->openCatalog(0, &catalog))) {
      out << login << " no catalog: " << takeError() << "\n";
      return;
    }
    for (const tRightsTable& table : tables) {
      const std::string prefix = std::string(login) + " " + table.name + " ";
      CInterfacePtr<ITableClient> proxy;
      if (comFailed(catalog->getTable(CXString(table.name), &proxy)) || !proxy) {
        out << prefix << "no table: " << takeError() << "\n";
        continue;
      }
      CInterfacePtr<IRecord> added, note, stored;
      createRecordInstance(&added);
      out << prefix << "add: " << outcomeOf(proxy->addRecord(added, &stored)) << "\n";
      createRecordInstance(&note);
      note->setID(table.record);
      note->putString(table.note, CXString("seen"));
      out << prefix << "update: " << outcomeOf(proxy->updateRecord(note, &stored)) << "\n";
      if (gdbIsCategoryTable(CXString(table.name))) {
        CInterfacePtr<IRecord> renamed;
        createRecordInstance(&renamed);
        renamed->setID(table.record);
        renamed->putString(table.treeName, CXString("Voyages"));
        out << prefix << "rename: " << outcomeOf(proxy->updateRecord(renamed, &stored)) << "\n";
      }
      out << prefix << "delete: " << outcomeOf(proxy->deleteRecord(table.record)) << "\n";
    }
    catalog->close();
    root->close();
  }

  tRightsTable tables[3] = {{"AssetRecords"}, {"AssetRecords/Notes"}, {"Categories"}};
};

// A user who may open the catalog and nothing more changes no record of
// any table: adds are refused for want of "$CreateItem" (3006), updates and
// deletes of records he may not view as a read of them is (8008). With the
// table's rights, the same changes are made. Category records are made,
// renamed and deleted through the category operations alone, whoever asks
// (124); their other fields change as any record's.
TEST_F(TableRightsOverTheHostTest, EachTableChangesOnlyWithItsRightsAndCategoriesOnlyThroughTheirOperations) {
  makeAlpha();
  writeFile("conf/databases.xml", databasesXML({{"shared=\"true\"", "catalogs/A.vkf"}}));
  makeUsers();
  const std::vector<std::string> report = serveClient([&](std::ostream& out) {
    if (!useModulesRootProxy(out)) return;
    if (!waitForCatalogs("0 Alpha, 1 Users")) out << "the host never listed its catalogs\n";
    for (const char* login : {"reader", "keeper"}) change(login, out);
  });
  EXPECT_EQ((std::vector<std::string>{
                "reader AssetRecords add: 0 3006",      "reader AssetRecords update: 0 8008",
                "reader AssetRecords delete: 0 8008",   "reader AssetRecords/Notes add: 0 3006",
                "reader AssetRecords/Notes update: 0 8008", "reader AssetRecords/Notes delete: 0 8008",
                "reader Categories add: 0 124",         "reader Categories update: 0 8008",
                "reader Categories rename: 0 8008",     "reader Categories delete: 0 124",
                "keeper AssetRecords add: 1",           "keeper AssetRecords update: 1",
                "keeper AssetRecords delete: 1",        "keeper AssetRecords/Notes add: 1",
                "keeper AssetRecords/Notes update: 1",  "keeper AssetRecords/Notes delete: 1",
                "keeper Categories add: 0 124",         "keeper Categories update: 1",
                "keeper Categories rename: 0 124",      "keeper Categories delete: 0 124"}),
            report);
}

// A delete answers whether it deleted: a record that does not exist is
// "the record does not exist" (8008), and so is one that the user may not
// see, so that the answer tells nothing of records kept from him. Nothing
// is deleted either way.
TEST_F(TableRightsOverTheHostTest, ADeleteOfARecordThatIsMissingOrHiddenAnswersThatItDoesNotExist) {
  makeAlpha();
  writeFile("conf/databases.xml", databasesXML({{"shared=\"true\"", "catalogs/A.vkf"}}));
  makeUsers();
  const int record = tables[0].record;
  const std::vector<std::string> report = serveClient([&](std::ostream& out) {
    if (!useModulesRootProxy(out)) return;
    if (!waitForCatalogs("0 Alpha, 1 Users")) out << "the host never listed its catalogs\n";
    const tTableAs removers = assetRecords("remover", out), keepers = assetRecords("keeper", out);
    ITableClient* const remover = removers.table;
    ITableClient* const keeper = keepers.table;
    if (!remover || !keeper) return;
    const auto count = [&] {
      unsigned records = 0;
      return comFailed(keeper->countRecords(-2, &records)) ? std::string("?") : std::to_string(records);
    };
    out << "records: " << count() << "\n";
    out << "remover, hidden: " << outcomeOf(remover->deleteRecord(record)) << "\n";
    out << "remover, missing: " << outcomeOf(remover->deleteRecord(record + 1000)) << "\n";
    out << "keeper, missing: " << outcomeOf(keeper->deleteRecord(record + 1000)) << "\n";
    out << "records: " << count() << "\n";
    out << "keeper: " << outcomeOf(keeper->deleteRecord(record)) << "\n";
    out << "keeper, again: " << outcomeOf(keeper->deleteRecord(record)) << "\n";
    out << "records: " << count() << "\n";
  });
  EXPECT_EQ((std::vector<std::string>{"records: 1", "remover, hidden: 0 8008", "remover, missing: 0 8008",
                                      "keeper, missing: 0 8008", "records: 1", "keeper: 1", "keeper, again: 0 8008",
                                      "records: 0"}),
            report);
}

}  // namespace
