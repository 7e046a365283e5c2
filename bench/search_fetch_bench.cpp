// Listing what a search found, beside SQLite on the same rows in the same
// run, at several catalog sizes (default 10,000 and 100,000 records).
//
// Each size gets a private copy of this build's application folder with a
// catalog of the photo template (VelmoraMakeCatalog), filled in process
// through the engine with generated photo records, and an SQLite database
// of the same rows (the same columns and values, an index on the size).
// Then:
// - in process, the engine's table read of 10,000 of the records with five
//   fields (asset name, data size, pixel x and y, modification date), each
//   value read out of its record, 1,024 records a read as the collection
//   server's frames read them (and, for comparison, one read a record),
//   beside SQLite's prepared select of the same five columns of the same
//   rows stepped through and read;
// - served, the whole processes: `VelmoraSearch -fields` of those five
//   fields for a query that finds every record, and `sqlite3 -separator
//   '<tab>'` printing the same table (the same header, dates, order: the
//   outputs are compared byte for byte); and the paths only, the tool's
//   default, beside sqlite3 printing the same lines. The two run
//   alternately, each figure the median of the rounds, with each
//   process's peak resident memory and the server's own over all rounds.
//
// Work goes to VELMORA_BENCH_DIR (else the current folder). Run a Release
// build made with the benchmarks:
//   build/release/bench/search_fetch_bench [--rounds R] [--app <folder>] [records ...]
// --app serves and searches with the programs of another application
// folder (another build's, for figures before and after a change); the
// in-process figures are always this build's engine.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "BenchComponents.h"
#include "BenchFolder.h"
#include "BenchMedian.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "IDatabase.h"
#include "IFileRef.h"
#include "IIDList.h"
#include "IMasterTable.h"
#include "IRecord.h"
#include "ITable.h"
#include "ITempFile.h"
#include "SqliteBenchSupport.h"
#include "TestPaths.h"
#include "comsComponentsFactory.h"
#include "configuration/regStore.h"
#include "database/VleDatabaseObject.h"
#include "storage/CTempFile.h"
#include "uerErrors.h"
#include "updProductInfo.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr char kPassword[] = "search-fetch-bench";
constexpr char kCatalog[] = "Bench";
constexpr char kColumns[] = "Asset name,Asset data size,Pixel x,Pixel y,Asset modification date";
constexpr char kQuery[] = "\"Asset data size\" >= 0";
// The records the in-process read takes.
constexpr int kReadRecords = 10'000;
constexpr int kRecordsPerCommit = 1000;
// In a list of requested fields: the record's categories are left out.
constexpr unsigned kWithoutCategories = 0xFFFFFFF3;

[[noreturn]] void fail(const std::string& what) {
  unsigned error = 0;
  uerGetError(&error);
  std::fprintf(stderr, "search_fetch_bench: %s (error %u)\n", what.c_str(), error);
  std::exit(1);
}

void check(bool ok, const std::string& what) {
  if (!ok) fail(what);
}

double secondsSince(std::chrono::steady_clock::time_point begin) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

// ---- The rows

struct tPhoto {
  std::string name, folder, format, software;
  int size = 0, width = 0, height = 0;
  unsigned modified = 0, created = 0;
};

