// Writes the seed corpora of the request fuzzers: the requests that the
// system's own client proxies send (the table, string-list and record
// browser proxies and their listener registrations), recorded from those
// proxies as they talk to a server target of this program's that records
// every message; the notifications and replies their servers send back;
// and, for the servers whose clients need a whole session, runs of every
// code with the packs of their tests' forms. Run by fuzz/make_seed_corpora
// beside seed_corpora.
//
// Usage: request_seeds <output folder>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "FuzzRequestCodes.h"
#include "IFileRef.h"
#include "IPack.h"
#include "IQuery.h"
#include "IRecord.h"
#include "ITarget.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "options/OptionSets.h"
#include "options/OptionsFiles.h"
#include "osFileSpec.h"
#include "tables/RecordBrowserClient.h"
#include "tables/ServerTargetList.h"
#include "tables/StringListTableClient.h"
#include "tables/TableClient.h"
#include "uerErrors.h"

namespace fs = std::filesystem;

namespace {

fs::path g_output;

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "request_seeds: %s failed\n", what);
  std::exit(1);
}

void seed(const char* target, const std::string& name, const std::string& bytes) {
  const fs::path folder = g_output / target;
  fs::create_directories(folder);
  std::ofstream(folder / name, std::ios::binary) << bytes;
}

std::string bytesOf(IPack* pack) {
  if (!pack) return "";
  unsigned size = 0;
  require(pack->getSize(&size) == kcomSuccess, "pack size");
  std::string bytes(size, '\0');
  require(pack->copyToBuffer(reinterpret_cast<unsigned char*>(bytes.data()), &size) == kcomSuccess, "pack bytes");
  return bytes;
}

// A server target that keeps every message a proxy sends it and answers
// none, as a server that has not been reached: the proxy's request is
// whole, its reply missing.
class CRecordingServer final : public ITarget {
 public:
  struct tMessage {
    unsigned code;
    std::string pack;
  };

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_ITarget) return kcomFailure;
    *out = static_cast<ITarget*>(this);
    return kcomSuccess;
  }
  u32 AddRef() override { return 2; }
  u32 Release() override { return 1; }
  tResultCode sendAndWait(unsigned code, IPack* data, IMessageSink*, IPack**, ITarget**, unsigned) override {
    messages.push_back({code, bytesOf(data)});
    return kcomFailure;
  }
  tResultCode sendAndWait_longTask(unsigned code, IPack* data, IMessageSink* sink, IPack** reply, ITarget** target,
                                   unsigned timeout) override {
    return sendAndWait(code, data, sink, reply, target, timeout);
  }
  tResultCode sendAndForget(unsigned code, IPack* data, IMessageSink*) override {
    messages.push_back({code, bytesOf(data)});
    return kcomSuccess;
  }
  tResultCode sendForceQuit() override { return kcomFailure; }
  tResultCode isConnected(int* answer) override {
    *answer = 1;
    return kcomSuccess;
  }
  tResultCode getConnectionManager(IConnectionManager**) override { return kcomFailure; }
  tResultCode getPeerTargetID(int*) override { return kcomFailure; }
  tResultCode getAddressString(CXString*) override { return kcomFailure; }
  tResultCode getHostAddressString(CXString*) override { return kcomFailure; }

  // The messages as a run of the fuzzer that reads `codes`, each with the
  // bytes `between` its choice and its length; taken away.
  template <size_t kCount>
  std::string takeRun(const unsigned (&codes)[kCount], const std::string& between = "") {
    std::string run;
    for (const tMessage& message : messages) {
      const unsigned choice = fuzz_codes::choiceOf(codes, message.code);
      require(choice < kCount, "a recorded code the fuzzer chooses");
      run += fuzz_codes::requestBytes(choice, between, message.pack);
    }
    messages.clear();
    return run;
  }

  std::vector<tMessage> messages;
};

CInterfacePtr<IRecord> namedRecord(const char* name) {
  CInterfacePtr<IRecord> record;
  require(createRecordInstance(&record) == kcomSuccess, "record");
  require(record->putString(3, CXString(name)) == kcomSuccess, "record name");
  require(record->putInteger(4, 42) == kcomSuccess, "record number");
  return record;
}

