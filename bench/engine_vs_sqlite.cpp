// The catalog engine beside SQLite 3 on the same work, at several catalog
// sizes (default 20,000, 200,000 and 1,000,000 records).
//
// Each of N records has a unique text name, a unique integer and a date,
// each with a sort index, and a keywords text of 4 words out of 20 with a
// word index. The engine works through the catalog database object: a
// catalog with the default layout, its journal on with the commit
// granularity 0, a record table made with createTableWithFieldProperties
// and setIndexing. SQLite works through prepared statements in WAL mode,
// with an FTS5 table for the keywords.
//
// Each side runs in a process of its own (the program started again with
// --side), so that neither side's memory, page cache or allocator state
// weighs on the other's figures; the two run alternately, engine first,
// for each round, and each figure is the median of the rounds. Printed per
// size, one table: per work the engine's figure, SQLite's, and their
// ratio; for the bulk add also the peak memory each side added to its
// process; for the lookups by text the bytes each read from its files (a
// lookup whose pages are not cached reads them), those of the whole process
// and those of the lookups' own thread, and for the lookups by integer the
// latter (the engine's journal finalizer reads the catalog beside them);
// and the size of the
// files, the catalog's after its close and the database's after a
// checkpoint that empties its WAL.
//
// Both work in the folder named by VELMORA_BENCH_DIR, else the current
// folder. Run a Release build:
//   build/release-bench/bench/engine_vs_sqlite [--rounds R] [--lookups L] [--durable D] [records ...]
// One side alone, printing its figures as "name value" lines:
//   build/release-bench/bench/engine_vs_sqlite --side engine|sqlite records lookups durable

#include <spawn.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "BenchComponents.h"
#include "CInterfacePtr.h"
#include "CPrefs.h"
#include "CXString.h"
#include "CatalogBenchSupport.h"
#include "FourCharCode.h"
#include "IDatabase.h"
#include "IFileRef.h"
#include "IIDList.h"
#include "IIntegerIndex.h"
#include "IMasterTable.h"
#include "IPack.h"
#include "IQuery.h"
#include "IRecord.h"
#include "IStringIndex.h"
#include "ITable.h"
#include "ITempFile.h"
#include "SqliteBenchSupport.h"
#include "TestPaths.h"
#include "comsComponentsFactory.h"
#include "configuration/regStore.h"
#include "database/VleDatabaseObject.h"
#include "schema/DefaultLayout.h"
#include "storage/CTempFile.h"
#include "uerErrors.h"
#include "updProductInfo.h"

namespace {

constexpr unsigned kName = 1, kNumber = 2, kDate = 3, kKeywords = 4;
constexpr int kRecordsPerCommit = 1000;
constexpr const char* kWords[20] = {"amber", "birch", "cedar", "dune", "ember", "fjord", "grove",
                                    "heath", "inlet", "jade",  "kelp", "loch",  "moss",  "nook",
                                    "oak",   "pine",  "quay",  "reed", "sage",  "tarn"};

double secondsSince(std::chrono::steady_clock::time_point begin) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

template <class Work>
double timed(Work work) {
  const auto begin = std::chrono::steady_clock::now();
  work();
  return secondsSince(begin);
}

[[noreturn]] void fail(const char* what) {
  unsigned error = 0;
  uerGetError(&error);
  std::fprintf(stderr, "engine_vs_sqlite: %s (error %u)\n", what, error);
  std::exit(1);
}

void check(bool ok, const char* what) {
  if (!ok) fail(what);
}

// ---- Bytes written and read

// The bytes this process has handed to write calls so far, or asked of read
// calls ("wchar:", "rchar:"; every thread's, the finalizer's too), from
// /proc/self/io; or those of the calling thread alone, from
// /proc/thread-self/io.
double ioBytes(const char* counter, const char* source = "/proc/self/io") {
  std::ifstream io(source);
  std::string field;
  double value = 0;
  while (io >> field >> value) {
    if (field == counter) return value;
  }
  return 0;
}
double bytesWritten() { return ioBytes("wchar:"); }
double bytesRead() { return ioBytes("rchar:"); }
double threadBytesRead() { return ioBytes("rchar:", "/proc/thread-self/io"); }
// The processor time the calling thread has had so far, user and system,
// in µs: beside a lookup's time, what it spent waiting (a lock, the disk,
// a processor).
double threadProcessorMicros() {
  struct rusage usage = {};
  getrusage(RUSAGE_THREAD, &usage);
  const auto micros = [](const timeval& t) { return double(t.tv_sec) * 1e6 + double(t.tv_usec); };
  return micros(usage.ru_utime) + micros(usage.ru_stime);
}
// The read calls the calling thread has made so far ("syscr:"): a page the
// engine rebuilds from pending transactions costs one for the base file and
// one for each of their records of the page.
double threadReadCalls() { return ioBytes("syscr:", "/proc/thread-self/io"); }

// ---- Peak memory: the kernel's high-water mark of the resident set, reset
// before each side so that each figure is that side's own.

long statusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::string(field).size());
  }
  return -1;
}

