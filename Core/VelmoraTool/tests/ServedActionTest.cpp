// Asset actions on records of a served catalog, run by the tool: as the
// worker of a parent (the test), which reads the acknowledgement, the one
// text of what the action made and the closing frame; as the worker of a
// client's pool, which hands the produced files back; and from the command
// line. The actions are shared asset actions of the server, which a client
// of the test stores through the options store, over the native file
// store's saver and the processors of the action tests' modules, which the
// test places among the copy's asset stores.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ActionPlugIns.h"
#include "CAsset.h"
#include "CAssetActions.h"
#include "CAssetCollection.h"
#include "CCatalog.h"
#include "CCatalogerChannel.h"
#include "CInterfacePtr.h"
#include "CItemCollection.h"
#include "CMultiItemCollection.h"
#include "CPreferences.h"
#include "CServer.h"
#include "CVelmoraSession.h"
#include "CXString.h"
#include "CatalogerProtocol.h"
#include "FourCharCode.h"
#include "IAssetStore.h"
#include "IPack.h"
#include "ItemIdentifier.h"
#include "ServedClient.h"
#include "ServedInstance.h"
#include "TestErrors.h"
#include "ToolFolder.h"
#include "cataloging/WorkerClientProcess.h"
#include "support/PackObjects.h"

namespace fs = std::filesystem;

namespace {

constexpr int kServedCatalogID = 0;
constexpr double kWorkerExitSeconds = 20.0;
// Each record's file saved into the destination as it is.
constexpr char kCopyAction[] = "Copy into folder";
// Each record's file processed into "<name>.p", held until the file
// "go" of the copy exists, then saved into the destination.
constexpr char kHeldAction[] = "Process and copy";

struct tLevel {
  _GUID module;
  std::string parameters;  // 'Parm' of its 'Conf', none when empty
};

CInterfacePtr<IPack> levels(const std::vector<tLevel>& chain) {
  CInterfacePtr<IPack> list = newList();
  for (size_t position = 0; position < chain.size(); ++position) {
    CInterfacePtr<IPack> entry = newRec();
    entry->putLong("Pos "_4cc, int(position));
    entry->putString("UID "_4cc, CXString(chain[position].module));
    entry->putLong("ShUI"_4cc, 0);
    if (!chain[position].parameters.empty()) {
      CInterfacePtr<IPack> conf = newRec();
      conf->putString("Parm"_4cc, CXString(chain[position].parameters.c_str()));
      entry->putPack("Conf"_4cc, conf);
    }
    list->appendPack(entry);
  }
  return list;
}

// The served copy with the action modules among its asset stores, `count`
// samples cataloged into its catalog by the tool, and the two actions
// stored as shared asset actions.
struct tActionInstance {
  explicit tActionInstance(unsigned count) {
    if (!instance.serving()) return;
    std::error_code error;
    fs::copy_file(ACTION_PLUG_INS_MODULE,
                  instance.root() + "/lib/AssetStores/" + fs::path(ACTION_PLUG_INS_MODULE).filename().string(), error);
    EXPECT_FALSE(error) << error.message();
    const std::string samples = instance.writeSamples("samples", count);
    const tToolRun cataloged = run({"-catalog", samples});
    std::istringstream lines(cataloged.out);
    // "A <name> ... <record ID>" per added file.
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("A\t", 0) != 0) continue;
      const size_t nameEnd = line.find('\t', 2);
      names.push_back(line.substr(2, nameEnd - 2));
      records.push_back(std::stoi(line.substr(line.rfind('\t') + 1)));
    }
    EXPECT_EQ(count, records.size()) << cataloged.out << cataloged.err;
  }

  // The tool run with the administrator's log-in after the command.
  tToolRun run(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin() + 1, {"-server", instance.address(), "-user", ServedInstance::kAdministrator,
                                             "-catname", ServedInstance::kCatalog});
    return runProgram(instance.root() + "/bin/VelmoraTool", arguments,
                      {std::string("VELMORA_PASSWORD=") + ServedInstance::kPassword});
  }
  std::string path(const std::string& name) const { return instance.root() + "/" + name; }
  // The paths of the records' files saved into `folder`, each name with
  // `suffix`, in the records' order.
  std::vector<std::string> saved(const std::string& folder, const std::string& suffix) const {
    std::vector<std::string> files;
    for (const std::string& name : names) files.push_back(folder + "/" + name + suffix);
    return files;
  }
  std::string folder(const std::string& name) const {
    fs::create_directory(path(name));
    return path(name);
  }

  // A connection of the administrator's client; null when it fails.
  CInterfacePtr<CServer> connect() const {
    CInterfacePtr<CServer> server;
    EXPECT_EQ(1, CServer::openConnection(CXString(instance.address().c_str()), CXString(ServedInstance::kAdministrator),
                                         CXString(ServedInstance::kPassword), nullptr, &server))
        << takeError();
    return server;
  }

  // Stores the actions as the administrator's client.
  void storeActions() const {
    const CInterfacePtr<CServer> server = connect();
    CInterfacePtr<CVelmoraSession> session;
    CInterfacePtr<CPreferences> preferences;
    CInterfacePtr<CAssetActions> actions;
    ASSERT_TRUE(server);
    ASSERT_EQ(1, server->getVelmoraSession(&session)) << takeError();
    ASSERT_EQ(1, session->getPreferences(&preferences)) << takeError();
    ASSERT_EQ(1, preferences->getAssetActions(&actions)) << takeError();
    const std::vector<tLevel> saver = {{CLSID_MultiPlatformFileStore, ""}};
    const struct {
      const char* name;
      std::vector<tLevel> processors;
    } stored[] = {{kCopyAction, {}}, {kHeldAction, {{kNeedyProcessor, "await=" + path("go") + " log=" + path("log")}}}};
    for (const auto& action : stored) {
      CInterfacePtr<IPack> pack;
      ASSERT_EQ(1, actions->createDefaultSetPack(&pack)) << takeError();
      pack->putString("SNam"_4cc, CXString(action.name));
      pack->putPack("AAPr"_4cc, levels(action.processors));
      pack->putPack("AASa"_4cc, levels(saver));
      EXPECT_EQ(1, actions->newSetFromPack(CXString(action.name), 1, pack)) << takeError();
    }
    actions = nullptr;
    preferences = nullptr;
    session = nullptr;
    server->reset();
  }

  CInterfacePtr<IPack> request(const char* action, const std::string& destination, int wantResult) const {
    CStdVector<tItemIdentifier> items;
    for (const int record : records) items.add(tItemIdentifier{kServedCatalogID, record});
    CInterfacePtr<IPack> pack;
    EXPECT_EQ(1, CCatalogerChannel::buildDoAssetActionOptionPack(
                     CXString(instance.address().c_str()), CXString(ServedInstance::kAdministrator),
                     CXString(ServedInstance::kPassword), CXString("AssetRecords"), items,
                     CXString(destination.c_str()), CXString(action), CXString(), nullptr, &pack, 0, wantResult))
        << takeError();
    return pack;
  }

  const ServedInstance instance;
  std::vector<std::string> names;
  std::vector<int> records;
};

