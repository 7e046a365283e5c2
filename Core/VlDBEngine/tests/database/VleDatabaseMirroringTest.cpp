// Catalog mirroring through the catalog database object
// (VleDatabaseObject.h) on real catalogs in the test's folder: a master
// switched on and off by its catalog properties, with a mirror handler that
// writes the manager's calls down; the description file beside it; the
// start from stored settings at open; a slave fed through IDBMirroring2
// directly and by a handler that forwards a master's changes to it; and the
// rebuild from a mirror, waiting on a clock of the test's own.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "CPrefs.h"
#include "database/CatalogObjectTestSupport.h"
#include "database/CategoryCatalogTestSupport.h"
#include "database/DatabaseTestSupport.h"
#include "common/EngineStrings.h"
#include "FieldIdentifiers.h"
#include "IRecord.h"
#include "ITable.h"
#include "PrefsTestSupport.h"
#include "TestErrors.h"
#include "TestProgress.h"
#include "common/VlDBEngineErrors.h"
#include "database/VleDatabaseObject.h"
#include "comsComponentsFactory.h"
#include "oslSystemLog.h"
#include "uscTextProtection.h"

namespace {

// The keys describe nested packs: the "Prefs" record holds the catalog properties under 'CtPp',
// these hold the mirroring settings under 'Mirr', and the settings hold the module's configuration
// under 'MCnf', where the password lies.
constexpr unsigned kPropertiesKey = "CtPp"_4cc;
constexpr unsigned kRecordNameKey = "RcNm"_4cc;
constexpr unsigned kSettingsKey = "Mirr"_4cc;
constexpr unsigned kUseKey = "UseM"_4cc;
// 'UseM' says that mirroring is wanted, 'ActM' that the mirror holds the whole catalog. They can
// differ: after a refused start the first is 1 and the second 0.
constexpr unsigned kActiveKey = "ActM"_4cc;
constexpr unsigned kSlaveKey = "Slav"_4cc;
constexpr unsigned kModuleKey = "MMod"_4cc;
constexpr unsigned kConfigurationKey = "MCnf"_4cc;
constexpr unsigned kMirrorIDKey = "CUID"_4cc;
// Asks for a start without the initial mirroring. It works once: after the settings are written,
// the key is no longer among the stored ones.
constexpr unsigned kWithoutInitialKey = "!Mir"_4cc;
constexpr unsigned kPasswordKey = "Pass"_4cc;
constexpr unsigned kQueueSizeKey = "QuSz"_4cc;
constexpr char kResetMirroringOnErrorKey[] = "{277135AC-6C3C-4856-8875-3F7F75088AAA}";
constexpr _GUID kModule = {0x6A1D0C11, 0x2B3C, 0x4D5E, {0x8F, 0x90, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6}};
// Differs from any ID a catalog would pick for itself, so finding it again proves that the given
// ID was kept.
constexpr _GUID kKeptMirrorID = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};

// Translates a result code into the 1 or 0 that the handler's methods have to return.
int ok(tResultCode result) { return !comFailed(result); }

// The system log's lines while a test runs.
std::mutex g_logMutex;
// Global because the log callback is a plain function without a context to hold its state. The
// mutex lets lines arrive from another thread while a test reads.
std::vector<std::string> g_log;
void collectLogLine(unsigned long, const CXString* text) {
  std::lock_guard<std::mutex> guard(g_logMutex);
  g_log.push_back(text ? text->getUTF8String() : "");
}

// A mirror handler that writes the manager's control calls down ("start
// 1", "stop 0", "prepared 1", "rebuild") with the mirror IDs, answers
// them as told, reports a queue size of the test's choosing, rebuilds a
// catalog from `source` through its reading side, and forwards every
// change to `slave` the way a mirror module keeps a slave up to date.
class MirrorHandler : public CFakeMirrorHandler {
 public:
  // The call is noted before anything can fail, so refused starts show up too. A slave is prepared
  // only for an initial mirroring: with `initial` 0 the answer is 1 without touching it, and with
  // `initial` 1 the slave's own result decides.
  int startMirroring(const _GUID& id, const _GUID& module, IPack* configuration, int initial) override {
    note("start " + std::to_string(initial), id);
    EXPECT_TRUE(module == kModule);
    EXPECT_NE(nullptr, configuration);
    if (!startAnswer) return 0;
    return !(slave && initial) || ok(slave->beginInitialMirroring());
  }
  int stopMirroring(const _GUID& id, int flag) override {
    note("stop " + std::to_string(flag), id);
    return 1;
  }
  // With a slave set, this ends what startMirroring() began there. The value of `succeeded` is
  // only written down; it does not influence the answer.
  int prepareMirroringFinished(const _GUID& id, int succeeded) override {
    note("prepared " + std::to_string(succeeded), id);
    return !slave || ok(slave->endInitialMirroring());
  }
  int getMirroringInfo(const _GUID&, IPack** info) override {
    CInterfacePtr<IPack> pack = newRecordPack();
    // A negative size, or no function at all, leaves the key out of the pack. That is how a module
    // without a known queue size looks, as opposed to an empty queue, which reports 0.
    const long long size = queueSize ? queueSize() : -1;
    if (size >= 0) pack->putUInt64(kQueueSizeKey, static_cast<unsigned long long>(size));
    *info = pack.detach();
    return 1;
  }
  int rebuild(const _GUID&, IPack*, IDBRebuild* target) override {
    // A rebuild is noted with an all-zero ID, since the mirror ID passed in is not looked at. A
    // test that compares every ID must not include such a call.
    note("rebuild", {});
    return source && copyCatalog(target);
  }
  int addTableEntry(const _GUID& id, tMirrorTableType kind, const CXString& name, int recordID, IPack* data) override {
    // The base class goes first: it records the call and answers as the test set it. If that
    // answer is 0, nothing reaches the slave.
    if (!CFakeMirrorHandler::addTableEntry(id, kind, name, recordID, data)) return 0;
    if (!slave) return 1;
    // For a record, `name` is the table and `recordID` the record. For the other kinds `name` is
    // the entry itself and there is no record ID, hence the two overloads.
    return kind == kMirrorRecord ? ok(slave->addTableEntryToMirror(name, recordID, data))
                                 : ok(slave->addTableEntryToMirror(kind, name, data));
  }
  int updateTableEntry(const _GUID& id, tMirrorTableType kind, const CXString& name, int recordID,
                       IPack* data) override {
    if (!CFakeMirrorHandler::updateTableEntry(id, kind, name, recordID, data)) return 0;
    if (!slave) return 1;
    return kind == kMirrorRecord ? ok(slave->updateTableEntryInMirror(name, recordID, data))
                                 : ok(slave->updateTableEntryInMirror(kind, name, data));
  }
  // Follows the same order as adding and updating, but a deletion carries no data.
  int deleteTableEntry(const _GUID& id, tMirrorTableType kind, const CXString& name, int recordID) override {
    if (!CFakeMirrorHandler::deleteTableEntry(id, kind, name, recordID)) return 0;
    if (!slave) return 1;
    return kind == kMirrorRecord ? ok(slave->deleteTableEntryFromMirror(name, recordID))
                                 : ok(slave->deleteTableEntryFromMirror(kind, name));
  }

  std::vector<std::string> control() {
    std::lock_guard<std::mutex> guard(m_mutex);
    // Empties the list while reading it, so each call returns only what happened since the one
    // before. Tests also call it merely to drop earlier entries.
    return std::exchange(m_control, {});
  }
  std::vector<_GUID> controlIDs() {
    std::lock_guard<std::mutex> guard(m_mutex);
    // Unlike control() this keeps its list. It holds the IDs of all control calls so far, and
    // back() belongs to the latest one.
    return m_ids;
  }