class CPeakMemory {
 public:
  CPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
    m_start = statusKiB("VmRSS:");
  }
  // The peak above the resident set at the start, in MB.
  double addedMB() const { return double(statusKiB("VmHWM:") - m_start) / 1024.0; }

 private:
  long m_start = 0;
};

// ---- The records

struct tRecord {
  std::string name;
  int number = 0;
  unsigned date = 0;
  std::string keywords;
};

std::vector<tRecord> makeRecords(int count) {
  std::mt19937 random(123);
  std::vector<int> numbers(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) numbers[size_t(i)] = i * 7 + 1;
  std::shuffle(numbers.begin(), numbers.end(), random);
  std::vector<tRecord> records(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    tRecord& r = records[size_t(i)];
    char name[40];
    std::snprintf(name, sizeof name, "asset-%08x-%d", unsigned(random()), i);
    r.name = name;
    r.number = numbers[size_t(i)];
    r.date = 3'600'000'000u + unsigned(random() % 100'000'000u);
    std::vector<int> order(20);
    for (int k = 0; k < 20; ++k) order[size_t(k)] = k;
    for (int k = 0; k < 4; ++k) std::swap(order[size_t(k)], order[size_t(k) + random() % size_t(20 - k)]);
    for (int k = 0; k < 4; ++k) r.keywords += std::string(k ? " " : "") + kWords[order[size_t(k)]];
  }
  return records;
}

// ---- A side's figures: one "name value" line each, read by the driver.

void emit(const char* name, double value) {
  std::printf("%s %.6g\n", name, value);
  std::fflush(stdout);
}

double fileMB(const std::filesystem::path& path) {
  std::error_code failed;
  const auto bytes = std::filesystem::file_size(path, failed);
  return failed ? 0 : double(bytes) / (1024.0 * 1024.0);
}

// ---- The engine's side

class CEngineSide {
 public:
  CEngineSide(const std::filesystem::path& path) : m_path(path) {}
  ~CEngineSide() {
    close();
    removeCatalogFiles(m_path);
  }

  // Closes the catalog, which applies its journal to the file.
  void close() {
    if (!m_database) return;
    m_table = nullptr;
    m_browsing = nullptr;
    m_temp = nullptr;
    check(m_database->close(), "the catalog could not be closed");
    m_database->ExternalRelease();
    m_database = nullptr;
  }

  void create() {
    removeCatalogFiles(m_path);
    m_database = new CVleDatabaseObject;
    CDefaultLayout* const layout = new CDefaultLayout;
    CInterfacePtr<IDatabasePrivate> source;
    check(!comFailed(layout->ExternalQueryInterface(IID_IDatabasePrivate, reinterpret_cast<void**>(&source))),
          "no default layout");
    source->Release();  // the layout's own reference goes with the interface's
    check(m_database->cloneFrom(source, fileRef(m_path)), "the catalog could not be made");
    CInterfacePtr<IPack> properties;
    check(!comFailed(createRecPackInstance(&properties)) && !comFailed(properties->putLong("UsJn"_4cc, 1)) &&
              m_database->setCatalogProperties(properties),
          "the journal could not be switched on");
    check(m_database->createTableWithFieldProperties("Bench", &m_table) &&
              !comFailed(m_table->createField(kName, "Name", tFieldType{0, ""})) &&
              !comFailed(m_table->createField(kNumber, "Number", tFieldType{2, ""})) &&
              !comFailed(m_table->createField(kDate, "Date", tFieldType{4, ""})) &&
              !comFailed(m_table->createField(kKeywords, "Keywords", tFieldType{0, ""})) &&
              !comFailed(m_table->setIndexing(kName, 1)) && !comFailed(m_table->setIndexing(kNumber, 1)) &&
              !comFailed(m_table->setIndexing(kDate, 1)) && !comFailed(m_table->setIndexing(kKeywords, 4)),
          "the table could not be made");
    // The table's index files follow its indexing when the table loads:
    // the catalog is opened again, as an application would find it.
    m_table = nullptr;
    check(m_database->close(), "the catalog could not be closed");
    m_database->ExternalRelease();
    m_database = new CVleDatabaseObject;
    check(m_database->initFromPath(fileRef(m_path), 0) && m_database->getTable("Bench", &m_table),
          "the catalog could not be opened again");
    check(!comFailed(m_table->QueryInterface(IID_ITableBrowsing, reinterpret_cast<void**>(&m_browsing))),
          "no table browsing");
    CInterfacePtr<IUnknown> file;
    check(createTempFile(&file) && !comFailed(file->QueryInterface(IID_ITempFile, reinterpret_cast<void**>(&m_temp))),
          "no temporary file");
  }

