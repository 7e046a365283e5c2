// The tool as the worker pool's worker against a real served catalog: the
// parent (this test) asks it to catalog folders into the catalog of a
// server program on loopback, reads the acknowledgement, one progress
// frame per event and the closing frame, and checks what the catalog then
// holds through a client of its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "CCatalog.h"
#include "CCatalogerChannel.h"
#include "CInterfacePtr.h"
#include "CItemCollection.h"
#include "CServer.h"
#include "CVelmora.h"
#include "CatalogingListener.h"
#include "ChildProcess.h"
#include "IOrvanErrorInfo.h"
#include "OrvanLib.h"
#include "TestPaths.h"
#include "updProductInfo.h"
#include "COrvanCOM.h"
#include "comRegistry.h"
#include "CXString.h"
#include "CatalogerProtocol.h"
#include "IPack.h"
#include "ServedClient.h"
#include "ServedInstance.h"
#include "ToolFolder.h"
#include "TestErrors.h"
#include "cataloging/WorkerClientProcess.h"
#include "ommMemory.h"

namespace {

constexpr double kWorkerExitSeconds = 20.0;
constexpr int kServedCatalogID = 0;

// The component framework, which the request packs are made by, for the
// length of a test.
class tComponentsScope {
 public:
  tComponentsScope() : m_started(comInit() > 0) {
    if (m_started) comregRegisterModules();
  }
  ~tComponentsScope() {
    if (m_started) comExit();
  }
  bool started() const { return m_started; }

 private:
  const bool m_started;
};

// A cataloging request of `folder` for the instance's administrator.
CInterfacePtr<IPack> catalogRequest(const ServedInstance& instance, const std::string& folder) {
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(1, CCatalogerChannel::buildCatalogOptionPack(
                   CXString(instance.address().c_str()), CXString(ServedInstance::kAdministrator),
                   CXString(ServedInstance::kPassword), CXString(folder.c_str()), CXString("AssetRecords"),
                   kServedCatalogID, CXString(), CXString(), 0, CXString(), nullptr, &pack, 0, CStdSet<int>()))
      << takeError();
  return pack;
}

tCatalogingProgress progressOf(const tFrame& frame) {
  tCatalogingProgress progress;
  unsigned char** handle = nullptr;
  EXPECT_EQ(1, ommNewHdl(u32(frame.payload.size()), 0, &handle));
  if (!handle) return progress;
  std::memcpy(*handle, frame.payload.data(), frame.payload.size());
  EXPECT_EQ(1, CCatalogerChannel::getFromProgressPack(handle, &progress));
  ommDisposeHdl(handle);
  return progress;
}

// What the parent saw of one request.
struct tConversation {
  u32 acknowledgement = 0;
  std::map<int, int> events;  // event: how often
  int firstEvent = -1, lastEvent = -1;
  u32 closing = 0;
};

tConversation converse(tClientWorker& worker, IPack* request) {
  tConversation seen;
  EXPECT_TRUE(worker.send(kCatalogAsset, request));
  seen.acknowledgement = worker.reply().command;
  tFrame frame = worker.reply();
  for (; frame.command == kProgressing; frame = worker.reply()) {
    const tCatalogingProgress progress = progressOf(frame);
    if (seen.firstEvent < 0) seen.firstEvent = progress.event;
    seen.lastEvent = progress.event;
    ++seen.events[progress.event];
  }
  seen.closing = frame.command;
  return seen;
}

}  // namespace