  // 0 makes startMirroring() refuse. It is separate from the inherited `answer`, which governs the
  // calls of the change stream.
  int startAnswer = 1;
  std::function<long long()> queueSize;
  // `source` is the catalog that rebuild() reads from and `slave` the one that changes are
  // forwarded to. Either may stay null: without a source a rebuild fails, and without a slave
  // changes are merely recorded.
  CInterfacePtr<IDBMirroring2> source;
  CInterfacePtr<IDBMirroring2> slave;

 private:
  void note(const std::string& call, const _GUID& id) {
    // Both lists grow under the same lock, so a call and its ID are added together even when calls
    // come from different threads.
    std::lock_guard<std::mutex> guard(m_mutex);
    m_control.push_back(call);
    m_ids.push_back(id);
  }
  // The master-table entries, the miscellaneous records and the records
  // of the record tables of `source`, table by table.
  int copyCatalog(IDBRebuild* target) {
    // The master-table entries go first, since tables have to exist before records can be put into
    // them. Any failure returns 0 at once and leaves the open table without endTable().
    for (tMirrorTableType kind : {kMirrorMasterTableEntry, kMirrorMiscTableEntry}) {
      unsigned count = 0;
      if (!ok(source->countRecords(kind, &count)) || !ok(target->beginTable(kind, "", count))) return 0;
      for (unsigned index = 0; index < count; ++index) {
        CInterfacePtr<IPack> entry;
        CXString name;
        if (!ok(source->getIndRecord(kind, index, &entry)) || !ok(entry->getString(kRecordNameKey, &name)) ||
            !ok(target->addTableEntry(name, entry))) {
          return 0;
        }
      }
      if (!ok(target->endTable())) return 0;
    }
    // Only these two tables have their records copied; other tables of `source` arrive as
    // master-table entries without content.
    for (const char* table : {"AssetRecords", "Categories"}) {
      unsigned count = 0;
      if (!ok(source->countRecords(CXString(table), &count)) || !ok(target->beginTable(kMirrorRecord, table, count))) {
        return 0;
      }
      for (unsigned index = 0; index < count; ++index) {
        CInterfacePtr<IPack> record;
        int id = 0;
        // The ID is read along with the record and handed on, so records keep their numbers in the
        // rebuilt catalog.
        if (!ok(source->getIndRecord(CXString(table), index, &id, &record)) || !ok(target->addTableEntry(id, record))) {
          return 0;
        }
      }
      if (!ok(target->endTable())) return 0;
    }
    return 1;
  }

  // Guards the two lists only. `startAnswer`, `queueSize`, `source` and `slave` are read without
  // it, so tests set them between operations.
  std::mutex m_mutex;
  std::vector<std::string> m_control;
  std::vector<_GUID> m_ids;
};

class VleDatabaseMirroringTest : public CatalogObjectTest {
 protected:
  void SetUp() override {
    CatalogObjectTest::SetUp();
    // The log is shared by the whole process, so lines of an earlier test are dropped before the
    // next one starts.
    std::lock_guard<std::mutex> guard(g_logMutex);
    g_log.clear();
  }
  // Detaches collectLogLine(), which some tests install for the whole process. For the others the
  // call changes nothing they use.
  void TearDown() override { oslInit(nullptr); }

  // A new catalog at `path` with the default layout and a stored category
  // tree, open.
  tCatalogObject catalogAt(const std::string& path) {
    tCatalogObject database = layoutCatalog(path);
    addCategories(database.get(), {});
    return database;
  }
  static CInterfacePtr<IDBMirroring2> mirroringOf(CVleDatabaseObject* database) {
    return interfaceOf<IDBMirroring2>(database, IID_IDBMirroring2);
  }
  // The catalog properties as stored.
  static CInterfacePtr<IPack> storedProperties(CVleDatabaseObject* database) {
    // Reads the stored record under a read lock, whereas getCatalogProperties() may answer from a
    // cache. Tests compare the two to see that they agree.
    CInterfacePtr<IPack> properties;
    EXPECT_EQ(1, database->readLock());
    EXPECT_EQ(1, database->getCatalogProperties_alreadyLocked(&properties)) << takeError();
    EXPECT_EQ(1, database->readUnlock());
    return properties;
  }
  static CInterfacePtr<IPack> settingsIn(IPack* properties) {
    CInterfacePtr<IPack> settings;
    int has = 0;
    // Asks for the key first, so that a catalog without mirroring settings yields null and not an
    // error.
    if (properties && ok(properties->hasKey(kSettingsKey, &has)) && has) properties->getPack(kSettingsKey, &settings);
    return settings;
  }
  static CInterfacePtr<IPack> storedSettings(CVleDatabaseObject* database) {
    return settingsIn(storedProperties(database));
  }
  // The long `key` of `pack`, -1 when it has none.
  static int flagOf(IPack* pack, unsigned key) {
    // Gives three outcomes: the stored number, or -1 when there is no pack or no such key. An
    // expected -1 therefore means that the key is absent, which is not the same as 0.
    int has = 0, value = -1;
    if (!pack || !ok(pack->hasKey(key, &has)) || !has) return -1;
    pack->getLong(key, &value);
    return value;
  }
  static _GUID guidOf(IPack* pack, unsigned key) {
    // Stays all zero if the read fails, in addition to the recorded failure.
    _GUID value = {};
    EXPECT_EQ(kcomSuccess, pack->getGUID(key, &value));
    return value;
  }
  // Stores the catalog properties with 'Mirr' as `edit` leaves it (a copy
  // of the stored settings, or a new pack); the write's result.
  static int writeSettings(CVleDatabaseObject* database, const std::function<void(IPack*)>& edit) {
    CInterfacePtr<IPack> properties;
    EXPECT_EQ(1, database->getCatalogProperties(&properties)) << takeError();
    CInterfacePtr<IPack> settings = settingsIn(properties);
    if (!settings) settings = newRecordPack();
    edit(settings);
    EXPECT_EQ(kcomSuccess, properties->putPack(kSettingsKey, settings));
    // Storing the properties is what makes the catalog react: it compares nothing here, but
    // starts, restarts or stops the mirroring inside this call. A result of 0 thus covers a
    // refused start as well as a failed write.
    return database->setCatalogProperties(properties);
  }
  // Switches mirroring on with the module's configuration holding
  // `password`.
  static int switchOn(CVleDatabaseObject* database, const std::string& password = "secret") {
    // Sets only what a user of the catalog decides. The mirror ID and 'ActM' are left to the
    // engine, and the tests read them back from the stored settings.
    return writeSettings(database, [&](IPack* settings) {
      CInterfacePtr<IPack> configuration = newRecordPack();
      configuration->putString(kPasswordKey, CXString(password.c_str()));
      configuration->putString("Host"_4cc, "mirror.example");
      settings->putLong(kUseKey, 1);
      settings->putGUID(kModuleKey, kModule);
      settings->putPack(kConfigurationKey, configuration);
    });
  }
  static int switchOff(CVleDatabaseObject* database) {
    // Module, configuration and mirror ID stay in the settings; only the wish to mirror is
    // withdrawn.
    return writeSettings(database, [](IPack* settings) { settings->putLong(kUseKey, 0); });
  }
  static int feeds(CVleDatabaseObject* database) {
    _GUID id = {};
    // The ID is required by the call but not used; the answer alone says whether changes are being
    // passed on.
    return database->useMirroring(&id);
  }
  // The calls of the change stream as "add 1 Prefs", "update 2 AssetRecords".
  static std::vector<std::string> changes(MirrorHandler& handler, size_t from = 0) {
    // The handler's list of changes is never emptied, so a test remembers its length and passes it
    // as `from` to see the later calls only. The number in the text is the kind: 0 for a
    // master-table entry, 1 for a miscellaneous record, 2 for a record of a table.
    std::vector<std::string> texts;
    const std::vector<tMirrorCall> calls = handler.calls();
    for (size_t index = from; index < calls.size(); ++index) {
      texts.push_back(calls[index].operation + " " + std::to_string(calls[index].kind) + " " + calls[index].name);
    }
    return texts;
  }
  // The log line of the module's text `number` for the catalog "Catalog".
  static std::string logLine(unsigned number) {
    std::string text = dbeModuleString(number).getCharBuf();
    const size_t placeholder = text.find("%s");
    // Works with both forms of text: a "%s", two characters long, is replaced by the catalog's
    // name, and a text without one gets "Catalog: " in front.
    return placeholder == std::string::npos ? "Catalog: " + text : text.replace(placeholder, 2, "Catalog");
  }
  std::vector<std::string> logLines() {
    std::lock_guard<std::mutex> guard(g_logMutex);
    return g_log;
  }
  static std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string descriptionFile() { return folder.path("Catalog.vkm"); }
  static std::vector<unsigned char> byteArrayOf(IPack* pack, unsigned key) {
    unsigned size = 0;
    // The first call, without a buffer, asks for the size only; the second one fills a buffer of
    // just that size.
    EXPECT_EQ(kcomSuccess, pack->getByteArray(key, nullptr, &size));
    std::vector<unsigned char> bytes(size);
    EXPECT_EQ(kcomSuccess, pack->getByteArray(key, bytes.data(), &size));
    return bytes;
  }
  static unsigned fieldID(CVleDatabaseObject* database, const char* table, const _GUID& guid) {
    unsigned id = 0;
    int found = 0;
    EXPECT_EQ(1, database->getByGlobalID(table, guid, &id, &found)) << takeError();
    return id;
  }
  static CInterfacePtr<ITable> table(CVleDatabaseObject* database, const char* name) {
    CInterfacePtr<ITable> table;
    EXPECT_EQ(1, database->getTable(name, &table)) << takeError();
    return table;
  }
  static std::vector<std::string> tableNames(CVleDatabaseObject* database) {
    CStdSet<CXString> names;
    EXPECT_EQ(1, database->getAllTableNames(&names)) << takeError();
    std::vector<std::string> texts;
    // Reading takes the names out of the set, which is a local copy, and keeps the order of the
    // set. Results for two catalogs can therefore be compared directly.
    while (!names.isEmpty()) {
      CXString name;
      names.getFirstAndRemove(&name);
      texts.push_back(name.getCharBuf());
    }
    return texts;
  }
  // The category tree as lines "id parent flags name", depth first.
  static std::string treeText(CVleDatabaseObject* database, int id = 0) {
    // Starts with the children of 0, the top level, and calls itself for each category found.
    // "Places" 50 with a child "Paris" 51 gives "50 0 0 Places" followed by "51 50 0 Paris". Equal
    // texts mean equal IDs, parents, flags, names and order.
    CStdSet<int> kids;
    EXPECT_EQ(1, database->getAllKids(id, &kids)) << takeError();
    std::string text;
    while (!kids.isEmpty()) {
      int kid = 0;
      kids.getFirstAndRemove(&kid);
      int parent = -1;
      unsigned flags = 0;
      CXString name;
      EXPECT_EQ(1, database->getCategoryInfo(kid, &parent, &flags, nullptr, &name)) << takeError();
      text += std::to_string(kid) + " " + std::to_string(parent) + " " + std::to_string(flags) + " " +
              name.getCharBuf() + "\n" + treeText(database, kid);
    }
    return text;
  }