  // Adds the records in transactions of `perCommit`.
  void add(const std::vector<tRecord>& records, size_t from, size_t to, int perCommit) {
    for (size_t i = from; i < to;) {
      check(m_database->writeLock(), "no write lock");
      for (int k = 0; k < perCommit && i < to; ++k, ++i) addOne(records[i]);
      check(m_database->writeUnlock(1, __FILE__, __LINE__), "a commit failed");
    }
  }

  CInterfacePtr<IIDList> newList() {
    CInterfacePtr<IIDList> list;
    check(!comFailed(m_temp->createIDListFile(&list)), "no ID list");
    return list;
  }

  // The IDs of the records whose field `field` equals the text.
  int searchText(unsigned field, const std::string& text, IIDList* found) {
    CInterfacePtr<IQuery> query = newQuery();
    check(!comFailed(query->appendCondition(kQueryOr, field, nullptr, kQueryFindEqual, CXString(text.c_str()))),
          "no condition");
    return countOf(query, found);
  }
  int searchNumber(int number, IIDList* found) {
    CInterfacePtr<IQuery> query = newQuery();
    check(!comFailed(query->appendCondition(kQueryOr, kNumber, nullptr, kQueryFindEqual, "Long"_4cc,
                                            reinterpret_cast<unsigned char*>(&number), sizeof number)),
          "no condition");
    return countOf(query, found);
  }
  int singleStringSearch(const std::string& text, IIDList* found) {
    check(!comFailed(m_browsing->singleStringSearch(kName, kQueryFindEqual, CXString(text.c_str()), found)),
          "a single string search failed");
    int count = 0;
    found->countIDs(&count);
    return count;
  }
  // The records with both words; their IDs read.
  int searchWords(const char* first, const char* second, IIDList* found, std::vector<int>* ids) {
    CInterfacePtr<IQuery> query = newQuery();
    check(!comFailed(query->appendCondition(kQueryOr, kKeywords, nullptr, kQueryFindContains, CXString(first))) &&
              !comFailed(query->appendCondition(kQueryAnd, kKeywords, nullptr, kQueryFindContains, CXString(second))),
          "no condition");
    const int count = countOf(query, found);
    readIDs(found, count, ids);
    return count;
  }
  void searchAll(IIDList* found) { check(!comFailed(m_table->searchAll(found)), "no list of all records"); }
  // Orders the IDs by the field; the count sorted.
  int sortByText(IIDList* ids) {
    return sortInto<IStringIndex>(ids, kName, kSortIndexString, &ITempFile::createStringIndexFile);
  }
  int sortByNumber(IIDList* ids) {
    return sortInto<IIntegerIndex>(ids, kNumber, kSortIndexSigned32, &ITempFile::createIntegerIndexFile);
  }

 private:
  static CInterfacePtr<IFileRef> fileRef(const std::filesystem::path& path) {
    CInterfacePtr<IFileRef> reference;
    const CXString text(path.c_str());
    check(!comFailed(createFileRefInstance(&reference)) && !comFailed(reference->setNativePath(&text)),
          "no file reference");
    return reference;
  }

  void addOne(const tRecord& r) {
    CInterfacePtr<IRecord> record;
    check(!comFailed(createRecordInstance(&record)), "no record");
    record->putString(kName, CXString(r.name.c_str()));
    record->putInteger(kNumber, r.number);
    record->putDate(kDate, r.date);
    record->putString(kKeywords, CXString(r.keywords.c_str()));
    int id = 0;
    check(!comFailed(m_table->addRecord(record, &id, nullptr)), "an add failed");
  }