CInterfacePtr<IPack> packOf(std::initializer_list<std::pair<u32, int>> longs) {
  CInterfacePtr<IPack> pack;
  require(createRecPackInstance(&pack) == kcomSuccess, "pack");
  for (const auto& [key, value] : longs) require(pack->putLong(key, value) == kcomSuccess, "long item");
  return pack;
}

// A local listener of a proxy: it only has to exist.
class CListener final : public IUnknown {
 public:
  tResultCode QueryInterface(const _GUID&, void** out) override {
    *out = this;
    return kcomSuccess;
  }
  u32 AddRef() override { return 2; }
  u32 Release() override { return 1; }
};

// The table proxy's requests: the record operations, the field list, and
// the registration of its sink while it has a listener.
void tableSeeds(CRecordingServer* server) {
  using fuzz_codes::kTableRequests;
  auto* table = new CTableClient;
  require(table->init(server) == 1, "table proxy");
  unsigned count = 0;
  CInterfacePtr<IRecord> record, stored;
  CInterfacePtr<IPack> fields;
  table->countRecords(-2, &count);
  table->countRecords(7, &count);
  seed("table_request_fuzzer", "counts", server->takeRun(kTableRequests));
  table->addRecord(namedRecord("Added"), &stored);
  CInterfacePtr<IRecord> changes = namedRecord("Changed");
  changes->setID(1);
  table->updateRecord(changes, &stored);
  table->getRecord(1, CStdSet<unsigned>(), &record);
  CStdSet<unsigned> some;
  some.add(3);
  table->getRecord(1, some, &record);
  table->updateFormulaFields(1, some, 1);
  table->deleteRecord(1);
  seed("table_request_fuzzer", "records", server->takeRun(kTableRequests));
  CInterfacePtr<IQuery> query;
  require(createQueryInstance(&query) == kcomSuccess, "query");
  table->updateRecordsByQuery(query, namedRecord("By query"));
  table->deleteRecordsByQuery(query);
  seed("table_request_fuzzer", "by_query", server->takeRun(kTableRequests));
  table->getAllFieldDefinitions(&fields);
  CListener listener;
  table->registerUpdateInterface(IID_IUnknown, &listener);
  table->unregisterUpdateInterface(IID_IUnknown, &listener);
  std::string listeners;
  for (const auto& message : server->messages) {
    if (message.code == kgdbTPListenerList) listeners += fuzz_codes::requestBytes(0, "", message.pack);
  }
  seed("listener_request_fuzzer", "register_and_leave", listeners);
  seed("table_request_fuzzer", "fields_and_listeners", server->takeRun(kTableRequests));
  table->ExternalRelease();

  // The hang found by fuzzing: new field IDs until the table's entry in
  // the master table has to grow.
  std::string newIDs;
  for (int i = 0; i < 100; ++i) {
    newIDs += fuzz_codes::requestBytes(fuzz_codes::choiceOf(kTableRequests, kgdbTPMakeNewFieldID), "", "");
  }
  seed("table_request_fuzzer", "many_new_field_ids", newIDs);
}

// The string-list and record-browser proxies' requests; the first byte of
// a remote_list_request_fuzzer input chooses the list (1) or the browser.
void listSeeds(CRecordingServer* server) {
  auto* list = new CStringListTableClient;
  require(list->init(server) == 1, "list proxy");
  server->messages.clear();  // the registration of its sink
  int count = 0, id = 0, inLanguage = 0;
  CXString text, name;
  const CXString entry("Entry");
  list->countEntries(&count);
  list->getIndEntry(0, 0, &id, &text, &inLanguage);
  list->getEntryByID(1, 0, &text, &inLanguage);
  list->getName(&name);
  seed("remote_list_request_fuzzer", "list_reads", "\1" + server->takeRun(fuzz_codes::kListRequests));
  list->appendEntry(0, &entry, &id);
  list->insertEntry(0, &entry, 0, &id);
  list->insertEntryAtEntry(0, &entry, 1, kDirectionBefore, &id);
  list->appendEntryGivenID(0, &entry, 9);
  list->insertEntryGivenID(0, &entry, 0, 10);
  list->insertEntryAtEntryGivenID(0, &entry, 1, kDirectionAfter, 11);
  list->updateEntry(1, 0, &entry);
  list->deleteEntry(0);
  list->deleteEntryByID(9);
  seed("remote_list_request_fuzzer", "list_changes", "\1" + server->takeRun(fuzz_codes::kListRequests));
  list->ExternalRelease();
  server->messages.clear();

  auto* browser = new CRecordBrowserClient;
  require(browser->init(server) == 1, "browser proxy");
  CInterfacePtr<IRecord> record;
  browser->countRecords(&count);
  browser->getFirstRecord(&record);
  browser->getNextRecord(&record);
  seed("remote_list_request_fuzzer", "browse", std::string(1, '\0') + server->takeRun(fuzz_codes::kBrowserRequests));
  browser->ExternalRelease();
}