// The actions stored and the tool started as the worker of a client of
// the test; `body` talks to it.
template <class Body>
void withWorker(const tActionInstance& served, Body body) {
  asClient(
      [&] {
        served.storeActions();
        tClientWorker worker(served.instance.root() + "/bin/VelmoraTool", {});
        body(worker);
      },
      served.instance.root());
}

std::vector<std::string> sorted(std::vector<std::string> paths) {
  std::sort(paths.begin(), paths.end());
  return paths;
}

std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) files.push_back(entry.path().string());
  return sorted(files);
}

}  // namespace

// The text after the acknowledgement is the zero byte alone when the parent
// asks for no results, and the produced files' paths, a line each, with
// its zero byte when it does; the files are there in both cases.
TEST(ServedWorkerAction, ReportsWhatTheActionMadeAsOneText) {
  const tActionInstance served(2);
  ASSERT_TRUE(served.instance.serving());
  ASSERT_EQ(2u, served.records.size());
  std::ofstream(served.path("go")).put('\n');
  withWorker(served, [&](tClientWorker& worker) {
    const struct {
      const char* action;
      int wantResult;
      const char* suffix;  // of each produced file's name
    } cases[] = {{kCopyAction, 0, ""}, {kCopyAction, 1, ""}, {kHeldAction, 1, ".p"}};
    int run = 0;
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.action << ", results " << c.wantResult);
      const std::string out = served.folder("out" + std::to_string(++run));
      const std::vector<std::string> made = served.saved(out, c.suffix);
      std::string text;
      for (const std::string& file : made) text += (text.empty() ? "" : "\n") + file;

      ASSERT_TRUE(worker.send(kDoAssetAction, served.request(c.action, out, c.wantResult)));
      EXPECT_EQ(u32(kDoingAssetAction), worker.reply().command);
      const tFrame result = worker.reply();
      ASSERT_EQ(u32(kProgressing), result.command) << errorNumberOf(result);
      const std::string expected = c.wantResult ? text : std::string();
      EXPECT_EQ(std::vector<unsigned char>(expected.c_str(), expected.c_str() + expected.size() + 1), result.payload);
      EXPECT_EQ(u32(kFinished), worker.reply().command);
      EXPECT_EQ(sorted(made), filesIn(out));
    }
    ASSERT_TRUE(worker.send(kTerminate));
    EXPECT_EQ(0, worker.exitStatus(kWorkerExitSeconds));
  });
}