  static CInterfacePtr<IQuery> newQuery() {
    CInterfacePtr<IQuery> query;
    check(!comFailed(createQueryInstance(&query)) && !comFailed(query->setTable("Bench")), "no query");
    return query;
  }

  int countOf(IQuery* query, IIDList* found) {
    uerResetError();
    check(!comFailed(m_table->search(query, found)), "a search failed");
    int count = 0;
    found->countIDs(&count);
    return count;
  }

  static void readIDs(IIDList* list, int count, std::vector<int>* ids) {
    ids->resize(size_t(std::max(count, 1)));
    int got = 0;
    check(!comFailed(list->getIDs(0, count, ids->data(), &got)) && got == count, "the IDs could not be read");
  }

  // Sorts the IDs into a new index that `create` makes; its count.
  template <class Index>
  int sortInto(IIDList* ids, unsigned field, tSortIndexType type, tResultCode (ITempFile::*create)(Index**)) {
    CInterfacePtr<Index> target;
    check(!comFailed((m_temp.operator->()->*create)(&target)), "no index to sort into");
    CInterfacePtr<IIDList> left;
    check(!comFailed(m_browsing->sortIDs(ids, field, type, target, &left)), "a sort failed");
    int count = 0;
    target->getCount(&count);
    return count;
  }

  std::filesystem::path m_path;
  CVleDatabaseObject* m_database = nullptr;
  CInterfacePtr<ITable> m_table;
  CInterfacePtr<ITableBrowsing> m_browsing;
  CInterfacePtr<ITempFile> m_temp;
};

// ---- SQLite's side

class CSqliteSide {
 public:
  explicit CSqliteSide(std::string path) : m_path(std::move(path)) {}
  ~CSqliteSide() {
    for (sqlite3_stmt* statement : m_statements) sqlite3_finalize(statement);
    sqlite3_close(m_db);
    removeSqliteFiles(m_path);
  }

  void create(const char* synchronous) {
    removeSqliteFiles(m_path);
    check(sqlite3_open(m_path.c_str(), &m_db) == SQLITE_OK, "no database");
    check(sqliteRun(m_db, "PRAGMA journal_mode=WAL") &&
              sqliteRun(m_db, (std::string("PRAGMA synchronous=") + synchronous).c_str()) &&
              sqliteRun(m_db,
                        "CREATE TABLE records (id INTEGER PRIMARY KEY, name TEXT, number INTEGER, date INTEGER,"
                        " keywords TEXT);"
                        "CREATE INDEX byName ON records(name); CREATE INDEX byNumber ON records(number);"
                        "CREATE INDEX byDate ON records(date);"
                        "CREATE VIRTUAL TABLE words USING fts5(keywords, content='records', content_rowid='id');"),
          "the schema could not be made");
    m_insert = prepare("INSERT INTO records (name, number, date, keywords) VALUES (?, ?, ?, ?)");
    m_insertWords = prepare("INSERT INTO words (rowid, keywords) VALUES (?, ?)");
    m_byName = prepare("SELECT id FROM records WHERE name = ?");
    m_byNumber = prepare("SELECT id FROM records WHERE number = ?");
    m_words = prepare("SELECT rowid FROM words WHERE words MATCH ?");
    m_sortByName = prepare("SELECT id FROM records ORDER BY name");
    m_sortByNumber = prepare("SELECT id FROM records ORDER BY number");
  }

  void synchronous(const char* mode) {
    check(sqliteRun(m_db, (std::string("PRAGMA synchronous=") + mode).c_str()), "no synchronous mode");
  }

  // Copies the WAL into the database and empties it.
  void checkpoint() { check(sqliteRun(m_db, "PRAGMA wal_checkpoint(TRUNCATE)"), "the checkpoint failed"); }

  // Adds the records in transactions of `perCommit` (1: each on its own).
  void add(const std::vector<tRecord>& records, size_t from, size_t to, int perCommit) {
    for (size_t i = from; i < to;) {
      check(sqliteRun(m_db, "BEGIN"), "no transaction");
      for (int k = 0; k < perCommit && i < to; ++k, ++i) addOne(records[i]);
      check(sqliteRun(m_db, "COMMIT"), "a commit failed");
    }
  }

