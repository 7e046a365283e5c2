// The sink tests' kit (SuperCollectionSinkTestSupport.h).

#include "multicatalog/SuperCollectionSinkTestSupport.h"

#include <unistd.h>

#include <filesystem>

#include "CPrefs.h"
#include "CVelmora.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IGetBaseObject.h"
#include "IObjectPack.h"
#include "IQuery.h"
#include "IRecord.h"
#include "SessionScope.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "comsComponentsFactory.h"
#include "configuration/regStore.h"
#include "multicatalog/SuperCollectionPacks.h"
#include "serverroot/MigrationTestSupport.h"

// ---- The fixture

const std::vector<std::vector<std::pair<const char*, int>>> SuperCollectionSinkTest::kAssets = {
    {{"Alpha", 30}, {"Bravo", 10}, {"Charlie", 20}}, {{"Delta", 5}, {"Echo", 15}}, {{"Foxtrot", 25}}};

void SuperCollectionSinkTest::SetUp() {
  ServerProcessTest::SetUp();
  administrator.login = "velmora";
  administrator.loggedIn = 1;
  administrator.context = &context;
  std::vector<std::pair<std::string, std::string>> listed;
  m_records.assign(kAssets.size(), {});
  for (size_t index = 0; index < kAssets.size(); ++index) {
    const std::string file = "catalogs/C" + std::to_string(index) + ".vkf";
    makeCatalog(file, "Catalog" + std::to_string(index), kAssets[index], &m_records[index]);
    listed.emplace_back("shared=\"true\"", file);
  }
  writeFile("conf/databases.xml", databasesXML(listed));
}

void SuperCollectionSinkTest::makeCatalog(const std::string& relative, const std::string& name,
                                          const std::vector<std::pair<const char*, int>>& assets,
                                          std::vector<int>* records) {
  std::filesystem::create_directories(std::filesystem::path(pathOf(relative)).parent_path());
  CInterfacePtr<IDatabase> db;
  ASSERT_EQ(kcomSuccess, selector->create(CXString(pathOf(relative).c_str()), &db)) << takeError();
  EXPECT_EQ(kcomSuccess, db->setName(CXString(name.c_str())));
  CInterfacePtr<ITable> table = MigrationTest::tableOf(db, "AssetRecords");
  const unsigned nameField = fieldID(table, g_fidRecordName), pixels = fieldID(table, g_fidPixelX);
  for (const auto& [text, value] : assets) {
    CInterfacePtr<IRecord> record;
    int id = 0;
    ASSERT_EQ(kcomSuccess, createRecordInstance(&record));
    record->putString(nameField, CXString(text));
    record->putInteger(pixels, value);
    ASSERT_EQ(kcomSuccess, table->addRecord(record, &id, nullptr)) << takeError();
    records->push_back(id);
  }
  table = nullptr;
  EXPECT_EQ(kcomSuccess, db->close());
}

void SuperCollectionSinkTest::withSink(const std::function<void()>& body) {
  inServerProcess({.isServer = true}, [&] {
    regUsePath(pathOf("registry").c_str());
    CPrefs().setPrefInteger(kprefWaitOnShutdownKey, 30);
    root = new CDBManagerServer;
    ASSERT_EQ(1, root->initialize()) << takeError();
    ASSERT_EQ(1, root->startup()) << takeError();
    // The collections' preferences and sets, from here on.
    store.root = pathOf("options");
    store.keepSorted = 1;
    IOptionsMgr* const previous = CVelmora::g_pIOptionsMgr;
    CVelmora::g_pIOptionsMgr = static_cast<IOptionsMgr*>(&store);
    {
      const SessionScope session(&administrator);
      serveCatalogs();
      sink = newSink(1, &sinkTarget);
      if (!HasFatalFailure()) body();
      closeAll();
    }
    CVelmora::g_pIOptionsMgr = previous;
    root->shutdown(tShutdownMode(2), 0);
    int done = 0;
    for (int polls = 0; polls < 500 && !done; ++polls) {
      if (!root->shutdownComplete(&done) || !done) usleep(10000);
    }
    EXPECT_EQ(1, done);
    root->ExternalRelease();
    root = nullptr;
    regUsePath(nullptr);
  });
}

void SuperCollectionSinkTest::serveCatalogs() {
  CStdMap<int, CXString> names;
  ASSERT_EQ(1, root->getDatabases(&names)) << takeError();
  for (size_t index = 0; index < kAssets.size(); ++index) {
    tServed one;
    one.records = m_records[index];
    CStdMap<int, CXString>::CIterator it;
    names.iterator(&it);
    int id = 0;
    CXString name;
    while (it.next(&id, &name)) {
      if (utf8Of(name) == "Catalog" + std::to_string(index)) one.id = id;
    }
    ASSERT_NE(-1, one.id);
    CInterfacePtr<IPack> request = packOfLongs({{"DBID"_4cc, one.id}}), reply;
    CInterfacePtr<IUnknown> made;
    ASSERT_EQ(kcomSuccess, root->handleMessage(&administrator, "IDDB"_4cc, request, nullptr, &reply, &made))
        << takeError();
    ASSERT_TRUE(interfaceOf(made, IID_IMessageSink, &one.catalog));
    CInterfacePtr<IQuery> query;
    CInterfacePtr<IObjectPack> form;
    CInterfacePtr<IPack> queryPack;
    ASSERT_EQ(kcomSuccess, createQueryInstance(&query));
    query->setTable(CXString("AssetRecords"));
    query->setSpecial(kQueryFindAll);
    ASSERT_TRUE(interfaceOf(query, IID_IObjectPack, &form));
    ASSERT_EQ(kcomSuccess, form->getPack(&queryPack));
    CInterfacePtr<IPack> open = newPack();
    open->putBool("CFAL"_4cc, 0);
    open->putPack("MURY"_4cc, queryPack);
    CInterfacePtr<IUnknown> collection;
    ASSERT_EQ(kcomSuccess, one.catalog->handleMessage(&administrator, "NCOL"_4cc, open, nullptr, nullptr, &collection))
        << takeError();
    ASSERT_TRUE(interfaceOf(collection, IID_IMessageSink, &one.collection));
    one.collectionTarget = targets.add(one.collection, 1);
    served.push_back(one);
  }
}