std::vector<tPhoto> makePhotos(int count) {
  static const char* const kPlaces[] = {"harbour", "lantern", "glacier", "orchard", "bridge", "market", "dune", "fjord"};
  static const char* const kYears[] = {"2019", "2020", "2021", "2022", "2023", "2024"};
  std::mt19937 random(340);
  std::vector<tPhoto> photos(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    tPhoto& p = photos[size_t(i)];
    const char* const place = kPlaces[random() % std::size(kPlaces)];
    p.name = std::string(place) + " " + kPlaces[random() % std::size(kPlaces)] + " " + std::to_string(i) + ".jpg";
    p.folder = std::string("/Volumes/Photos/") + kYears[random() % std::size(kYears)] + "/" + place + "/" +
               std::to_string(1 + random() % 12);
    p.format = "JPEG Image";
    p.software = "Camera firmware 1." + std::to_string(random() % 10);
    p.size = int(40'000 + random() % 6'000'000);
    p.width = int(640 + 16 * (random() % 300));
    p.height = int(480 + 16 * (random() % 200));
    p.created = 1'550'000'000u + unsigned(random() % 150'000'000u);
    p.modified = p.created + unsigned(random() % 1'000'000u);
  }
  return photos;
}

// ---- Processes

struct tRun {
  double seconds = 0;
  double peakMB = 0;
};

// Runs `arguments` with standard output to `output` and `environment` added
// to this process's, and waits: its time and peak resident memory. This
// process only starts it; it runs it in one more process (--measure), as
// small as a freshly started program is, because a child's peak is never
// less than what the process that started it held at that moment.
tRun runProgram(const std::vector<std::string>& arguments, const std::string& output,
                const std::vector<std::string>& environment = {}) {
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string report = output + ".measure";
  std::vector<std::string> launch = {self, "--measure", output};
  launch.insert(launch.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv, envp;
  for (const std::string& argument : launch) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  for (char** variable = environ; *variable; ++variable) envp.push_back(*variable);
  for (const std::string& variable : environment) envp.push_back(const_cast<char*>(variable.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, report.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t child = 0;
  const bool started = posix_spawn(&child, argv[0], &files, nullptr, argv.data(), envp.data()) == 0;
  posix_spawn_file_actions_destroy(&files);
  int status = 0;
  check(started && waitpid(child, &status, 0) == child, "could not run " + arguments[0]);
  check(WIFEXITED(status) && WEXITSTATUS(status) == 0, arguments[0] + " failed; its output is in " + output);
  tRun run;
  std::ifstream(report) >> run.seconds >> run.peakMB;
  return run;
}

// --measure: runs the program with standard output to `output` and prints
// its seconds and peak resident memory in MB; the program's exit status.
int measureProgram(const char* output, char** argv) {
  const auto begin = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    const int out = open(output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = open("/dev/null", O_RDONLY);
    if (out < 0 || in < 0 || dup2(out, 1) < 0 || dup2(in, 0) < 0) _exit(127);
    execv(argv[0], argv);
    _exit(127);
  }
  int status = 0;
  struct rusage usage = {};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return 1;
  std::printf("%.6f %.3f\n", secondsSince(begin), double(usage.ru_maxrss) / 1024.0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

long statusKiB(pid_t pid, const char* field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
  }
  return -1;
}

unsigned freePort() {
  // The kernel's pick for a socket bound to port 0, given back at once.
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  const bool bound = socket >= 0 && bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0;
  close(socket);
  check(bound, "no free port");
  return ntohs(address.sin_port);
}

// ---- The engine's side, in process

CInterfacePtr<IFileRef> fileRef(const fs::path& path) {
  CInterfacePtr<IFileRef> reference;
  const CXString text(path.c_str());
  check(!comFailed(createFileRefInstance(&reference)) && !comFailed(reference->setNativePath(&text)),
        "no file reference");
  return reference;
}

class CEngineCatalog {
 public:
  explicit CEngineCatalog(const fs::path& path) {
    m_database = new CVleDatabaseObject;
    check(m_database->initFromPath(fileRef(path), 0) && m_database->getTable("AssetRecords", &m_table),
          "the catalog could not be opened");
    CInterfacePtr<IMasterTable> master;
    check(!comFailed(m_database->ExternalQueryInterface(IID_IMasterTable, reinterpret_cast<void**>(&master))),
          "no master table");
    for (const _GUID* field : {&g_fidAssetName, &g_fidFolderName, &g_fidRecordName, &g_fidFileFormat,
                               &g_fidCreatingSoftware, &g_fidAssetDataSize, &g_fidPixelX, &g_fidPixelY,
                               &g_fidAssetModificationDate, &g_fidAssetCreationDate}) {
      unsigned id = 0;
      int found = 0;
      check(!comFailed(master->getByGlobalID(CXString("AssetRecords"), *field, &id, &found)) && found,
            "the layout lacks a field of the records");
      m_fields.push_back(id);
    }
    CInterfacePtr<IUnknown> file;
    check(createTempFile(&file) && !comFailed(file->QueryInterface(IID_ITempFile, reinterpret_cast<void**>(&m_temp))),
          "no temporary file");
  }
  ~CEngineCatalog() {
    m_table = nullptr;
    m_temp = nullptr;
    check(m_database->close(), "the catalog could not be closed");
    m_database->ExternalRelease();
  }

  void add(const std::vector<tPhoto>& photos) {
    for (size_t i = 0; i < photos.size();) {
      check(m_database->writeLock(), "no write lock");
      for (int k = 0; k < kRecordsPerCommit && i < photos.size(); ++k, ++i) addOne(photos[i]);
      check(m_database->writeUnlock(1, __FILE__, __LINE__), "a commit failed");
    }
  }

  std::vector<int> ids() {
    CInterfacePtr<IIDList> all;
    int count = 0, got = 0;
    check(!comFailed(m_temp->createIDListFile(&all)) && !comFailed(m_table->searchAll(all)) &&
              !comFailed(all->countIDs(&count)),
          "no list of the records");
    std::vector<int> ids(size_t(std::max(count, 1)));
    check(!comFailed(all->getIDs(0, count, ids.data(), &got)) && got == count, "the IDs could not be read");
    ids.resize(size_t(got));
    return ids;
  }

  // Reads the records of `ids` with the five fields, each value read out,
  // one read a record or `kBatch` records a read (as the collection
  // server's frames read them); the sum of the numbers, so that nothing
  // is left unread.
  long long readFive(const std::vector<int>& ids, bool batched) {
    CInterfacePtr<IIDList> fields;
    check(!comFailed(createMemIDListInstance(&fields)), "no field list");
    for (const size_t index : {0, 5, 6, 7, 8}) fields->addID(int(m_fields[index]), nullptr, nullptr);
    // The five fields alone: the record's categories are not asked for.
    fields->addID(int(kWithoutCategories), nullptr, nullptr);
    CInterfacePtr<ITableBrowsing> browsing;
    check(!comFailed(m_table->QueryInterface(IID_ITableBrowsing, reinterpret_cast<void**>(&browsing))),
          "no browsing table");
    long long sum = 0;
    std::vector<IRecord*> records(kBatch);
    for (size_t first = 0; first < ids.size(); first += kBatch) {
      const int count = int(std::min(ids.size() - first, kBatch));
      bool read = true;
      if (batched) {
        read = !comFailed(browsing->getRecords(ids.data() + first, count, fields, records.data()));
      } else {
        for (int i = 0; i < count && read; ++i) {
          read = !comFailed(m_table->getRecord(ids[first + size_t(i)], fields, &records[size_t(i)]));
        }
      }
      check(read, "a record could not be read");
      for (int i = 0; i < count; ++i) {
        CInterfacePtr<IRecord> record;
        IRecord** slot = &record;
        *slot = records[size_t(i)];
        sum += valuesOf(record);
      }
    }
    return sum;
  }

 private:
  static constexpr size_t kBatch = 1024;

  long long valuesOf(IRecord* record) {
    CXString name;
    int size = 0, x = 0, y = 0;
    unsigned date = 0;
    check(record && !comFailed(record->getString(m_fields[0], &name)) &&
              !comFailed(record->getInteger(m_fields[5], &size)) && !comFailed(record->getInteger(m_fields[6], &x)) &&
              !comFailed(record->getInteger(m_fields[7], &y)) && !comFailed(record->getDate(m_fields[8], &date)),
          "a record could not be read");
    return size + x + y + date + name.length();
  }

  void addOne(const tPhoto& p) {
    CInterfacePtr<IRecord> record;
    check(!comFailed(createRecordInstance(&record)), "no record");
    record->putString(m_fields[0], CXString(p.name.c_str()));
    record->putString(m_fields[1], CXString(p.folder.c_str()));
    record->putString(m_fields[2], CXString(p.name.c_str()));
    record->putString(m_fields[3], CXString(p.format.c_str()));
    record->putString(m_fields[4], CXString(p.software.c_str()));
    record->putInteger(m_fields[5], p.size);
    record->putInteger(m_fields[6], p.width);
    record->putInteger(m_fields[7], p.height);
    record->putDate(m_fields[8], p.modified);
    record->putDate(m_fields[9], p.created);
    int id = 0;
    check(!comFailed(m_table->addRecord(record, &id, nullptr)), "an add failed");
  }

  CVleDatabaseObject* m_database = nullptr;
  CInterfacePtr<ITable> m_table;
  CInterfacePtr<ITempFile> m_temp;
  std::vector<unsigned> m_fields;
};

// ---- SQLite's side

class CSqliteRows {
 public:
  explicit CSqliteRows(const std::string& path) {
    removeSqliteFiles(path);
    check(sqlite3_open(path.c_str(), &m_db) == SQLITE_OK &&
              sqliteRun(m_db,
                        "CREATE TABLE records (id INTEGER PRIMARY KEY, name TEXT, folder TEXT, recordName TEXT,"
                        " format TEXT, software TEXT, size INTEGER, px INTEGER, py INTEGER, modified INTEGER,"
                        " created INTEGER); CREATE INDEX bySize ON records(size);"),
          "the SQLite database could not be made");
  }
  ~CSqliteRows() { sqlite3_close(m_db); }

  void add(const std::vector<tPhoto>& photos) {
    sqlite3_stmt* insert = prepare(
        "INSERT INTO records (name, folder, recordName, format, software, size, px, py, modified, created)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    check(sqliteRun(m_db, "BEGIN"), "no transaction");
    for (const tPhoto& p : photos) {
      int at = 1;
      for (const std::string* text : {&p.name, &p.folder, &p.name, &p.format, &p.software}) {
        sqlite3_bind_text(insert, at++, text->data(), int(text->size()), SQLITE_STATIC);
      }
      for (const long long number : {(long long)p.size, (long long)p.width, (long long)p.height,
                                     (long long)p.modified, (long long)p.created}) {
        sqlite3_bind_int64(insert, at++, number);
      }
      check(sqlite3_step(insert) == SQLITE_DONE && sqlite3_reset(insert) == SQLITE_OK, "an insert failed");
    }
    check(sqliteRun(m_db, "COMMIT"), "the rows could not be committed");
    sqlite3_finalize(insert);
  }

  // The five columns of the first `rows` rows that the size index finds,
  // each read; the sum of the numbers.
  long long readFive(int rows) {
    sqlite3_stmt* select = prepare("SELECT name, size, px, py, modified FROM records WHERE size >= 0 LIMIT ?");
    sqlite3_bind_int(select, 1, rows);
    long long sum = 0;
    int step = 0;
    while ((step = sqlite3_step(select)) == SQLITE_ROW) {
      sum += sqlite3_column_int64(select, 1) + sqlite3_column_int64(select, 2) + sqlite3_column_int64(select, 3) +
             sqlite3_column_int64(select, 4) + sqlite3_column_bytes(select, 0) +
             (sqlite3_column_text(select, 0) ? 0 : 1);
    }
    check(step == SQLITE_DONE, "the select failed");
    sqlite3_finalize(select);
    return sum;
  }

 private:
  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    check(sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) == SQLITE_OK, "a statement did not prepare");
    return statement;
  }

  sqlite3* m_db = nullptr;
};

// What sqlite3 prints for the tool's table and for its paths: the same
// lines in the same order (the paths compared as bytes, as the tool does).
const char kSqliteTable[] =
    "SELECT name AS \"Asset name\", size AS \"Asset data size\", px AS \"Pixel x\", py AS \"Pixel y\","
    " strftime('%Y-%m-%dT%H:%M:%S', modified, 'unixepoch', 'localtime') AS \"Asset modification date\""
    " FROM records WHERE size >= 0 ORDER BY folder || '/' || name, id";
const char kSqlitePaths[] =
    "SELECT count(*) || ' found' FROM records WHERE size >= 0;"
    " SELECT folder || '/' || name FROM records WHERE size >= 0 ORDER BY 1, id";

// ---- One size

struct tFigures {
  double engineMs = 0, engineOneByOneMs = 0, sqliteMs = 0;
  std::vector<double> toolTable, sqliteTable, toolPaths, sqlitePaths;
  double toolTablePeak = 0, toolPathsPeak = 0, sqliteTablePeak = 0;
  long serverPeakKiB = 0, serverIdleKiB = 0;
  bool tablesEqual = false, pathsEqual = false;
};

class CInstance {
 public:
  CInstance(const fs::path& folder, const fs::path& app, int records)
      : m_root(folder / ("records-" + std::to_string(records))) {
    std::error_code ignored;
    fs::remove_all(m_root, ignored);
    fs::create_directories(m_root);
    fs::copy(app, m_root / "app", fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    fs::remove(m_root / "app/conf/known_servers");
    m_port = freePort();
    runProgram({bin("VelmoraMakeCatalog"), "-port", std::to_string(m_port), "-admin", "admin", kCatalog},
               (m_root / "make.out").string(), passwordVariable());
  }
  ~CInstance() { stopServer(); }

  fs::path catalogPath() const { return m_root / "app/catalogs" / (std::string(kCatalog) + ".vkf"); }
  fs::path path(const std::string& name) const { return m_root / name; }
  std::string bin(const char* program) const { return (m_root / "app/bin" / program).string(); }
  static std::vector<std::string> passwordVariable() { return {std::string("VELMORA_PASSWORD=") + kPassword}; }

  void startServer() {
    const std::string out = (m_root / "server.out").string();
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    const std::string program = bin("VelmoraServer");
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    check(posix_spawn(&m_server, program.c_str(), &files, nullptr, argv, environ) == 0, "no server");
    posix_spawn_file_actions_destroy(&files);
    for (int i = 0; i < 600 && fileText(out).find("Velmora server started") == std::string::npos; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    check(fileText(out).find("Velmora server started") != std::string::npos, "the server did not start");
  }
  void stopServer() {
    if (m_server <= 0) return;
    kill(m_server, SIGTERM);
    int status = 0;
    waitpid(m_server, &status, 0);
    m_server = 0;
  }
  pid_t server() const { return m_server; }

  std::vector<std::string> search(bool fields) const {
    std::vector<std::string> arguments = {bin("VelmoraSearch"), "-server", "localhost:" + std::to_string(m_port),
                                          "-user",           "admin",   "-catname",
                                          kCatalog};
    if (fields) {
      arguments.push_back("-fields");
      arguments.push_back(kColumns);
    }
    arguments.push_back(kQuery);
    return arguments;
  }

 private:
  fs::path m_root;
  unsigned m_port = 0;
  pid_t m_server = 0;
};

tFigures measure(const fs::path& folder, const fs::path& app, int records, int rounds) {
  tFigures figures;
  CInstance instance(folder, app, records);
  const std::vector<tPhoto> photos = makePhotos(records);
  const std::string database = instance.path("rows.sqlite").string();
  {
    CSqliteRows rows(database);
    rows.add(photos);
    CEngineCatalog catalog(instance.catalogPath());
    catalog.add(photos);
    std::vector<int> ids = catalog.ids();
    check(int(ids.size()) == records, "the catalog lacks records");
    ids.resize(size_t(std::min(records, kReadRecords)));
    std::vector<double> engine, oneByOne, sqlite;
    long long engineSum = 0, oneByOneSum = 0, sqliteSum = 0;
    for (int round = 0; round < rounds; ++round) {
      auto begin = std::chrono::steady_clock::now();
      engineSum = catalog.readFive(ids, true);
      engine.push_back(secondsSince(begin) * 1e3);
      begin = std::chrono::steady_clock::now();
      sqliteSum = rows.readFive(int(ids.size()));
      sqlite.push_back(secondsSince(begin) * 1e3);
      begin = std::chrono::steady_clock::now();
      oneByOneSum = catalog.readFive(ids, false);
      oneByOne.push_back(secondsSince(begin) * 1e3);
    }
    check(engineSum > 0 && sqliteSum > 0 && oneByOneSum == engineSum, "nothing was read, or the reads differ");
    figures.engineMs = median(engine);
    figures.engineOneByOneMs = median(oneByOne);
    figures.sqliteMs = median(sqlite);
  }

  instance.startServer();
  figures.serverIdleKiB = statusKiB(instance.server(), "VmRSS:");
  std::ofstream("/proc/" + std::to_string(instance.server()) + "/clear_refs") << "5";
  const std::string toolOut = instance.path("tool.out").string(), sqliteOut = instance.path("sqlite.out").string();
  const std::vector<std::string> sqliteTable = {SQLITE3_PROGRAM, "-header", "-separator", "\t", database,
                                                kSqliteTable};
  const std::vector<std::string> sqlitePaths = {SQLITE3_PROGRAM, "-separator", "\t", database, kSqlitePaths};
  for (int round = 0; round < rounds; ++round) {
    tRun run = runProgram(instance.search(true), toolOut, CInstance::passwordVariable());
    figures.toolTable.push_back(run.seconds * 1e3);
    figures.toolTablePeak = std::max(figures.toolTablePeak, run.peakMB);
    run = runProgram(sqliteTable, sqliteOut);
    figures.sqliteTable.push_back(run.seconds * 1e3);
    figures.sqliteTablePeak = std::max(figures.sqliteTablePeak, run.peakMB);
    if (round == 0) figures.tablesEqual = fileText(toolOut) == fileText(sqliteOut);
    run = runProgram(instance.search(false), toolOut, CInstance::passwordVariable());
    figures.toolPaths.push_back(run.seconds * 1e3);
    figures.toolPathsPeak = std::max(figures.toolPathsPeak, run.peakMB);
    run = runProgram(sqlitePaths, sqliteOut);
    figures.sqlitePaths.push_back(run.seconds * 1e3);
    if (round == 0) figures.pathsEqual = fileText(toolOut) == fileText(sqliteOut);
  }
  figures.serverPeakKiB = statusKiB(instance.server(), "VmHWM:");
  instance.stopServer();
  return figures;
}

void print(int records, const tFigures& f) {
  const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0; };
  const double toolTable = median(f.toolTable), sqliteTable = median(f.sqliteTable);
  const double toolPaths = median(f.toolPaths), sqlitePaths = median(f.sqlitePaths);
  std::printf("%d records\n", records);
  std::printf("  in process, %d records, five fields: engine %.1f ms, SQLite %.1f ms, ratio %.2f"
              " (a read a record: %.1f ms, ratio %.2f)\n",
              std::min(records, kReadRecords), f.engineMs, f.sqliteMs, ratio(f.engineMs, f.sqliteMs),
              f.engineOneByOneMs, ratio(f.engineOneByOneMs, f.sqliteMs));
  std::printf("  VelmoraSearch -fields %.0f ms (peak %.1f MB), sqlite3 %.0f ms (peak %.1f MB), ratio %.2f%s\n",
              toolTable, f.toolTablePeak, sqliteTable, f.sqliteTablePeak, ratio(toolTable, sqliteTable),
              f.tablesEqual ? "" : "  (the outputs differ)");
  std::printf("  VelmoraSearch paths %.0f ms (peak %.1f MB), sqlite3 %.0f ms, ratio %.2f%s\n", toolPaths,
              f.toolPathsPeak, sqlitePaths, ratio(toolPaths, sqlitePaths), f.pathsEqual ? "" : "  (the outputs differ)");
  std::printf("  server: %.1f MB resident when idle, %.1f MB at its peak over the searches\n",
              double(f.serverIdleKiB) / 1024.0, double(f.serverPeakKiB) / 1024.0);
  std::fflush(stdout);
}

// The preferences of a product, in a registry of the benchmark's own.
void usePreferences(const fs::path& folder) {
  regUsePath((folder / "search_fetch_bench.registry").c_str());
  tProductInfo info = {};
  std::snprintf(info.productName, sizeof info.productName, "%s", "VelmoraBench");
  updSetInfo(&info);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::string(argv[1]) == "--measure") return measureProgram(argv[2], argv + 3);
  int rounds = 5;
  fs::path app = SEARCH_FETCH_BENCH_APP_DIR;
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--rounds" && i + 1 < argc) {
      rounds = std::atoi(argv[++i]);
    } else if (std::string(argv[i]) == "--app" && i + 1 < argc) {
      app = fs::absolute(argv[++i]);
    } else {
      sizes.push_back(std::atoi(argv[i]));
    }
  }
  if (sizes.empty()) sizes = {10'000, 100'000};
  check(rounds > 0 && std::all_of(sizes.begin(), sizes.end(), [](int n) { return n > 0; }),
        "usage: search_fetch_bench [--rounds R] [--app <folder>] [records ...]");
  const fs::path folder = catalogBenchFolder() / "search_fetch_bench";
  fs::create_directories(folder);
  check(benchComponentsStarted(SEARCH_FETCH_BENCH_COMPONENTS_MODULE), "the framework did not start");
  usePreferences(folder);
  std::printf("in %s, the programs of %s; %d rounds, the tool and sqlite3 alternately, medians\n", folder.c_str(),
              app.c_str(), rounds);
  for (const int records : sizes) print(records, measure(folder, app, records, rounds));
  return 0;
}