  int byName(const std::string& name) {
    return rows(m_byName, [&] { bindText(m_byName, 1, name); });
  }
  int byNumber(int number) {
    return rows(m_byNumber, [&] { sqlite3_bind_int(m_byNumber, 1, number); });
  }
  int words(const char* first, const char* second, std::vector<int>* ids) {
    const std::string match = std::string(first) + " AND " + second;
    return rows(
        m_words, [&] { bindText(m_words, 1, match); }, ids);
  }
  int sortByName(std::vector<int>* ids) {
    return rows(
        m_sortByName, [] {}, ids);
  }
  int sortByNumber(std::vector<int>* ids) {
    return rows(
        m_sortByNumber, [] {}, ids);
  }

 private:
  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    check(sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) == SQLITE_OK, "a statement did not prepare");
    m_statements.push_back(statement);
    return statement;
  }

  static void bindText(sqlite3_stmt* statement, int at, const std::string& text) {
    sqlite3_bind_text(statement, at, text.data(), int(text.size()), SQLITE_STATIC);
  }

  void addOne(const tRecord& r) {
    bindText(m_insert, 1, r.name);
    sqlite3_bind_int(m_insert, 2, r.number);
    sqlite3_bind_int64(m_insert, 3, r.date);
    bindText(m_insert, 4, r.keywords);
    check(sqlite3_step(m_insert) == SQLITE_DONE && sqlite3_reset(m_insert) == SQLITE_OK, "an insert failed");
    sqlite3_bind_int64(m_insertWords, 1, sqlite3_last_insert_rowid(m_db));
    bindText(m_insertWords, 2, r.keywords);
    check(sqlite3_step(m_insertWords) == SQLITE_DONE && sqlite3_reset(m_insertWords) == SQLITE_OK,
          "a word insert failed");
  }

  // Runs the statement with its bindings; the rows, their IDs kept when asked.
  template <class Bind>
  int rows(sqlite3_stmt* statement, Bind bind, std::vector<int>* ids = nullptr) {
    bind();
    if (ids) ids->clear();
    int count = 0, step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
      if (ids) ids->push_back(sqlite3_column_int(statement, 0));
      ++count;
    }
    check(step == SQLITE_DONE && sqlite3_reset(statement) == SQLITE_OK, "a query failed");
    return count;
  }

  std::string m_path;
  sqlite3* m_db = nullptr;
  std::vector<sqlite3_stmt*> m_statements;
  sqlite3_stmt *m_insert = nullptr, *m_insertWords = nullptr, *m_byName = nullptr, *m_byNumber = nullptr,
               *m_words = nullptr, *m_sortByName = nullptr, *m_sortByNumber = nullptr;
};

// ---- The preferences of a product, in a registry of the benchmark's own.

void usePreferences(const std::filesystem::path& folder) {
  regUsePath((folder / "engine_vs_sqlite.registry").c_str());
  tProductInfo info = {};
  std::snprintf(info.productName, sizeof info.productName, "%s", "VelmoraBench");
  updSetInfo(&info);
}

// Every outermost write unlock commits: set once the engine has loaded its
// configuration, which writes the preferences' defaults.
void commitEveryUnlock() {
  const char* key = nullptr;
  u32 byDefault = 0;
  check(CPrefs::getConfigInfo("JournalGranularity", &key, nullptr, &byDefault) && CPrefs().setPrefInteger(key, 0),
        "the journal granularity could not be set");
}

// The mean time per call of `work` over `rounds` calls, in µs.
template <class Work>
double microsPerCall(int rounds, Work work) {
  return timed([&] {
           for (int i = 0; i < rounds; ++i) work(i);
         }) *
         1e6 / rounds;
}

// The least of `runs` times of `work`, in ms.
template <class Work>
double bestMillis(int runs, Work work) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) best = std::min(best, timed(work));
  return best * 1000;
}