// Two folders on one log-in: every sample becomes a record, the manifest
// beside them (a file no filter reads) fails on its own, and the worker
// ends on the parent's end command. The server's asset-handling set
// leaves counting off, as a set does by default, so no counting event
// comes.
TEST(ServedWorker, CatalogsFoldersIntoAServedCatalogForItsParent) {
  const ServedInstance instance;
  ASSERT_TRUE(instance.serving());
  const std::string first = instance.writeSamples("first", 20), second = instance.writeSamples("second", 5);
  ASSERT_FALSE(first.empty() || second.empty());
  // The parent's side in a child process: the framework that makes its
  // request packs does not start a second time in one process.
  inChildProcess([&] {
    const tComponentsScope components;
    ASSERT_TRUE(components.started());
    tClientWorker worker(instance.root() + "/bin/VelmoraTool", {});
    const struct {
      const std::string& folder;
      int files;
    } requests[] = {{first, 20}, {second, 5}};
    for (const auto& r : requests) {
      SCOPED_TRACE(r.folder);
      const tConversation seen = converse(worker, catalogRequest(instance, r.folder));
      EXPECT_EQ(u32(kCataloging), seen.acknowledgement);
      EXPECT_EQ(kStarted, seen.firstEvent);
      EXPECT_EQ(kFinishedEvent, seen.lastEvent);
      EXPECT_EQ(u32(kFinished), seen.closing);
      EXPECT_EQ((std::map<int, int>{{kStarted, 1}, {kFinishedEvent, 1}, {kAdded, r.files}, {kFailed, 1}}),
                seen.events);
    }
    ASSERT_TRUE(worker.send(kTerminate));
    EXPECT_EQ(0, worker.exitStatus(kWorkerExitSeconds));
  });
  EXPECT_EQ(25, instance.countRecords());
}

// A client's cataloging run and its update of the new records go through
// the library's pool to a tool it starts, which works on the served
// catalog for the client's log-in.
TEST(ServedWorker, AClientsRunAndUpdateGoThroughThePoolToTheTool) {
  const ServedInstance instance;
  ASSERT_TRUE(instance.serving());
  const std::string samples = instance.writeSamples("samples", 20);
  ASSERT_FALSE(samples.empty());
  // The pool's tool starts from the client's folder, the instance's copy,
  // which is given back the configurable filter that the copy leaves out.
  std::error_code copied;
  std::filesystem::copy_file(std::string(VELMORA_TOOL_APP_DIR) + "/lib/Filters/ConfigurableImport.so",
                             instance.root() + "/lib/Filters/ConfigurableImport.so", copied);
  ASSERT_FALSE(copied) << copied.message();
  asClient(
      [&] {
        const CInterfacePtr<CServer> server = administratorConnection(instance);
        CInterfacePtr<CCatalog> catalog;
        int id = -1;
        ASSERT_TRUE(server);
        ASSERT_EQ(1, server->findCatalogID(CXString(ServedInstance::kCatalog), &id)) << takeError();
        ASSERT_EQ(1, server->openCatalog(id, &catalog)) << takeError();

        tCountingListener cataloged;
        CInterfacePtr<IOrvanErrorList> errors;
        EXPECT_EQ(1, CVelmora::g_catalogerManager.catalogAssets(kServedRun, catalog, CXString("AssetRecords"),
                                                                CXString(samples.c_str()), CXString(), CXString(), 0,
                                                                CStdSet<int>(), &cataloged, 0, &errors))
            << takeError();
        // The samples' manifest, a file of no known format, is cataloged by the
        // configurable filter of the pool's tool.
        EXPECT_EQ((std::map<int, int>{{kStarted, 1}, {kFinishedEvent, 1}, {kAdded, 21}}), cataloged.events);

        CInterfacePtr<CItemCollection> records;
        ASSERT_EQ(1, catalog->newItemCollection(CXString("AssetRecords"), 1, &records)) << takeError();
        tCountingListener updated;
        errors = nullptr;
        EXPECT_EQ(1, CVelmora::g_catalogerManager.updateItems(kServedRun, records, cataloged.records, 1, 1, CXString(),
                                                              CXString(), 0, nullptr, &updated, &errors))
            << takeError();
        EXPECT_EQ((std::map<int, int>{{kStarted, 1}, {kFinishedEvent, 1}, {kUpdated, 21}}), updated.events);
        records = nullptr;
        catalog = nullptr;
        server->reset();
      },
      instance.root());
  EXPECT_EQ(21, instance.countRecords());
}