  // The preferences of the test, and the installation's key beside them.
  PrefsRegistry prefsRegistry;
};

// ---- The master

TEST_F(VleDatabaseMirroringTest, SwitchingOnSendsTheWholeCatalogInOrderAndSwitchingOffStopsTheFeed) {
  tCatalogObject master = catalogAt(catalog);
  addAssets(master.get(), {"a", "b"});
  addCategories(master.get(), {"Places"});
  MirrorHandler handler;
  // Returns 1 although an error is left behind, because tables that cannot be sent do not make the
  // initial mirroring fail. The error is read next so that it does not blur later checks.
  ASSERT_EQ(1, switchOn(master.get())) << takeError();
  // The string-list and relation tables have no records to send: each is
  // noted and skipped.
  EXPECT_EQ(unsigned(kdbeErrNoInterface), takeError());
  EXPECT_EQ((std::vector<std::string>{"start 1", "prepared 1"}), handler.control());
  const std::vector<std::string> sent = changes(handler);
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ("add 1 Prefs", sent[0]);
  EXPECT_EQ("add 1 Categories", sent[1]);
  // The tables by name, then the records.
  const std::vector<std::string> names = tableNames(master.get());
  ASSERT_GE(names.size(), 2u);
  std::vector<std::string> tables;
  // Stops at the first call that is not a master-table entry, which marks the start of the
  // records. The prefix "add 0 " is six characters long, hence substr(6).
  for (size_t index = 2; index < sent.size() && sent[index].rfind("add 0 ", 0) == 0; ++index) {
    tables.push_back(sent[index].substr(6));
  }
  EXPECT_EQ(names, tables);
  // The records, and the settings as they are stored at the end.
  const size_t records = 2 + tables.size();
  // The four remaining calls are two assets, one category and the final update of "Prefs", in
  // which the settings are stored as active.
  ASSERT_EQ(records + 4, sent.size());
  // A multiset, since the order among the records is not part of the rule while their number is.
  // The last call is left out here and checked on its own below.
  std::multiset<std::string> recordCalls(sent.begin() + long(records), sent.end() - 1);
  EXPECT_EQ((std::multiset<std::string>{"add 2 AssetRecords", "add 2 AssetRecords", "add 2 Categories"}), recordCalls);
  EXPECT_EQ("update 1 Prefs", sent.back());
  // Every call names the mirror ID that the settings keep.
  CInterfacePtr<IPack> settings = storedSettings(master.get());
  EXPECT_EQ(1, flagOf(settings, kUseKey));
  EXPECT_EQ(1, flagOf(settings, kActiveKey));
  EXPECT_EQ(-1, flagOf(settings, kWithoutInitialKey));
  const _GUID mirrorID = guidOf(settings, kMirrorIDKey);
  for (const tMirrorCall& call : handler.calls()) EXPECT_TRUE(call.mirror == mirrorID);
  for (const _GUID& id : handler.controlIDs()) EXPECT_TRUE(id == mirrorID);

  const size_t before = handler.calls().size();
  addAssets(master.get(), {"c"});
  // One new asset causes exactly one call, with no repeat of the initial mirroring.
  EXPECT_EQ(std::vector<std::string>{"add 2 AssetRecords"}, changes(handler, before));

  ASSERT_EQ(1, switchOff(master.get())) << takeError();
  // The flag tells the reasons apart: switching off, here, and a failed initial mirroring give
  // "stop 1", while a restart, a close and a rebuild give "stop 0".
  EXPECT_EQ(std::vector<std::string>{"stop 1"}, handler.control());
  settings = storedSettings(master.get());
  EXPECT_EQ(0, flagOf(settings, kUseKey));
  EXPECT_EQ(0, flagOf(settings, kActiveKey));
  const size_t off = handler.calls().size();
  addAssets(master.get(), {"d"});
  // The count of calls standing still shows that nothing more is sent once the feed has stopped.
  EXPECT_EQ(off, handler.calls().size());
  EXPECT_EQ(0, feeds(master.get()));
}