// What the servers send the proxies: record and field notifications of a
// table, entry notifications of a list, and the browser's replies (the
// first byte chooses the proxy: 0 table, 1 list, 2 browser).
void notificationSeeds() {
  using namespace fuzz_codes;
  CInterfacePtr<IPack> record;
  require(namedRecord("Notified")->getIPack(&record) == kcomSuccess, "record pack");
  CInterfacePtr<IPack> added = packOf({{kgdbTPRecordIDKey, 5}, {kgdbTPRecordCountKey, 6}});
  require(added->putPack(kgdbTPRecordPackKey, record) == kcomSuccess, "record item");
  CInterfacePtr<IPack> field = packOf({{kgdbTPFieldIDKey, 3}, {kgdbTPIndexingKey, 1}});
  require(field->putGUID(kgdbTPFieldGUIDKey, g_fidRecordName) == kcomSuccess &&
              field->putString(kgdbTPFieldNameKey, CXString("Name")) == kcomSuccess,
          "field items");
  const auto request = [](const auto& codes, unsigned code, IPack* pack) {
    return requestBytes(choiceOf(codes, code), "", bytesOf(pack));
  };
  seed("client_notification_fuzzer", "table",
       std::string(1, '\0') + request(kTableNotifications, kgdbTPRecordAdded, added) +
           request(kTableNotifications, kgdbTPRecordUpdated, added) +
           request(kTableNotifications, kgdbTPFieldAdded, field) +
           request(kTableNotifications, kgdbTPFieldUpdated, field) +
           request(kTableNotifications, kgdbTPRecordDeleted, packOf({{kgdbTPRecordIDKey, 5}})) +
           request(kTableNotifications, kgdbTPFieldDeleted, field) +
           request(kTableNotifications, kgdbTPClose, nullptr));
  CInterfacePtr<IPack> entry = packOf({{kgdbSLEntryIDKey, 4}, {kgdbSLPositionKey, 0}});
  seed("client_notification_fuzzer", "list",
       "\1" + request(kListNotifications, kgdbSLEntryAdded, entry) +
           request(kListNotifications, kgdbSLEntryUpdated, entry) +
           request(kListNotifications, kgdbSLEntriesChanged, packOf({})) +
           request(kListNotifications, kgdbSLEntryDeleted, entry) + request(kListNotifications, kgdbSLClose, nullptr));
  seed("client_notification_fuzzer", "browser",
       "\2" + request(kBrowserCalls, kBrowserCount, packOf({{kgdbRBCountKey, 2}})) +
           request(kBrowserCalls, kBrowserFirst, record) + request(kBrowserCalls, kBrowserNext, record));
}