namespace {

// The lines of `text` that start with `tag` and a tab, split at tabs.
std::vector<std::vector<std::string>> linesTagged(const std::string& text, char tag) {
  std::vector<std::vector<std::string>> found;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.size() < 2 || line[0] != tag || line[1] != '\t') continue;
    std::vector<std::string> fields;
    std::istringstream parts(line);
    for (std::string field; std::getline(parts, field, '\t');) fields.push_back(field);
    found.push_back(fields);
  }
  return found;
}

}  // namespace

// The tool's own commands on the served catalog, as a user types them:
// -catalog of the sample folders adds a record per file, and -update of
// those records with -force and -includecontained updates each of them.
TEST(ServedTool, CatalogsAndUpdatesTheServedCatalogFromTheCommandLine) {
  const ServedInstance instance{sampleImagesOnly()};
  ASSERT_TRUE(instance.serving());
  const std::string samples = instance.writeSamples("samples", 20);
  ASSERT_FALSE(samples.empty());
  const std::vector<std::string> login = {"-server", instance.address(), "-user", ServedInstance::kAdministrator,
                                          "-catname", ServedInstance::kCatalog};
  const std::vector<std::string> environment = {std::string("VELMORA_PASSWORD=") + ServedInstance::kPassword};
  const std::string tool = instance.root() + "/bin/VelmoraTool";

  std::vector<std::string> catalog = {"-catalog"};
  catalog.insert(catalog.end(), login.begin(), login.end());
  for (const char* folder : {"Family", "Trips", "Work"}) catalog.push_back(samples + "/" + folder);
  const tToolRun cataloged = runProgram(tool, catalog, environment);
  EXPECT_EQ(0, cataloged.status) << cataloged.err;
  const std::vector<std::vector<std::string>> added = linesTagged(cataloged.out, 'A');
  ASSERT_EQ(20u, added.size()) << cataloged.out;
  EXPECT_EQ(20, instance.countRecords());

  std::vector<std::string> update = {"-update", "-force", "-includecontained"};
  update.insert(update.end(), login.begin(), login.end());
  for (const std::vector<std::string>& line : added) update.push_back(line.back());
  const tToolRun updated = runProgram(tool, update, environment);
  EXPECT_EQ(0, updated.status) << updated.err;
  // Per record the run's line "U <name> <id>", then the command's "U <id>".
  std::vector<std::string> runLines, resultLines;
  for (const std::vector<std::string>& line : linesTagged(updated.out, 'U'))
    (line.size() == 3 ? runLines : resultLines).push_back(line.back());
  std::vector<std::string> ids;
  for (const std::vector<std::string>& line : added) ids.push_back(line.back());
  EXPECT_EQ(ids, runLines) << updated.out;
  EXPECT_EQ(ids, resultLines) << updated.out;
  EXPECT_EQ(std::string::npos, updated.err.find("Error:")) << updated.err;
  EXPECT_EQ(20, instance.countRecords());
}

namespace {

// The tool's -catalog of `paths` into the instance's catalog, logged in as
// its administrator.
tToolRun catalogPaths(const ServedInstance& instance, const std::vector<std::string>& paths) {
  std::vector<std::string> arguments = {"-catalog", "-server",  instance.address(),      "-user",
                                        ServedInstance::kAdministrator, "-catname", ServedInstance::kCatalog};
  arguments.insert(arguments.end(), paths.begin(), paths.end());
  const std::vector<std::string> environment = {std::string("VELMORA_PASSWORD=") + ServedInstance::kPassword};
  return runProgram(instance.root() + "/bin/VelmoraTool", arguments, environment);
}

// The closing lines of a run ("<argument>: <n> added, ..."), in order.
std::vector<std::string> closingLines(const tToolRun& run) {
  std::vector<std::string> closing;
  std::istringstream lines(run.err);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(" updated, ") != std::string::npos) closing.push_back(line);
  }
  return closing;
}

}  // namespace