// Both counts of the bytes that `lookups` calls of `work` read, per call,
// in KB: the whole process's as "<name>KB" and the calling thread's own as
// "<name>OwnKB" (what the lookups themselves read, without the engine's
// background writer), with the thread's read calls per call as
// "<name>OwnReads"; the time per call in µs as "<name>", and the thread's
// processor time per call in µs as "<name>Processor".
template <class Work>
void emitLookups(const std::string& name, int lookups, Work work) {
  const double before = bytesRead(), ownBefore = threadBytesRead(), callsBefore = threadReadCalls();
  const double processorBefore = threadProcessorMicros();
  const double micros = microsPerCall(lookups, work);
  // Taken first, so that the counters' own reads stay out of them.
  const double processor = threadProcessorMicros() - processorBefore;
  const double calls = threadReadCalls() - callsBefore;
  const double own = threadBytesRead() - ownBefore, all = bytesRead() - before;
  emit(name.c_str(), micros);
  emit((name + "KB").c_str(), all / 1024 / lookups);
  emit((name + "OwnKB").c_str(), own / 1024 / lookups);
  emit((name + "OwnReads").c_str(), calls / lookups);
  emit((name + "Processor").c_str(), processor / lookups);
}

// ---- Each side's work, in a process of its own

// The size of one run: records in the bulk add, lookups of each kind, and
// durable adds after them.
struct tWork {
  int records = 0;
  int lookups = 0;
  int durable = 0;
};

// The records looked up, the same on both sides.
std::vector<size_t> lookupPicks(const tWork& work) {
  std::mt19937 random(7);
  std::vector<size_t> picks(static_cast<size_t>(work.lookups));
  for (size_t& pick : picks) pick = random() % size_t(work.records);
  return picks;
}