TEST_F(VleDatabaseMirroringTest, AFailingInitialMirroringOrStartLeavesMirroringOff) {
  tCatalogObject master = catalogAt(catalog);
  addAssets(master.get(), {"a"});
  MirrorHandler handler;
  // The start itself still succeeds, but the first change sent is refused. The handler is
  // therefore stopped again without ever being told that the preparation finished, and 'UseM'
  // falls back to 0.
  handler.answer = 0;
  EXPECT_EQ(0, switchOn(master.get()));
  takeError();
  EXPECT_EQ((std::vector<std::string>{"start 1", "stop 1"}), handler.control());
  CInterfacePtr<IPack> settings = storedSettings(master.get());
  EXPECT_EQ(0, flagOf(settings, kUseKey));
  EXPECT_EQ(0, flagOf(settings, kActiveKey));
  EXPECT_EQ(0, feeds(master.get()));
  EXPECT_FALSE(std::filesystem::exists(descriptionFile()));
  // The cache follows what was stored.
  CInterfacePtr<IPack> cached;
  ASSERT_EQ(1, master->getCatalogProperties(&cached));
  EXPECT_EQ(0, flagOf(settingsIn(cached), kUseKey));

  handler.answer = 1;
  // Now the start is refused, so there is nothing to stop and only "start 1" appears. In contrast
  // to the case above, 'UseM' stays 1 with 'ActM' 0: mirroring is wanted but has never been
  // active.
  handler.startAnswer = 0;
  EXPECT_EQ(0, switchOn(master.get()));
  takeError();
  EXPECT_EQ(std::vector<std::string>{"start 1"}, handler.control());
  settings = storedSettings(master.get());
  EXPECT_EQ(1, flagOf(settings, kUseKey));
  EXPECT_EQ(0, flagOf(settings, kActiveKey));
  EXPECT_EQ(0, feeds(master.get()));
}

TEST_F(VleDatabaseMirroringTest, SettingsWithoutTheModulesConfigurationAreErrorEight) {
  tCatalogObject master = catalogAt(catalog);
  MirrorHandler handler;
  // The settings name a module but no 'MCnf' pack. The write is refused before the handler hears
  // of it, as the empty list of control calls shows.
  EXPECT_EQ(0, writeSettings(master.get(), [](IPack* settings) {
              settings->putLong(kUseKey, 1);
              settings->putGUID(kModuleKey, kModule);
            }));
  EXPECT_EQ(8u, takeError());
  EXPECT_TRUE(handler.control().empty());
}

TEST_F(VleDatabaseMirroringTest, ARestartUnderAKeptIDSendsNothingAndReportsNoChanges) {
  tCatalogObject master = catalogAt(catalog);
  MirrorHandler handler;
  ASSERT_EQ(1, switchOn(master.get())) << takeError();
  handler.control();
  const size_t before = handler.calls().size();
  // The stored settings already have 'UseM' at 1, so this edit only adds the one-time key and a
  // new ID. The running mirroring is stopped and started again with `initial` 0.
  ASSERT_EQ(1, writeSettings(master.get(),
                             [](IPack* settings) {
                               settings->putLong(kWithoutInitialKey, 1);
                               settings->putGUID(kMirrorIDKey, kKeptMirrorID);
                             }))
      << takeError();
  EXPECT_EQ((std::vector<std::string>{"stop 0", "start 0"}), handler.control());
  EXPECT_TRUE(handler.controlIDs().back() == kKeptMirrorID);
  CInterfacePtr<IPack> settings = storedSettings(master.get());
  EXPECT_TRUE(guidOf(settings, kMirrorIDKey) == kKeptMirrorID);
  EXPECT_EQ(1, flagOf(settings, kUseKey));
  EXPECT_EQ(1, flagOf(settings, kActiveKey));
  EXPECT_EQ(-1, flagOf(settings, kWithoutInitialKey));
  addAssets(master.get(), {"quiet"});
  // Although 'UseM' and 'ActM' are both 1, a new asset sends nothing, and useMirroring() answers
  // 0. The stored flags alone do not tell whether changes are passed on.
  EXPECT_EQ(before, handler.calls().size());
  EXPECT_EQ(0, feeds(master.get()));
  EXPECT_TRUE(std::filesystem::exists(descriptionFile()));
}

TEST_F(VleDatabaseMirroringTest, TheStoredSettingsSayWhetherAMirrorHoldsTheWholeCatalog) {
  tCatalogObject master = catalogAt(catalog);
  MirrorHandler handler;
  auto read = [&](int expectedOn) {
    int on = -1;
    _GUID mirrorID = {}, module = {};
    CInterfacePtr<IPack> configuration;
    ASSERT_EQ(1, master->isMirroring_alreadyLocked(&on, &mirrorID, &module, &configuration)) << takeError();
    EXPECT_EQ(expectedOn, on);
    // The IDs are compared only while mirroring is wanted. In the second reading that is so
    // although `on` is 0, because the refused start left 'UseM' at 1.
    if (flagOf(storedSettings(master.get()), kUseKey) != 1) return;
    EXPECT_TRUE(mirrorID == guidOf(storedSettings(master.get()), kMirrorIDKey));
    EXPECT_TRUE(module == kModule);
    ASSERT_TRUE(configuration);
  };
  read(0);
  // Wanted, but the mirror never got the catalog.
  handler.startAnswer = 0;
  EXPECT_EQ(0, switchOn(master.get()));
  takeError();
  read(0);
  handler.startAnswer = 1;
  // The refused start left the wish in the settings, so it is withdrawn first and the next
  // switchOn() begins from a catalog that is off.
  ASSERT_EQ(1, switchOff(master.get())) << takeError();
  ASSERT_EQ(1, switchOn(master.get())) << takeError();
  read(1);
  ASSERT_EQ(1, switchOff(master.get())) << takeError();
  read(0);
}

// ---- The description file

// The password in the description file is protected with the installation's
// own key, not with the setting that every installation shares.
TEST_F(VleDatabaseMirroringTest, TheDescriptionFileLiesBesideAMirroringCatalogWithoutAPlainPassword) {
  struct tCase {
    const char* file;
    const char* description;
    std::string password;
  };
  const tCase cases[] = {
      {"Catalog.vkf", "Catalog.vkm", "secret"},
      {"Upper.VKF", "Upper.vkm", "secret"},
      // Too long to encipher: left out rather than kept plain.
      {"Long.vkf", "Long.vkm", std::string(300, 'p')},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.file);
    tCatalogObject master = catalogAt(folder.path(c.file));
    MirrorHandler handler;
    ASSERT_EQ(1, switchOn(master.get(), c.password)) << takeError();
    const std::string path = folder.path(c.description);
    ASSERT_TRUE(std::filesystem::exists(path));
    const std::string text = fileText(path);
    // Searches the whole text, so the password may not turn up under any key.
    EXPECT_EQ(std::string::npos, text.find(c.password));
    CInterfacePtr<IPack> described = newRecordPack();
    ASSERT_EQ(kcomSuccess, described->loadFromXMLString(CXString(text.c_str()))) << takeError();
    EXPECT_EQ(1, flagOf(described, kUseKey));
    // The description holds what is needed to find the mirror. The state 'ActM' stays in the
    // catalog and is not copied out.
    EXPECT_EQ(-1, flagOf(described, kActiveKey));
    EXPECT_TRUE(guidOf(described, kMirrorIDKey) == guidOf(storedSettings(master.get()), kMirrorIDKey));
    CInterfacePtr<IPack> configuration;
    ASSERT_EQ(kcomSuccess, described->getPack(kConfigurationKey, &configuration));
    CXString password;
    // Reading a plain string has to fail in every case: the short password is kept as a byte
    // array, and the long one is not kept at all.
    EXPECT_NE(kcomSuccess, configuration->getString(kPasswordKey, &password));
    takeError();
    // Separates the two six-character passwords, which can be read back, from the one with 300
    // characters, which is left out.
    if (c.password.size() < 256) {
      ASSERT_EQ(1, uscGetDecryptedPassword(configuration, kPasswordKey, &password)) << takeError();
      EXPECT_EQ(c.password, utf8Of(password));
      // Protects the same password with the shared setting for comparison. Different bytes show
      // that the description was not made with that one.
      CInterfacePtr<IPack> shared = newRecordPack();
      CXString plain(c.password.c_str());
      ASSERT_EQ(1, uscPutEncryptedPassword(shared, kPasswordKey, &plain));
      EXPECT_NE(byteArrayOf(shared, kPasswordKey), byteArrayOf(configuration, kPasswordKey));
    }
    ASSERT_EQ(1, switchOff(master.get())) << takeError();
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_EQ(1, master->close());
  }
}