// Files given one by one are cataloged as a folder's are, each with its
// closing line, in the order given: consecutive files share a run, a file
// whose name an earlier one of the run has starts the next run, and a
// path that is neither file nor folder keeps a run of its own.
TEST(ServedTool, CatalogsFileArgumentsEachWithItsLine) {
  const ServedInstance instance{sampleImagesOnly()};
  ASSERT_TRUE(instance.serving());
  const std::string samples = instance.writeSamples("samples", 12);
  ASSERT_FALSE(samples.empty());
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(samples + "/Family")) {
    if (entry.is_regular_file()) files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 3u);
  // A copy under the name of the first file, its content made another
  // picture's, so that it is no duplicate.
  const std::string sameName = samples + "/again/" + fs::path(files.front()).filename().string();
  fs::create_directories(samples + "/again");
  fs::copy_file(fs::directory_iterator(samples + "/Trips/Coast")->path(), sameName);
  const std::string missing = samples + "/no such file.jpg";

  std::vector<std::string> paths = files;
  paths.push_back(sameName);
  paths.push_back(missing);
  paths.push_back(samples + "/Work");
  const tToolRun run = catalogPaths(instance, paths);
  EXPECT_EQ(255, run.status) << run.err;
  const std::vector<std::string> closing = closingLines(run);
  std::vector<std::string> expected;
  for (const std::string& file : files) expected.push_back(file + ": 1 added, 0 updated, 0 ignored, 0 failed");
  expected.push_back(sameName + ": 1 added, 0 updated, 0 ignored, 0 failed");
  ASSERT_EQ(expected.size() + 2, closing.size()) << run.err;
  EXPECT_EQ(expected, std::vector<std::string>(closing.begin(), closing.begin() + long(expected.size())));
  EXPECT_EQ(0u, closing[expected.size()].rfind(missing + ": 0 added", 0)) << closing[expected.size()];
  EXPECT_EQ(0u, closing.back().rfind(samples + "/Work: ", 0)) << closing.back();
  size_t work = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(samples + "/Work")) {
    if (entry.is_regular_file()) ++work;
  }
  EXPECT_EQ(files.size() + 1 + work, linesTagged(run.out, 'A').size()) << run.out;
  EXPECT_EQ(int(files.size() + 1 + work), instance.countRecords());
}

// Consecutive folders share one run, whose lines name the files alone:
// each folder's closing line still counts the files below it and none of
// another's (here one folder holds a text file beside its pictures).
TEST(ServedTool, CatalogsConsecutiveFoldersEachWithItsLine) {
  const ServedInstance instance;
  ASSERT_TRUE(instance.serving());
  const std::string samples = instance.writeSamples("samples", 12);
  ASSERT_FALSE(samples.empty());
  std::ofstream(samples + "/Work/notes.txt") << "a text file";
  namespace fs = std::filesystem;
  std::vector<std::string> folders, expected;
  int files = 0;
  for (const char* folder : {"/Family", "/Trips", "/Work"}) {
    folders.push_back(samples + folder);
    int below = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(samples + folder))
      below += entry.is_regular_file();
    ASSERT_GT(below, 0) << folder;
    files += below;
    expected.push_back(samples + folder + ": " + std::to_string(below) + " added, 0 updated, 0 ignored, 0 failed");
  }
  const tToolRun run = catalogPaths(instance, folders);
  EXPECT_EQ(0, run.status) << run.err;
  EXPECT_EQ(expected, closingLines(run)) << run.err;
  EXPECT_EQ(size_t(files), linesTagged(run.out, 'A').size()) << run.out;
  EXPECT_EQ(files, instance.countRecords());
}