CInterfacePtr<IMessageSink> SuperCollectionSinkTest::newSink(int connection, int* targetID) {
  CInterfacePtr<IUnknown> made;
  CInterfacePtr<IPack> reply;
  CInterfacePtr<IMessageSink> made2;
  EXPECT_EQ(kcomSuccess, root->handleMessage(&administrator, "GSuC"_4cc, nullptr, nullptr, &reply, &made))
      << takeError();
  EXPECT_TRUE(interfaceOf(made, IID_IMessageSink, &made2));
  if (made2) {
    const int id = targets.add(made2, connection);
    if (targetID) *targetID = id;
  }
  return made2;
}

void SuperCollectionSinkTest::closeAll() {
  const CuerSilentScope silent;
  if (sink) sink->handleMessage(&administrator, kscClose, nullptr, nullptr, nullptr, nullptr);
  sink = nullptr;
  for (tServed& one : served) {
    one.collection = nullptr;
    CInterfacePtr<IPack> close = packOfLongs({{kgdbCloseDelayKey, 0}});
    one.catalog->handleMessage(nullptr, kgdbCloseCatalog, close, nullptr, nullptr, nullptr);
    one.catalog = nullptr;
  }
  served.clear();
  targets.clear();
  uerResetError();
}

SuperCollectionSinkTest::tAnswer SuperCollectionSinkTest::ask(unsigned code, IPack* request, IMessageSink* to,
                                                              bool withReply, ITarget* caller) {
  tAnswer answer;
  CInterfacePtr<IUnknown> made;
  answer.result =
      (to ? to : static_cast<IMessageSink*>(sink))
          ->handleMessage(&administrator, code, request, caller, withReply ? &answer.reply : nullptr, &made);
  answer.error = takeError();
  interfaceOf(made, IID_IMessageSink, &answer.object);
  return answer;
}

SuperCollectionSinkTest::tAnswer SuperCollectionSinkTest::addCatalog(size_t index, IMessageSink* to, int targetID) {
  const tServed& one = served.at(index);
  return ask(kscAddCatalog,
             packOfLongs({{kscCatalogIDKey, one.id}, {kscTargetIDKey, targetID ? targetID : one.collectionTarget}}),
             to);
}

void SuperCollectionSinkTest::addCatalogs(IMessageSink* to) {
  for (size_t index = 0; index < served.size(); ++index) {
    const tAnswer added = addCatalog(index, to);
    ASSERT_EQ(kcomSuccess, added.result) << added.error;
  }
}

std::vector<tSinkItem> SuperCollectionSinkTest::itemsOf(IMessageSink* to) {
  const tAnswer answer = ask(kscGetIdentifiers, packOfLongs({{kscIndexKey, 0}, {kscCountKey, 0x7FFFFFFF}}), to);
  CStdVector<tItemIdentifier> read;
  EXPECT_EQ(kcomSuccess, answer.result) << answer.error;
  std::vector<tSinkItem> items;
  if (!answer.reply || !scIdentifierBytesOf(answer.reply, &read)) return items;
  for (unsigned index = 0; index < read.size(); ++index) {
    tItemIdentifier item{};
    read.get(index, &item);
    items.emplace_back(item.catalogID, item.recordID);
  }
  return items;
}

CInterfacePtr<ISuperCollection> SuperCollectionSinkTest::engineOf(IMessageSink* to) {
  CInterfacePtr<IGetBaseObject> base;
  CInterfacePtr<IUnknown> object;
  CInterfacePtr<ISuperCollection> engine;
  EXPECT_TRUE(interfaceOf(to, IID_IGetBaseObject, &base));
  if (base) {
    EXPECT_EQ(kcomSuccess, base->getSingleObject(&object));
  }
  if (object) {
    EXPECT_TRUE(interfaceOf(static_cast<IUnknown*>(object), IID_ISuperCollection, &engine));
  }
  return engine;
}

CInterfacePtr<IPack> SuperCollectionSinkTest::newPack() {
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&pack));
  return pack;
}

CInterfacePtr<IPack> SuperCollectionSinkTest::packOfLongs(std::initializer_list<std::pair<u32, int>> items) {
  CInterfacePtr<IPack> pack = newPack();
  for (const auto& [key, value] : items) pack->putLong(key, value);
  return pack;
}

int SuperCollectionSinkTest::longOf(IPack* pack, u32 key) {
  int value = -999;
  if (!pack || comFailed(pack->getLong(key, &value))) return -999;
  return value;
}

bool SuperCollectionSinkTest::boolOf(IPack* pack, u32 key) {
  int value = 0;
  return pack && succeeded(pack->getBool(key, &value)) && value;
}

std::string SuperCollectionSinkTest::textOf(IPack* pack, u32 key) {
  CXString text;
  if (!pack || comFailed(pack->getString(key, &text))) return "<none>";
  return utf8Of(text);
}

bool SuperCollectionSinkTest::hasKey(IPack* pack, u32 key) {
  int has = 0;
  return pack && succeeded(pack->hasKey(key, &has)) && has;
}