// The description file is the engine's own: a link planted at its name is
// never written through.
TEST_F(VleDatabaseMirroringTest, ADescriptionNameLinkedElsewhereLeavesTheLinkedFileAlone) {
  tCatalogObject master = catalogAt(catalog);
  MirrorHandler handler;
  const std::string unrelated = folder.writeFile("notes.txt", "keep");
  ASSERT_EQ(0, symlink(unrelated.c_str(), descriptionFile().c_str()));
  // The result is ignored on purpose, since this test does not depend on whether switching on
  // succeeds here. What counts is that the target keeps its text and that the link is still a
  // link.
  switchOn(master.get());
  takeError();
  EXPECT_EQ("keep", fileText(unrelated));
  EXPECT_TRUE(std::filesystem::is_symlink(descriptionFile()));
  // Switching off normally removes the description file, so the linked file is checked once more
  // after that step.
  switchOff(master.get());
  takeError();
  EXPECT_EQ("keep", fileText(unrelated));
  EXPECT_EQ(1, master->close());
}

// ---- Open

TEST_F(VleDatabaseMirroringTest, OpeningStartsAgainFromTheStoredSettingsAndCloseStopsTheFeed) {
  // Declared outside the block because it has to survive the first catalog object: the ID found
  // after the reopen must be the same.
  _GUID mirrorID = {};
  MirrorHandler handler;
  {
    tCatalogObject master = catalogAt(catalog);
    ASSERT_EQ(1, switchOn(master.get())) << takeError();
    mirrorID = guidOf(storedSettings(master.get()), kMirrorIDKey);
    handler.control();
    ASSERT_EQ(1, master->close());
    EXPECT_EQ(std::vector<std::string>{"stop 0"}, handler.control());
    // Closing leaves the file.
    EXPECT_TRUE(std::filesystem::exists(descriptionFile()));
    // Removed by hand, so that its presence after the reopen proves that opening writes it again.
    std::filesystem::remove(descriptionFile());
  }
  tCatalogObject master = openCatalogAt(catalog);
  // The mirror already holds the catalog, so the start comes with `initial` 0 and there is no
  // "prepared" call.
  EXPECT_EQ(std::vector<std::string>{"start 0"}, handler.control());
  EXPECT_TRUE(handler.controlIDs().back() == mirrorID);
  EXPECT_TRUE(std::filesystem::exists(descriptionFile()));
  const size_t before = handler.calls().size();
  addAssets(master.get(), {"after open"});
  EXPECT_EQ(std::vector<std::string>{"add 2 AssetRecords"}, changes(handler, before));
}

TEST_F(VleDatabaseMirroringTest, OpeningSettingsWhoseMirrorNeverGotTheCatalogSwitchesThemOff) {
  MirrorHandler handler;
  {
    tCatalogObject master = catalogAt(catalog);
    // Leaves 'UseM' 1 with 'ActM' 0 in the file, the state that the reopen below has to deal with.
    handler.startAnswer = 0;
    EXPECT_EQ(0, switchOn(master.get()));
    takeError();
    ASSERT_EQ(1, master->close());
  }
  handler.control();
  handler.startAnswer = 1;
  // Installed only now, so lines from creating and closing the catalog are not collected and
  // exactly one line is expected.
  oslInit(collectLogLine);
  tCatalogObject master = openCatalogAt(catalog);
  // The handler would accept a start by now, but it is not asked: a mirror that never got the
  // catalog cannot be carried on with.
  EXPECT_TRUE(handler.control().empty());
  EXPECT_EQ(0, flagOf(storedSettings(master.get()), kUseKey));
  EXPECT_EQ(0, feeds(master.get()));
  const std::vector<std::string> lines = logLines();
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ(logLine(kdbeStrMirroringNeverActive), lines[0]);
}

TEST_F(VleDatabaseMirroringTest, AFailingStartFailsTheOpenUnlessResetMirroringOnErrorIsOn) {
  MirrorHandler handler;
  {
    tCatalogObject master = catalogAt(catalog);
    ASSERT_EQ(1, switchOn(master.get())) << takeError();
    ASSERT_EQ(1, master->close());
  }
  PrefsRegistry registry;
  setProduct("MirroringTest");
  handler.startAnswer = 0;
  oslInit(collectLogLine);
  // The order matters: with 0 the open fails and the stored settings stay as they are, so the
  // second pass meets the same catalog. With 1 first, the settings would already be off.
  for (int reset : {0, 1}) {
    SCOPED_TRACE(reset);
    ASSERT_EQ(1, CPrefs().setPrefBool(kResetMirroringOnErrorKey, reset));
    handler.control();
    tCatalogObject master = newCatalogObject();
    // The expected result equals the preference: 0 makes the open fail, 1 lets it succeed with
    // mirroring switched off. The handler is asked once in both cases.
    EXPECT_EQ(reset, master->initFromPath(fileRefFor(catalog), 0));
    EXPECT_EQ(std::vector<std::string>{"start 0"}, handler.control());
    const std::vector<std::string> lines = logLines();
    ASSERT_FALSE(lines.empty());
    // The log is not cleared between the two passes, so the last line is the one that belongs to
    // this open.
    EXPECT_EQ(logLine(kdbeStrMirroringNotStarted), lines.back());
    if (!reset) {
      takeError();
      continue;
    }
    EXPECT_EQ(0u, takeError());
    EXPECT_EQ(0, flagOf(storedSettings(master.get()), kUseKey));
    EXPECT_EQ(0, feeds(master.get()));
    EXPECT_FALSE(std::filesystem::exists(descriptionFile()));
  }
}

// ---- The slave