namespace {

constexpr char kConverterName[] = "Tool Test Converter";
constexpr char kConverterID[] = "{3D5A7C19-6E2B-4F80-A4D1-95C0B8E2F713}";

// The served copy with the tests' converter among its asset stores, and
// `count` samples cataloged into its catalog by the tool.
struct tConvertingInstance {
  explicit tConvertingInstance(unsigned count) {
    if (!instance.serving()) return;
    std::error_code error;
    std::filesystem::copy_file(VELMORA_TOOL_CONVERTER_MODULE,
                               instance.root() + "/lib/AssetStores/" +
                                   std::filesystem::path(VELMORA_TOOL_CONVERTER_MODULE).filename().string(),
                               error);
    EXPECT_FALSE(error) << error.message();
    const std::string samples = instance.writeSamples("samples", count);
    // The samples' manifest is a file that no filter reads: it fails alone.
    cataloged = run({"-catalog", samples});
    for (const std::vector<std::string>& line : linesTagged(cataloged.out, 'A')) {
      names.push_back(line[1]);
      records.push_back(line.back());
    }
  }
  // The tool run with the login of the administrator before `arguments`
  // after the command.
  tToolRun run(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin() + 1, {"-server", instance.address(), "-user", ServedInstance::kAdministrator,
                                             "-catname", ServedInstance::kCatalog});
    return runProgram(instance.root() + "/bin/VelmoraTool", arguments,
                      {std::string("VELMORA_PASSWORD=") + ServedInstance::kPassword});
  }
  std::string folder(const std::string& name) const {
    const std::string path = instance.root() + "/" + name;
    std::filesystem::create_directory(path);
    return path;
  }

  const ServedInstance instance;
  tToolRun cataloged;  // the samples' cataloging, which a failing case shows
  std::vector<std::string> names, records;
};

}  // namespace

// -convert of records and -convertFiles of paths through the converter
// that -module names, and -doassetaction of a record: each argument's
// result line, its file, and the failures of a module or an action that
// does not exist.
TEST(ServedTool, ConvertsRecordsAndFilesAndRunsAssetActionsFromTheCommandLine) {
  const tConvertingInstance served(2);
  ASSERT_TRUE(served.instance.serving());
  ASSERT_EQ(2u, served.records.size()) << served.cataloged.out << served.cataloged.err;

  const std::string out = served.folder("converted");
  const tToolRun converted =
      served.run({"-convert", "-module", kConverterName, "-destination", out, served.records[0], served.records[1]});
  EXPECT_EQ(0, converted.status) << converted.err;
  const std::vector<std::vector<std::string>> results = linesTagged(converted.out, 'V');
  ASSERT_EQ(2u, results.size()) << converted.out;
  for (size_t i = 0; i < results.size(); ++i) {
    EXPECT_EQ(served.records[i], results[i][1]);
    EXPECT_EQ(out + "/" + served.names[i], results[i][2]);
    EXPECT_TRUE(std::filesystem::exists(results[i][2]));
  }

  // A module name in other letter case names no module: every argument
  // fails.
  const tToolRun unknown = served.run(
      {"-convert", "-module", "tool test converter", "-destination", out, served.records[0], served.records[1]});
  EXPECT_EQ(255, unknown.status);
  EXPECT_TRUE(linesTagged(unknown.out, 'V').empty()) << unknown.out;
  EXPECT_NE(std::string::npos, unknown.err.find("Error: ")) << unknown.err;

  // Files convert without the server: its address reaches nothing.
  const std::string files = served.folder("files");
  const tToolRun filesConverted = runProgram(
      served.instance.root() + "/bin/VelmoraTool",
      {"-convertFiles", "-server", "127.0.0.1:1", "-module", kConverterID, "-destination", files, results[0][2]});
  EXPECT_EQ(0, filesConverted.status) << filesConverted.err;
  EXPECT_EQ("V\t" + results[0][2] + "\t" + files + "/" + served.names[0] + "\n", filesConverted.out);

  // An action the set does not define fails the record, after the catalog
  // opened.
  const tToolRun action =
      served.run({"-doassetaction", "-assetaction", "No such action", "-destination", out, served.records[0]});
  EXPECT_EQ(255, action.status);
  EXPECT_EQ("", action.out);
  EXPECT_NE(std::string::npos, action.err.find("Error: ")) << action.err;
}