// Runs of every choice byte a request fuzzer may read (each picks a code
// of its table), with no pack, an empty one and one of the items the
// servers' requests carry most: IDs, a count, a name and a nested record.
// `prefix` is the input's leading byte, `between` the caller byte, and
// the choices run from `firstChoice`.
void everyCodeSeeds(const char* target, const std::string& name, const std::string& prefix, const std::string& between,
                    unsigned firstChoice = 0) {
  CInterfacePtr<IPack> record;
  require(namedRecord("Seed")->getIPack(&record) == kcomSuccess, "record pack");
  CInterfacePtr<IPack> items = packOf({{1, 1}, {2, 0}, {31, 1}, {"ID  "_4cc, 1}});
  require(items->putString("Name"_4cc, CXString("Seed")) == kcomSuccess && items->putPack(47, record) == kcomSuccess,
          "items");
  const std::pair<const char*, std::string> forms[] = {
      {"without_pack", ""}, {"empty_pack", bytesOf(packOf({}))}, {"items", bytesOf(items)}};
  for (const auto& [form, pack] : forms) {
    std::string run = prefix;
    for (unsigned choice = firstChoice; choice < firstChoice + 64; ++choice) {
      run += fuzz_codes::requestBytes(choice, between, pack);
    }
    seed(target, name + "_" + form, run);
  }
}

// Option files as the options store writes them, in both forms (the first
// byte of an options_file_fuzzer input: 0 the XML file, 1 its binary
// cache): a list of two sets with their names, module, default mark and
// values, and an empty list.
void optionsFileSeeds() {
  const fs::path folder = fs::temp_directory_path() / "request_seeds_options";
  fs::create_directories(folder);
  const auto written = [&](IPack* list, bool xml) {
    const fs::path path = folder / (xml ? "Collections.xml" : "Collections.pack");
    CInterfacePtr<IFileRef> file;
    const CXString native(path.c_str());
    require(createFileRefInstance(&file) == kcomSuccess && file->setNativePath(&native) == kcomSuccess, "file");
    require((xml ? saveToXMLFile(list, file) : saveToBinFile(list, file)) == 1, "option file");
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  CInterfacePtr<IPack> list;
  require(createListPackInstance(&list) == kcomSuccess, "list");
  for (const char* name : {"Standard", "Trip"}) {
    CInterfacePtr<IPack> set = packOf({{kDefaultSetKey, name[0] == 'S'}, {"Cols"_4cc, 4}});
    require(set->putString(kSetNameKey, CXString(name)) == kcomSuccess &&
                set->putGUID(kModulePreferenceKey, NULL_GUID) == kcomSuccess && list->appendPack(set) == kcomSuccess,
            "set");
  }
  CInterfacePtr<IPack> empty;
  require(createListPackInstance(&empty) == kcomSuccess, "empty list");
  seed("options_file_fuzzer", "two-sets.xml", "\0" + written(list, true));
  seed("options_file_fuzzer", "two-sets.pack", "\1" + written(list, false));
  seed("options_file_fuzzer", "empty.xml", "\0" + written(empty, true));
  fs::remove_all(folder);
}

}  // namespace

int main(int argc, char** argv) {
  require(argc == 2, "usage: request_seeds <output folder>");
  g_output = argv[1];
  require(comInit() == 1, "framework");
  const osFileSpec components(REQUEST_SEEDS_COMPONENTS_MODULE);
  require(comregRegisterModule(&components) == 1, "components");
  uerSetMode(kuerModeSilent);
  CRecordingServer server;
  tableSeeds(&server);
  listSeeds(&server);
  notificationSeeds();
  optionsFileSeeds();
  // The leading byte chooses the table and the release, the release, or
  // the receiver; the caller bytes an administrator where there is one.
  everyCodeSeeds("collection_request_fuzzer", "records_8_1", std::string(1, '\4'), "");
  everyCodeSeeds("collection_request_fuzzer", "categories_8_1", std::string(1, '\5'), "");
  everyCodeSeeds("options_request_fuzzer", "current", std::string(1, '\1'), std::string(1, '\0'));
  everyCodeSeeds("root_catalog_message_fuzzer", "root", "", std::string(1, '\1'));
  everyCodeSeeds("root_catalog_message_fuzzer", "catalog", "", std::string(1, '\1'), 0x80);
  everyCodeSeeds("user_admin_request_fuzzer", "administrator", "", std::string(1, '\0'));
  everyCodeSeeds("asset_store_message_fuzzer", "manager", std::string(1, '\1'), "");
  everyCodeSeeds("asset_store_message_fuzzer", "access", std::string(1, '\0'), "");
  return 0;
}