class VleDatabaseMirrorSlaveTest : public VleDatabaseMirroringTest {
 protected:
  // The "Prefs" record of `database` as its reading side hands it out.
  static CInterfacePtr<IPack> handedOutPrefs(CVleDatabaseObject* database) {
    // Looks through the miscellaneous records by index until the name matches, because this way of
    // reading offers no lookup by name. The result is what a mirror would be sent, which can
    // differ from the record as stored.
    CInterfacePtr<IDBMirroring2> mirroring = mirroringOf(database);
    unsigned count = 0;
    EXPECT_EQ(kcomSuccess, mirroring->countRecords(kMirrorMiscTableEntry, &count));
    for (unsigned index = 0; index < count; ++index) {
      CInterfacePtr<IPack> record;
      CXString name;
      EXPECT_EQ(kcomSuccess, mirroring->getIndRecord(kMirrorMiscTableEntry, index, &record)) << takeError();
      if (ok(record->getString(kRecordNameKey, &name)) && name == CXString("Prefs")) return record;
    }
    ADD_FAILURE() << "no Prefs";
    return {};
  }
  // The slave flag (through IDBMirroring2) and the read-only state follow
  // the stored 'Slav'; 'UseM' and 'ActM' as stored.
  static void expectSlaveState(CVleDatabaseObject* database, int slave, int use, int active) {
    // Checks the same state from three sides: the interface, the read-only answer and the stored
    // settings. The value of `slave` is expected from each of them.
    int isSlave = -1, readOnly = -1;
    ASSERT_EQ(kcomSuccess, mirroringOf(database)->isMirroringSlave(&isSlave));
    EXPECT_EQ(slave, isSlave);
    ASSERT_EQ(1, database->isReadOnly(&readOnly, 0));
    EXPECT_EQ(slave, readOnly);
    CInterfacePtr<IPack> stored = storedSettings(database);
    EXPECT_EQ(slave, flagOf(stored, kSlaveKey));
    EXPECT_EQ(use, flagOf(stored, kUseKey));
    EXPECT_EQ(active, flagOf(stored, kActiveKey));
  }
  static CInterfacePtr<IPack> settingsOfPrefs(IPack* prefs) {
    CInterfacePtr<IPack> properties;
    EXPECT_EQ(kcomSuccess, prefs->getPack(kPropertiesKey, &properties));
    return settingsIn(properties);
  }
  // A layout catalog at `path` made a slave by the "Prefs" of a mirroring
  // master.
  tCatalogObject slaveCatalog(const std::string& path) {
    CInterfacePtr<IPack> prefs;
    {
      MirrorHandler handler;
      // The handler is declared before the master and so is still there when the master goes. The
      // block ends before the slave is made, so only the "Prefs" pack is carried over.
      tCatalogObject master = catalogAt(folder.path("Master.vkf"));
      EXPECT_EQ(1, switchOn(master.get())) << takeError();
      prefs = handedOutPrefs(master.get());
      EXPECT_EQ(1, master->close());
    }
    tCatalogObject slave = catalogAt(path);
    // Receiving this single entry is enough to turn an ordinary catalog into a slave; no call sets
    // the state directly.
    EXPECT_EQ(kcomSuccess, mirroringOf(slave.get())->addTableEntryToMirror(kMirrorMiscTableEntry, "Prefs", prefs))
        << takeError();
    return slave;
  }
};

TEST_F(VleDatabaseMirrorSlaveTest, APrefsHandedOutIsAMastersAndTheReceivingSlaveMarksItsOwn) {
  tCatalogObject slave = slaveCatalog(catalog);
  // 'UseM' is taken over from the master as 1, but 'ActM' is 0, since the slave itself does not
  // feed anything.
  expectSlaveState(slave.get(), 1, 1, 0);
  // What the slave hands on is a master's again.
  CInterfacePtr<IPack> handedOut = settingsOfPrefs(handedOutPrefs(slave.get()));
  EXPECT_EQ(-1, flagOf(handedOut, kSlaveKey));
  // The stored record says 'Slav' 1 and 'ActM' 0; the one handed out has no 'Slav' and 'ActM' 1. A
  // rebuild from this catalog would otherwise produce a slave.
  EXPECT_EQ(1, flagOf(handedOut, kActiveKey));
  // A slave never feeds a mirror, also when opened again.
  MirrorHandler handler;
  // The handler exists before the reopen, so a start attempted by the slave would be noted. The
  // empty list below shows that there was none, despite 'UseM' 1.
  ASSERT_EQ(1, slave->close());
  tCatalogObject again = openCatalogAt(catalog);
  EXPECT_TRUE(handler.control().empty());
  EXPECT_EQ(0, feeds(again.get()));
  expectSlaveState(again.get(), 1, 1, 0);
}

TEST_F(VleDatabaseMirrorSlaveTest, AnUpdatePrefsRenamesTheSlaveAndTellsTheListeners) {
  tCatalogObject slave = slaveCatalog(catalog);
  CInterfacePtr<IPack> prefs = handedOutPrefs(slave.get());
  // Changes the name in a pack that otherwise repeats what the slave handed out, so that the
  // update differs in this one value.
  ASSERT_EQ(kcomSuccess, prefs->putString("DBNA"_4cc, "Renamed"));
  ASSERT_EQ(kcomSuccess, mirroringOf(slave.get())->updateTableEntryInMirror(kMirrorMiscTableEntry, "Prefs", prefs))
      << takeError();
  CXString name;
  ASSERT_EQ(1, slave->getName(&name));
  EXPECT_STREQ("Renamed", name.getCharBuf());
  ASSERT_EQ(1, slave->getName_func(&name));
  EXPECT_STREQ("Renamed", name.getCharBuf());
  CInterfacePtr<IPack> cached;
  // The pack received carries a master's settings. Cache and stored record must both show the
  // slave's own marks afterwards.
  ASSERT_EQ(1, slave->getCatalogProperties(&cached));
  EXPECT_EQ(1, flagOf(settingsIn(cached), kSlaveKey));
  EXPECT_EQ(0, flagOf(settingsIn(cached), kActiveKey));
  EXPECT_EQ(1, flagOf(storedSettings(slave.get()), kSlaveKey));
}

TEST_F(VleDatabaseMirrorSlaveTest, AnUpdatedRecordThatLacksAStoredFieldEndsWithItUndefined) {
  tCatalogObject slave = slaveCatalog(catalog);
  const unsigned nameField = fieldID(slave.get(), "AssetRecords", g_fidRecordName);
  CInterfacePtr<IRecord> record;
  ASSERT_EQ(kcomSuccess, createRecordInstance(&record));
  record->putString(nameField, "photo");
  constexpr unsigned kExtraField = 9001;
  // The field has to be known to the table before a record can hold a value for it, and creating
  // it here needs the write lock.
  ASSERT_EQ(1, slave->writeLock());
  ASSERT_EQ(1, slave->createField("AssetRecords", kExtraField, "Note", tFieldType{0u, ""})) << takeError();
  ASSERT_EQ(1, slave->writeUnlock(1, __FILE__, __LINE__));
  record->putString(kExtraField, "to be dropped");
  CInterfacePtr<IPack> pack;
  ASSERT_EQ(kcomSuccess, record->getDataPack(&pack));
  CInterfacePtr<IDBMirroring2> mirroring = mirroringOf(slave.get());
  ASSERT_EQ(kcomSuccess, mirroring->addTableEntryToMirror(CXString("AssetRecords"), 77, pack)) << takeError();

  CInterfacePtr<IRecord> update;
  ASSERT_EQ(kcomSuccess, createRecordInstance(&update));
  update->putString(nameField, "photo 2");
  CInterfacePtr<IPack> updatePack;
  ASSERT_EQ(kcomSuccess, update->getDataPack(&updatePack));
  // The update holds the name only. Field 9001 was stored before and has to disappear, so an
  // update replaces the record as a whole and does not merge it with the old one.
  ASSERT_EQ(kcomSuccess, mirroring->updateTableEntryInMirror(CXString("AssetRecords"), 77, updatePack)) << takeError();
  CInterfacePtr<IRecord> stored;
  ASSERT_EQ(kcomSuccess, table(slave.get(), "AssetRecords")->getRecord(77, nullptr, &stored)) << takeError();
  CXString name;
  ASSERT_EQ(kcomSuccess, stored->getString(nameField, &name));
  EXPECT_STREQ("photo 2", name.getCharBuf());
  // Starts at 1, so a call that leaves it alone cannot pass for "no entry".
  int has = 1;
  ASSERT_EQ(kcomSuccess, stored->hasFieldEntry(kExtraField, &has));
  EXPECT_EQ(0, has);

  ASSERT_EQ(kcomSuccess, mirroring->deleteTableEntryFromMirror(CXString("AssetRecords"), 77)) << takeError();
  EXPECT_TRUE(assetNames(slave.get()).empty());
}