// -convertFiles through the pixel converter of the installation, named by
// its class ID: a sample photo becomes a PNG file beside the others of the
// destination, named after it.
TEST(ServedTool, ConvertsAFileIntoPNGThroughThePixelConverter) {
  const ServedInstance instance;
  ASSERT_TRUE(instance.serving());
  const std::string samples = instance.writeSamples("samples", 1);
  std::string photo;
  for (const std::filesystem::directory_entry& entry : std::filesystem::recursive_directory_iterator(samples))
    if (entry.path().extension() == ".jpg") photo = entry.path().string();
  ASSERT_FALSE(photo.empty());
  const std::string files = instance.root() + "/converted";
  std::filesystem::create_directory(files);
  const tToolRun converted = instance.runProgram(
      "VelmoraTool", {"-convertFiles", "-server", "127.0.0.1:1", "-module", "{6244BF10-976D-11D3-9F4F-0080AD783050}",
                      "-parameters", "Format=PNG", "-destination", files, photo});
  EXPECT_EQ(0, converted.status) << converted.err;
  const std::string png = files + "/" + std::filesystem::path(photo).stem().string() + ".png";
  EXPECT_EQ("V\t" + photo + "\t" + png + "\n", converted.out);
  std::ifstream file(png, std::ios::binary);
  char signature[8] = {};
  file.read(signature, sizeof signature);
  EXPECT_EQ(std::string("\x89PNG\r\n\x1A\n", 8), std::string(signature, sizeof signature));
}

// The pool's worker converts a record of the served catalog for its parent:
// the acknowledgement, the converted file's path as one text with its NUL,
// and the closing frame.
TEST(ServedWorker, ConvertsARecordForItsParent) {
  const tConvertingInstance served(1);
  ASSERT_TRUE(served.instance.serving());
  ASSERT_EQ(1u, served.records.size()) << served.cataloged.out << served.cataloged.err;
  const std::string out = served.folder("converted");
  inChildProcess([&] {
    const tComponentsScope components;
    ASSERT_TRUE(components.started());
    tClientWorker worker(served.instance.root() + "/bin/VelmoraTool", {});
    CInterfacePtr<IPack> request;
    // {3D5A7C19-6E2B-4F80-A4D1-95C0B8E2F713}
    const _GUID converter = {0x3D5A7C19, 0x6E2B, 0x4F80, {0xA4, 0xD1, 0x95, 0xC0, 0xB8, 0xE2, 0xF7, 0x13}};
    ASSERT_EQ(1, CCatalogerChannel::buildConvertAssetOptionPack(
                     CXString(served.instance.address().c_str()), CXString(ServedInstance::kAdministrator),
                     CXString(ServedInstance::kPassword), CXString("AssetRecords"), kServedCatalogID,
                     std::stoi(served.records[0]), CXString(), CXString(out.c_str()), CXString(), converter, CXString(),
                     CXString(), nullptr, &request, 0, 0))
        << takeError();
    ASSERT_TRUE(worker.send(kConvert, request));
    EXPECT_EQ(u32(kConverting), worker.reply().command);
    const tFrame result = worker.reply();
    EXPECT_EQ(u32(kProgressing), result.command) << errorNumberOf(result);
    const std::string path = out + "/" + served.names[0];
    EXPECT_EQ(std::vector<unsigned char>(path.c_str(), path.c_str() + path.size() + 1), result.payload);
    EXPECT_EQ(u32(kFinished), worker.reply().command);
    EXPECT_TRUE(std::filesystem::exists(path));
    ASSERT_TRUE(worker.send(kTerminate));
    EXPECT_EQ(0, worker.exitStatus(kWorkerExitSeconds));
  });
}
