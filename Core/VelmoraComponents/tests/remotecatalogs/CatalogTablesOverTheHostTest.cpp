// The table, string-list and record-browser proxies over the sinks that the
// real catalog server of a host hands out for 'GTBL', 'GTST' and 'NRBW', in
// a client process over loopback TCP: what a client writes through them
// the server's engine catalog keeps, and what it reads comes from there.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "CInterfacePtr.h"
#include "CStdSet.h"
#include "FourCharCode.h"
#include "IDatabaseClient.h"
#include "IObjectPack.h"
#include "IQuery.h"
#include "IRecord.h"
#include "IRecordBrowser.h"
#include "IStringListTable.h"
#include "intf_IStringListTableListener.h"
#include "ITableClient.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "common/ComponentCalls.h"
#include "comsComponentsFactory.h"
#include "serverroot/DBManagerServer.h"
#include "serverroot/ServerHostTestSupport.h"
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

}  // namespace