TEST_F(VleDatabaseMirrorSlaveTest, CategoryRecordsChangeTheTreeWithTheMatchingNotifications) {
  tCatalogObject slave = slaveCatalog(catalog);
  CategoryEventLog log;
  ASSERT_EQ(1, slave->registerUpdateInterface(IID_ICategoriesListener, &log));
  const unsigned name = fieldID(slave.get(), "Categories", g_fidCategoryName);
  const unsigned parent = fieldID(slave.get(), "Categories", g_fidCategoryParentID);
  const unsigned type = fieldID(slave.get(), "Categories", g_fidCategoryType);
  const unsigned original = fieldID(slave.get(), "Categories", g_fidCategoryOriginalID);
  auto pack = [&](const char* text, int parentID, int kind, int originalID) {
    CInterfacePtr<IRecord> record;
    EXPECT_EQ(kcomSuccess, createRecordInstance(&record));
    record->putString(name, text);
    record->putInteger(parent, parentID);
    record->putInteger(type, kind);
    // An original of 0 means none, and the field is then left out of the record altogether.
    if (originalID) record->putInteger(original, originalID);
    CInterfacePtr<IPack> data;
    EXPECT_EQ(kcomSuccess, record->getDataPack(&data));
    return data;
  };
  CInterfacePtr<IDBMirroring2> mirroring = mirroringOf(slave.get());
  const CXString categories("Categories");
  // The order follows the references: "Paris" needs its parent 50, and "Alias" needs its original
  // 51. Type 4 with an original makes the third one a related category, reported with parent 0,
  // original 51, its own ID 52 and its name.
  ASSERT_EQ(kcomSuccess, mirroring->addTableEntryToMirror(categories, 50, pack("Places", 0, 0, 0))) << takeError();
  ASSERT_EQ(kcomSuccess, mirroring->addTableEntryToMirror(categories, 51, pack("Paris", 50, 0, 0))) << takeError();
  ASSERT_EQ(kcomSuccess, mirroring->addTableEntryToMirror(categories, 52, pack("Alias", 0, 4, 51))) << takeError();
  EXPECT_EQ((std::vector<std::string>{"added 0 50 0 Places", "added 50 51 0 Paris", "related 0 51 52 Alias"}),
            log.take());
  // Name, parent and type all change in one record, and each change is reported on its own:
  // renamed, then parent from 50 to 0, then type from 0 to 8.
  ASSERT_EQ(kcomSuccess, mirroring->updateTableEntryInMirror(categories, 51, pack("Lyon", 0, 8, 0))) << takeError();
  EXPECT_EQ((std::vector<std::string>{"renamed 51 Lyon", "parent 51 0", "type 51 8"}), log.take());
  // Here only the type and the original change. Turning an ordinary category into a related one
  // gives a single notification instead of a separate one for the type.
  ASSERT_EQ(kcomSuccess, mirroring->updateTableEntryInMirror(categories, 50, pack("Places", 0, 4, 51))) << takeError();
  EXPECT_EQ(std::vector<std::string>{"to related 50 51"}, log.take());
  ASSERT_EQ(kcomSuccess, mirroring->deleteTableEntryFromMirror(categories, 52)) << takeError();
  EXPECT_EQ(std::vector<std::string>{"deleted 52"}, log.take());
  int parentID = -1, originalID = 0;
  unsigned flags = 0;
  CXString text;
  ASSERT_EQ(1, slave->getCategoryInfo(51, &parentID, &flags, nullptr, &text)) << takeError();
  EXPECT_EQ(0, parentID);
  EXPECT_STREQ("Lyon", text.getCharBuf());
  ASSERT_EQ(1, slave->getOriginalCategory(50, &originalID)) << takeError();
  EXPECT_EQ(51, originalID);
  takeError();
  // The ID is checked even though no output is asked for; error 8009 is the answer for a category
  // that is gone.
  EXPECT_EQ(0, slave->getCategoryInfo(52, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(8009u, takeError());
  // The log is a local declared after the slave and is destroyed first, so it has to be
  // unregistered before the test ends.
  slave->unregisterUpdateInterface(IID_ICategoriesListener, &log);
}

TEST_F(VleDatabaseMirrorSlaveTest, ClearingTheSlaveStateMakesAnOrdinaryCatalog) {
  tCatalogObject slave = slaveCatalog(catalog);
  ASSERT_EQ(kcomSuccess, mirroringOf(slave.get())->clearMirroringSlaveState()) << takeError();
  // The flags are stored as 0, not taken out, and the catalog can be written again, since the
  // read-only state follows 'Slav'.
  expectSlaveState(slave.get(), 0, 0, 0);
  EXPECT_FALSE(std::filesystem::exists(descriptionFile()));
  // An ordinary catalog clears nothing more.
  EXPECT_EQ(kcomSuccess, mirroringOf(slave.get())->clearMirroringSlaveState());
}

// The master's changes reach its slave through a handler that forwards
// them, from the initial mirroring on.
TEST_F(VleDatabaseMirrorSlaveTest, AMasterAndTheSlaveItsMirrorFeedsHoldTheSameCatalog) {
  tCatalogObject master = catalogAt(catalog);
  const std::vector<int> assets = addAssets(master.get(), {"a", "b"});
  addCategories(master.get(), {"Places", "People"});
  const std::string slavePath = folder.path("Slave.vkf");
  // Only an empty database file, without the default layout: its tables, records and settings all
  // have to come from the master.
  tCatalogObject slave = newCatalogObject();
  ASSERT_EQ(1, slave->newDatabaseFile(fileRefFor(slavePath))) << takeError();
  MirrorHandler handler;
  // Set before mirroring is switched on, because startMirroring() prepares the slave within that
  // call.
  handler.slave = mirroringOf(slave.get());
  auto expectSame = [&] {
    // Compares the tables, then the assets with their IDs, then the category tree, so one call
    // covers the three things that the changes below touch.
    EXPECT_EQ(tableNames(master.get()), tableNames(slave.get()));
    EXPECT_EQ(assetNames(master.get()), assetNames(slave.get()));
    EXPECT_EQ(treeText(master.get()), treeText(slave.get()));
  };
  ASSERT_EQ(1, switchOn(master.get())) << takeError();
  expectSlaveState(slave.get(), 1, 1, 0);
  expectSame();

  // From here on the changes go to the master only, one of each kind: records updated, deleted and
  // added, categories added, renamed, moved and deleted, a table created and a field added to it.
  CInterfacePtr<IRecord> rename;
  ASSERT_EQ(kcomSuccess, createRecordInstance(&rename));
  rename->putString(fieldID(master.get(), "AssetRecords", g_fidRecordName), "a renamed");
  ASSERT_EQ(kcomSuccess, table(master.get(), "AssetRecords")->updateRecord(assets[0], rename, nullptr))
      << takeError();
  ASSERT_EQ(kcomSuccess, table(master.get(), "AssetRecords")->deleteRecord(assets[1])) << takeError();
  addAssets(master.get(), {"c"});
  int places = 0, found = 0, people = 0, events = 0;
  ASSERT_EQ(1, master->findCategoryByName(0, "Places", &found, &places));
  ASSERT_EQ(1, master->findCategoryByName(0, "People", &found, &people));
  ASSERT_EQ(1, master->addCategory(0, "Events", &events, nullptr)) << takeError();
  ASSERT_EQ(1, master->setCategoryName(events, "Happenings", nullptr)) << takeError();
  ASSERT_EQ(1, master->setParentCategory(events, places, nullptr)) << takeError();
  ASSERT_EQ(1, master->deleteCategory(people, nullptr)) << takeError();
  CInterfacePtr<ITable> extra;
  ASSERT_EQ(1, master->createTableWithFieldProperties("Extra", &extra)) << takeError();
  ASSERT_EQ(1, master->writeLock());
  ASSERT_EQ(1, master->createField("Extra", 7, "Remark", tFieldType{0u, ""})) << takeError();
  ASSERT_EQ(1, master->writeUnlock(1, __FILE__, __LINE__));
  expectSame();
  // The counts start equal, so it is the lookup of field 7 in the slave that proves the new field
  // arrived.
  int masterFields = 0, slaveFields = 0;
  ASSERT_EQ(1, master->countFields("Extra", &masterFields)) << takeError();
  ASSERT_EQ(1, slave->countFields("Extra", &slaveFields)) << takeError();
  EXPECT_EQ(masterFields, slaveFields);
  CXString name;
  tFieldType type;
  ASSERT_EQ(1, slave->getField("Extra", 7, &name, &type)) << takeError();
  EXPECT_STREQ("Remark", name.getCharBuf());
  // Lets go of the table before it is deleted, so that this test holds no reference to it by then.
  extra = nullptr;
  ASSERT_EQ(1, master->deleteTable("Extra")) << takeError();
  expectSame();

  // The slave keeps what it followed across a close.
  const std::string tree = treeText(slave.get());
  // Without this the handler would keep a reference to the closed slave and go on forwarding to
  // it. The tree was read before the close, for comparison after the reopen.
  handler.slave = nullptr;
  ASSERT_EQ(1, slave->close());
  slave = openCatalogAt(slavePath);
  int damaged = 1;
  ASSERT_EQ(1, slave->isDamaged(&damaged));
  EXPECT_EQ(0, damaged);
  EXPECT_EQ(tree, treeText(slave.get()));
}

// ---- Rebuild from a mirror

// A progress object that also writes down the captions of its runs.
class RebuildProgress : public TestProgress {
 public:
  tResultCode init(const CXString& text, int canCancel, int option) override {
    // Noted for every init, so the list shows the number of runs as well as their texts.
    runs.push_back(utf8Of(text));
    return TestProgress::init(text, canCancel, option);
  }
  std::vector<std::string> runs;
};

class VleDatabaseMirrorRebuildTest : public VleDatabaseMirrorSlaveTest {
 protected:
  void SetUp() override {
    VleDatabaseMirrorSlaveTest::SetUp();
    master = catalogAt(catalog);
    // Master and mirror hold different assets on purpose: "lost" still there means that nothing
    // was rebuilt, and "kept 1" and "kept 2" mean that the content came from the mirror.
    addAssets(master.get(), {"lost"});
    ASSERT_EQ(1, switchOn(master.get())) << takeError();
    // What the mirror holds: other records, and the master's settings.
    mirror = catalogAt(folder.path("Mirror.vkf"));
    addAssets(mirror.get(), {"kept 1", "kept 2"});
    // Gives the mirror the master's settings in the way a real one gets them. It is then a slave,
    // yet hands out a master's "Prefs" again when the rebuild reads from it.
    ASSERT_EQ(
        kcomSuccess,
        mirroringOf(mirror.get())->addTableEntryToMirror(kMirrorMiscTableEntry, "Prefs", handedOutPrefs(master.get())))
        << takeError();
    settings = storedSettings(master.get());
    mirrorID = guidOf(settings, kMirrorIDKey);
    ASSERT_EQ(kcomSuccess, settings->getPack(kConfigurationKey, &configuration));
    handler.source = mirroringOf(mirror.get());
    // Drops the calls of switching on, so the tests see only those of the rebuild.
    handler.control();
    takeError();
    // Time passes only when the engine sleeps: a sleep of 1000 milliseconds moves `now` by 1
    // second and takes no real time. `sleeps` counts the waits.
    master->setMirrorQueueClock({[this] { return now; },
                                 [this](unsigned milliseconds) {
                                   now += milliseconds / 1000.0;
                                   ++sleeps;
                                 }});
  }
  void TearDown() override {
    // Both catalogs go while the handler still exists, so a stop sent by the closing master finds
    // it alive.
    master.reset();
    mirror.reset();
    VleDatabaseMirrorSlaveTest::TearDown();
  }

  MirrorHandler handler;
  tCatalogObject master;
  tCatalogObject mirror;
  CInterfacePtr<IPack> settings;
  CInterfacePtr<IPack> configuration;
  _GUID mirrorID = {};
  double now = 0;
  int sleeps = 0;
};

TEST_F(VleDatabaseMirrorRebuildTest, AQueueThatStandsStillForThirtySecondsFailsTheRebuildWithMirroringOff) {
  handler.queueSize = [] { return 5; };
  EXPECT_EQ(0, master->rebuildFromMirror(mirrorID, kModule, configuration, nullptr));
  EXPECT_EQ(19u, takeError());
  // With one second per sleep, 30 sleeps bring the wait to exactly thirty seconds, which is still
  // allowed. The 31st goes beyond that and the rebuild gives up with error 19.
  EXPECT_EQ(31, sleeps);
  // The handler is asked neither to stop nor to rebuild, yet the master no longer feeds it. The
  // catalog keeps its old content, because emptying it comes only after the wait.
  EXPECT_TRUE(handler.control().empty());
  EXPECT_EQ(0, feeds(master.get()));
  EXPECT_EQ((std::map<int, std::string>{{1, "lost"}}), assetNames(master.get()));
}

TEST_F(VleDatabaseMirrorRebuildTest, ARebuildWaitsUntilTheQueueDrainsThenRefillsTheCatalogAndMirrorsAgain) {
  struct tCase {
    const char* name;
    std::function<long long(double)> size;
    int sleeps;
  };
  const tCase cases[] = {
      {"no queue size", [](double) { return -1LL; }, 0},
      {"drains", [](double t) { return t < 3 ? 5LL : 0LL; }, 3},
      // Every change of the size starts the thirty seconds again.
      {"moves slowly", [](double t) { return t < 20   ? 5LL
                                             : t < 40 ? 4LL
                                                      : 0LL; }, 40},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    now = 0;
    sleeps = 0;
    // Refers to the case and the clock of the current pass, so it has to be set anew for each one.
    handler.queueSize = [&] { return c.size(now); };
    RebuildProgress progress;
    ASSERT_EQ(1, master->rebuildFromMirror(mirrorID, kModule, configuration, &progress)) << takeError();
    EXPECT_EQ(c.sleeps, sleeps);
    // The old feed is stopped before the catalog is refilled, and the new one starts with
    // `initial` 0, because the mirror is the very source of the content. Ending in a running feed
    // is also what lets the next case begin.
    EXPECT_EQ((std::vector<std::string>{"stop 0", "rebuild", "start 0"}), handler.control());
    EXPECT_TRUE(handler.controlIDs().back() == mirrorID);
    EXPECT_EQ(std::vector<std::string>{utf8Of(dbeModuleString(kdbeStrRebuildingFromMirror))}, progress.runs);
    EXPECT_EQ(assetNames(mirror.get()), assetNames(master.get()));
    EXPECT_EQ(1, feeds(master.get()));
    CInterfacePtr<IPack> rebuilt = storedSettings(master.get());
    // The mirror's own record says 'Slav' 1, but its reading side leaves the key out, so the
    // rebuilt catalog is a master again.
    EXPECT_EQ(-1, flagOf(rebuilt, kSlaveKey));
    EXPECT_EQ(1, flagOf(rebuilt, kActiveKey));
  }
}

}  // namespace