// The most this process has been resident, in MB.
double peakResidentMB() {
  struct rusage usage = {};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

void runEngine(const tWork& work, const std::filesystem::path& folder) {
  check(benchComponentsStarted(ENGINE_VS_SQLITE_COMPONENTS_MODULE), "the framework did not start");
  usePreferences(folder);
  const std::vector<tRecord> records = makeRecords(work.records + work.durable);
  const size_t bulk = size_t(work.records);
  const std::filesystem::path path = folder / "engine_vs_sqlite.vkf";
  CEngineSide engine(path);
  {
    const CPeakMemory peak;
    engine.create();
    commitEveryUnlock();
    emit("add", work.records / timed([&] { engine.add(records, 0, bulk, kRecordsPerCommit); }));
    emit("peak", peak.addedMB());
  }

  const std::vector<size_t> picks = lookupPicks(work);
  CInterfacePtr<IIDList> found = engine.newList();
  int misses = 0;
  emitLookups("text", work.lookups,
              [&](int i) { misses += engine.searchText(kName, records[picks[size_t(i)]].name, found) != 1; });
  emitLookups("number", work.lookups,
              [&](int i) { misses += engine.searchNumber(records[picks[size_t(i)]].number, found) != 1; });
  emit("single", microsPerCall(work.lookups, [&](int i) {
         misses += engine.singleStringSearch(records[picks[size_t(i)]].name, found) != 1;
       }));
  check(misses == 0, "a lookup did not find its record");

  std::vector<int> ids;
  int hits = 0;
  emit("words", bestMillis(5, [&] { hits = engine.searchWords(kWords[2], kWords[11], found, &ids); }));
  emit("hits", hits);

  CInterfacePtr<IIDList> all = engine.newList();
  emit("all", bestMillis(3, [&] { engine.searchAll(all); }));
  int sorted = 0;
  emit("sortText", bestMillis(3, [&] { sorted = engine.sortByText(all); }));
  check(sorted == work.records, "the sort by text lost records");
  emit("sortNumber", bestMillis(3, [&] { sorted = engine.sortByNumber(all); }));
  check(sorted == work.records, "the sort by integer lost records");

  // Durable single adds: a commit per add. What the finalizer writes of
  // these adds after the time ends counts with the close; the share of the
  // commits is what matters.
  const double before = bytesWritten(), readBeforeDurable = bytesRead();
  emit("durable", timed([&] { engine.add(records, bulk, bulk + size_t(work.durable), 1); }) * 1000 / work.durable);
  emit("durableKB", (bytesWritten() - before) / 1024 / work.durable);
  emit("durableReadKB", (bytesRead() - readBeforeDurable) / 1024 / work.durable);

  found = nullptr;
  all = nullptr;
  engine.close();
  emit("fileMB", fileMB(path));

  const std::filesystem::path created = folder / "engine_vs_sqlite_created.vkf";
  emit("create", bestMillis(5, [&] {
         removeCatalogFiles(created);
         check(createJournaledCatalogThenOpen(created), "the catalog could not be made or opened");
       }));
  removeCatalogFiles(created);
  emit("resident", peakResidentMB());
  regUsePath(nullptr);
  std::remove((folder / "engine_vs_sqlite.registry").c_str());
}

void runSqlite(const tWork& work, const std::filesystem::path& folder) {
  const std::vector<tRecord> records = makeRecords(work.records + work.durable);
  const size_t bulk = size_t(work.records);
  const std::string path = (folder / "engine_vs_sqlite.sqlite").string();
  CSqliteSide sqlite(path);
  {
    const CPeakMemory peak;
    sqlite.create("NORMAL");
    emit("add", work.records / timed([&] { sqlite.add(records, 0, bulk, kRecordsPerCommit); }));
    emit("peak", peak.addedMB());
  }

  const std::vector<size_t> picks = lookupPicks(work);
  int misses = 0;
  emitLookups("text", work.lookups, [&](int i) { misses += sqlite.byName(records[picks[size_t(i)]].name) != 1; });
  emitLookups("number", work.lookups, [&](int i) { misses += sqlite.byNumber(records[picks[size_t(i)]].number) != 1; });
  check(misses == 0, "a lookup did not find its record");

  std::vector<int> ids;
  int hits = 0;
  emit("words", bestMillis(5, [&] { hits = sqlite.words(kWords[2], kWords[11], &ids); }));
  emit("hits", hits);
  int sorted = 0;
  emit("sortText", bestMillis(3, [&] { sorted = sqlite.sortByName(&ids); }));
  check(sorted == work.records, "ORDER BY name lost records");
  emit("sortNumber", bestMillis(3, [&] { sorted = sqlite.sortByNumber(&ids); }));
  check(sorted == work.records, "ORDER BY number lost records");

  sqlite.synchronous("FULL");
  const double before = bytesWritten(), readBeforeDurable = bytesRead();
  emit("durable", timed([&] { sqlite.add(records, bulk, bulk + size_t(work.durable), 1); }) * 1000 / work.durable);
  emit("durableKB", (bytesWritten() - before) / 1024 / work.durable);
  emit("durableReadKB", (bytesRead() - readBeforeDurable) / 1024 / work.durable);
  sqlite.checkpoint();
  emit("fileMB", fileMB(path));

  const std::string created = (folder / "engine_vs_sqlite_created.sqlite").string();
  emit("create", bestMillis(5, [&] {
         removeSqliteFiles(created);
         check(createWalDatabaseThenOpen(created), "the database could not be made or opened");
       }));
  removeSqliteFiles(created);
  emit("resident", peakResidentMB());
}

// ---- The driver: both sides at every size, side by side

typedef std::map<std::string, double> tFigures;

// Runs this program again for one side of `work`; the figures it printed.
tFigures runSide(const char* side, const tWork& work) {
  int out[2];
  check(pipe(out) == 0, "no pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  std::string arguments[] = {
      "engine_vs_sqlite",          "--side", side, std::to_string(work.records), std::to_string(work.lookups),
      std::to_string(work.durable)};
  char* argv[std::size(arguments) + 1] = {};
  for (size_t i = 0; i < std::size(arguments); ++i) argv[i] = arguments[i].data();
  pid_t child = 0;
  const bool spawned = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv, environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  tFigures figures;
  FILE* in = fdopen(out[0], "r");
  char name[64];
  double value = 0;
  while (in && std::fscanf(in, "%63s %lf", name, &value) == 2) figures[name] = value;
  if (in) std::fclose(in);
  int status = 0;
  check(spawned && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0,
        "a side's process failed");
  return figures;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  const auto middle = values.begin() + long(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

// Each figure's median over the rounds.
tFigures medians(const std::vector<tFigures>& rounds) {
  std::map<std::string, std::vector<double>> values;
  for (const tFigures& round : rounds)
    for (const auto& [name, value] : round) values[name].push_back(value);
  tFigures result;
  for (const auto& [name, list] : values) result[name] = median(list);
  return result;
}

// One row of a size's table: the engine's figure `name` beside SQLite's
// figure `anchor` (the same name when null).
struct tRow {
  const char* name;
  const char* work;
  const char* unit;
  const char* ratioOf;
  const char* anchor = nullptr;
};

const tRow kRows[] = {
    {"add", "bulk add, 1000 per commit (records/s)", "r/s", "throughput"},
    {"peak", "peak memory added by the bulk add", "MB", "memory"},
    {"text", "exact lookup by text, query + search (us)", "us", "time"},
    {"number", "exact lookup by integer, query + search (us)", "us", "time"},
    {"textKB", "bytes read per text lookup (KB)", "KB", "bytes"},
    {"textOwnKB", "  of which by the lookup's own thread (KB)", "KB", "bytes"},
    {"textOwnReads", "  in read calls per text lookup (thread)", "n", "calls"},
    {"textProcessor", "  the text lookup's thread on the processor (us)", "us", "time"},
    {"numberOwnKB", "bytes the integer lookup's thread read (KB)", "KB", "bytes"},
    {"single", "exact lookup by text, singleStringSearch (us)", "us", "time", "text"},
    {"words", "two-word AND search, IDs read (ms)", "ms", "time"},
    {"sortText", "sort all IDs by text (ms)", "ms", "time"},
    {"sortNumber", "sort all IDs by integer (ms)", "ms", "time"},
    {"durable", "durable single add, WAL FULL (ms)", "ms", "time"},
    {"durableKB", "bytes written per durable add (KB)", "KB", "bytes"},
    {"durableReadKB", "bytes read per durable add (KB)", "KB", "bytes"},
    {"fileMB", "file after close / after checkpoint (MB)", "MB", "size"},
    {"create", "journaled catalog create + open + close (ms)", "ms", "time"},
    {"resident", "process peak resident (MB)", "MB", "memory"},
};

void printTable(const tWork& work, int rounds, const tFigures& engine, const tFigures& sqlite) {
  std::printf("\n%d records, %d lookups, %d durable adds; median of %d round%s\n", work.records, work.lookups,
              work.durable, rounds, rounds == 1 ? "" : "s");
  std::printf("%-46s %16s %16s %10s\n", "work", "engine", "sqlite", "engine/sqlite");
  for (const tRow& row : kRows) {
    const double ours = engine.at(row.name), theirs = sqlite.at(row.anchor ? row.anchor : row.name);
    std::printf("%-46s %12.1f %-3s %12.1f %-3s %9.2fx %s\n", row.work, ours, row.unit, theirs, row.unit,
                theirs > 0 ? ours / theirs : 0.0, row.ratioOf);
  }
  std::printf("  (two-word AND search: %.0f hits; the list of all records for the engine's sorts: %.1f ms)\n",
              engine.at("hits"), engine.at("all"));
  std::fflush(stdout);
}

// Both sides of `work`, alternately, `rounds` times; the table.
void compare(const tWork& work, int rounds) {
  std::vector<tFigures> engine, sqlite;
  for (int round = 0; round < rounds; ++round) {
    engine.push_back(runSide("engine", work));
    sqlite.push_back(runSide("sqlite", work));
    check(engine.back().at("hits") == sqlite.back().at("hits"), "the word searches disagree");
  }
  printTable(work, rounds, medians(engine), medians(sqlite));
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path folder = catalogBenchFolder();
  tWork work;
  work.lookups = 2'000;
  work.durable = 100;
  if (argc == 6 && std::string(argv[1]) == "--side") {
    work = tWork{std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5])};
    check(work.records >= 1000 && work.lookups > 0 && work.durable > 0, "a side needs records, lookups, durable adds");
    const std::string side = argv[2];
    check(side == "engine" || side == "sqlite", "the side is engine or sqlite");
    side == "engine" ? runEngine(work, folder) : runSqlite(work, folder);
    return 0;
  }
  int rounds = 1;
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    int* const option = argument == "--rounds"    ? &rounds
                        : argument == "--lookups" ? &work.lookups
                        : argument == "--durable" ? &work.durable
                                                  : nullptr;
    if (option && i + 1 < argc) {
      *option = std::atoi(argv[++i]);
    } else {
      sizes.push_back(std::atoi(argv[i]));
    }
  }
  if (sizes.empty()) sizes = {20'000, 200'000, 1'000'000};
  const bool sound = rounds > 0 && work.lookups > 0 && work.durable > 0 &&
                     std::all_of(sizes.begin(), sizes.end(), [](int n) { return n >= 1000; });
  check(sound, "usage: engine_vs_sqlite [--rounds R] [--lookups L] [--durable D] [records ...]");
  std::printf("in %s; each side in a process of its own, the two alternately\n", folder.c_str());
  for (const int records : sizes) {
    work.records = records;
    compare(work, rounds);
  }
  return 0;
}