// The parent goes while the action runs: the worker cannot tell it what it
// made, so every produced file goes from the destination.
TEST(ServedWorkerAction, ProducedFilesThatCannotBeReportedGo) {
  const tActionInstance served(2);
  ASSERT_TRUE(served.instance.serving());
  ASSERT_EQ(2u, served.records.size());
  const std::string out = served.folder("out");
  withWorker(served, [&](tClientWorker& worker) {
    ASSERT_TRUE(worker.send(kDoAssetAction, served.request(kHeldAction, out, 1)));
    EXPECT_EQ(u32(kDoingAssetAction), worker.reply().command);
    worker.channel.destroy();
    std::ofstream(served.path("go")).put('\n');
    EXPECT_NE(tClientWorker::kStillRunning, worker.exitStatus(kWorkerExitSeconds));
  });
  // The processor ran for both records before the files went.
  std::ifstream log(served.path("log"));
  int processed = 0;
  for (std::string line; std::getline(log, line);) ++processed;
  EXPECT_EQ(2, processed);
  EXPECT_EQ(std::vector<std::string>{}, filesIn(out));
}

// A client's action on served records goes through the library's pool to
// the tool, and the client gets the produced files as its result.
TEST(ServedWorkerAction, AClientsActionGoesThroughThePoolAndHandsBackTheFiles) {
  const tActionInstance served(2);
  ASSERT_TRUE(served.instance.serving());
  ASSERT_EQ(2u, served.records.size());
  const std::string out = served.folder("out");
  asClient(
      [&] {
        served.storeActions();
        const CInterfacePtr<CServer> server = served.connect();
        CInterfacePtr<CVelmoraSession> session;
        CInterfacePtr<CCatalog> catalog;
        CInterfacePtr<CItemCollection> items;
        CInterfacePtr<CMultiItemCollection> records;
        CInterfacePtr<CAsset> target;
        CInterfacePtr<CAssetCollection> result;
        ASSERT_TRUE(server);
        ASSERT_EQ(1, server->getVelmoraSession(&session)) << takeError();
        ASSERT_EQ(1, server->openCatalog(kServedCatalogID, &catalog)) << takeError();
        ASSERT_EQ(1, catalog->newItemCollection(CXString("AssetRecords"), 0, &items)) << takeError();
        ASSERT_EQ(1, server->newMultiItemCollection(CXString("AssetRecords"), &records)) << takeError();
        ASSERT_EQ(1, records->addItemCollection(items)) << takeError();
        for (const int record : served.records) {
          int position = -1, valid = 0;
          ASSERT_EQ(1, items->addItemByID(record, &position, &valid)) << takeError();
          EXPECT_EQ(1, valid);
        }
        ASSERT_EQ(1, CAsset::newObject(nullptr, session, CXString(out.c_str()), CXString(), 0, &target)) << takeError();
        ASSERT_EQ(1, records->doAssetAction(CXString(kCopyAction), target, &result)) << takeError();
        ASSERT_TRUE(result);
        std::vector<std::string> handedBack;
        CInterfacePtr<CAssetCollection::CIterator> walk;
        ASSERT_EQ(1, result->iterator(&walk)) << takeError();
        while (walk->hasNext()) {
          CInterfacePtr<CAsset> asset;
          CXString path;
          ASSERT_EQ(1, walk->next(&asset)) << takeError();
          ASSERT_EQ(1, asset->getFilePath(&path)) << takeError();
          handedBack.push_back(path.getUTF8String());
        }
        EXPECT_EQ(served.saved(out, ""), handedBack);
        walk = nullptr;
        result = nullptr;
        target = nullptr;
        records = nullptr;
        items = nullptr;
        catalog = nullptr;
        session = nullptr;
        server->reset();
      },
      served.instance.root());
  EXPECT_EQ(sorted(served.saved(out, "")), filesIn(out));
}

// From the command line the action on the records prints nothing and
// leaves its files in the destination.
TEST(ServedToolAction, RunsAnActionOnServedRecordsFromTheCommandLine) {
  const tActionInstance served(2);
  ASSERT_TRUE(served.instance.serving());
  ASSERT_EQ(2u, served.records.size());
  asClient([&] { served.storeActions(); }, served.instance.root());
  const std::string out = served.folder("out");
  const tToolRun done =
      served.run({"-doassetaction", "-assetaction", kCopyAction, "-destination", out,
                  std::to_string(served.records[0]), std::to_string(served.records[1])});
  EXPECT_EQ(0, done.status) << done.err;
  EXPECT_EQ("", done.out);
  EXPECT_EQ(sorted(served.saved(out, "")), filesIn(out));
}
