// What one login may hold on a real server, reached through the class
// library as a client program reaches it: past its bound of collections,
// or of the engine's temporary files, a new collection is refused with the
// error that names the bound, while that login goes on searching with what
// it holds and gets a new collection once it closes one, another login is
// not affected, and the server's log stays small however often the client
// is refused; the temporary files of a login whose client dies go with its
// connection (they are never listed in the temporary folder, whose names
// are removed as they are made: what takes the folder's room is what the
// server holds open). The bounds are lowered through the server's configuration
// (64 collections, 24 temporary files), where the defaults (1,024 and
// 4,000) behave the same and would take long.

#include <gtest/gtest.h>
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CCatalog.h"
#include "CInterfacePtr.h"
#include "CItemCollection.h"
#include "COrvanCOM.h"
#include "CServer.h"
#include "CXString.h"
#include "IOrvanErrorInfo.h"
#include "ServedClient.h"
#include "ServedInstance.h"

namespace {

typedef std::vector<CInterfacePtr<CItemCollection>> tCollections;

constexpr unsigned kSampleRecords = 2;
constexpr char kTempFilePrefix[] = "VelmoraServer";

// The thread's pending error as the client shows it, which is then taken.
std::string takeErrorMessage() {
  CInterfacePtr<IOrvanErrorInfo> error;
  CXString text;
  if (!comFailed(comGetFramework()->GetErrorInfo(&error)) && error) error->getErrorMessageString(&text, nullptr);
  return text.getUTF8String();
}

long long fileSize(const std::string& path) {
  struct stat status = {};
  return stat(path.c_str(), &status) == 0 ? (long long)status.st_size : 0;
}

// The engine's temporary files that the process `pid` holds open, by name.
std::set<std::string> openTemporaryFiles(pid_t pid) {
  const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
  DIR* const listing = opendir(folder.c_str());
  std::set<std::string> open;
  for (dirent* entry = listing ? readdir(listing) : nullptr; entry; entry = readdir(listing)) {
    char target[4096] = {};
    const ssize_t length = readlink((folder + "/" + entry->d_name).c_str(), target, sizeof target - 1);
    if (length > 0 && std::string(target).rfind(std::string("/tmp/") + kTempFilePrefix, 0) == 0) open.insert(target);
  }
  if (listing) closedir(listing);
  return open;
}

// Those of `files` that `pid` holds open still.
std::set<std::string> stillOpen(pid_t pid, const std::set<std::string>& files) {
  std::set<std::string> open;
  for (const std::string& file : openTemporaryFiles(pid)) {
    if (files.count(file)) open.insert(file);
  }
  return open;
}

// A new login of the administrator with the served catalog open.
struct tLogin {
  CInterfacePtr<CServer> server;
  CInterfacePtr<CCatalog> catalog;
};

tLogin logIn(const ServedInstance& instance) {
  tLogin login;
  login.server = administratorConnection(instance);
  int catalogID = -1;
  if (!login.server || !login.server->findCatalogID(CXString(ServedInstance::kCatalog), &catalogID) ||
      !login.server->openCatalog(catalogID, &login.catalog)) {
    ADD_FAILURE() << "no catalog: " << takeErrorMessage();
  }
  return login;
}

// A new collection of every record, searched; empty, with the refusal in
// *refusal, when the server refuses it.
CInterfacePtr<CItemCollection> newCollection(CCatalog* catalog, std::string* refusal) {
  CInterfacePtr<CItemCollection> made;
  if (!catalog->newItemCollection(CXString("AssetRecords"), 1, &made)) {
    *refusal = takeErrorMessage();
    return CInterfacePtr<CItemCollection>();
  }
  return made;
}

int countOf(CItemCollection* collection) {
  int count = -1;
  return collection->findAll() && collection->countItems(&count, nullptr) ? count : -1;
}

// Makes collections into *held until one is refused (or `most` are made):
// the refusal's message.
std::string fillUp(CCatalog* catalog, size_t most, tCollections* held) {
  std::string refusal;
  while (held->size() < most) {
    CInterfacePtr<CItemCollection> made = newCollection(catalog, &refusal);
    if (!made) break;
    held->push_back(made);
  }
  return refusal;
}

void closeAll(tCollections* held) {
  for (const CInterfacePtr<CItemCollection>& collection : *held) collection->close();
  held->clear();
}

// A served instance with its bound lowered and records to search.
class ServedBounds : public testing::Test {
 protected:
  void serve(const tServerSettings& settings) {
    instance = std::make_unique<ServedInstance>(
        sampleImagesOnly([&](const std::string& root) { ASSERT_EQ("", addServerSettings(root, settings)); }));
    ASSERT_TRUE(instance->serving());
    const std::string samples = instance->writeSamples("samples", kSampleRecords);
    ASSERT_FALSE(samples.empty());
    instance->runTool({"-catalog", samples});
    ASSERT_EQ(int(kSampleRecords), instance->countRecords());
  }
  std::string logPath() const { return instance->root() + "/var/logs/VelmoraServer.log"; }

  std::unique_ptr<ServedInstance> instance;
};

TEST_F(ServedBounds, ALoginPastItsBoundIsRefusedNamingItWhileItAndOtherLoginsGoOn) {
  const struct {
    const char* name;
    tServerSettings settings;
    std::string refusal;
  } cases[] = {
      {"collections", {{"MaxCollectionsPerLogin", "64"}}, "This login holds 64 collections: close some before making more."},
      {"temporary files",
       {{"MaxTemporaryFilesPerLogin", "24"}},
       "This login holds 24 temporary files: close some collections before making more."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    serve(c.settings);
    const long long logBefore = fileSize(logPath());
    asClient(
        [&] {
          tLogin first = logIn(*instance);
          ASSERT_TRUE(first.catalog);
          tCollections held;
          EXPECT_EQ(c.refusal, fillUp(first.catalog, 1000, &held));
          ASSERT_FALSE(held.empty());
          // A client that goes on asking is refused every time, and the
          // server logs nothing of it.
          for (int again = 0; again < 100; ++again) {
            std::string refusal;
            EXPECT_FALSE(newCollection(first.catalog, &refusal));
            EXPECT_EQ(c.refusal, refusal);
          }
          EXPECT_EQ(int(kSampleRecords), countOf(held.back()));
          held.front()->close();
          held.erase(held.begin());
          std::string refusal;
          const CInterfacePtr<CItemCollection> fresh = newCollection(first.catalog, &refusal);
          ASSERT_TRUE(fresh) << refusal;
          EXPECT_EQ(int(kSampleRecords), countOf(fresh));
          EXPECT_FALSE(newCollection(first.catalog, &refusal));

          tLogin second = logIn(*instance);
          ASSERT_TRUE(second.catalog);
          const CInterfacePtr<CItemCollection> others = newCollection(second.catalog, &refusal);
          ASSERT_TRUE(others) << refusal;
          EXPECT_EQ(int(kSampleRecords), countOf(others));
          others->close();
          fresh->close();
          closeAll(&held);
          second.server->reset();
          first.server->reset();
        },
        instance->root());
    EXPECT_LT(fileSize(logPath()) - logBefore, 1 << 20) << "the server's log";
    instance.reset();
  }
}

// A client killed while its login holds collections up to the bound: the
// login's temporary file goes with its connection, the next login may hold
// as many again, and the server's log stays small.
TEST_F(ServedBounds, TheTemporaryFilesOfALoginWhoseClientDiesGoWithItsConnection) {
  serve({{"MaxCollectionsPerLogin", "64"}});
  const long long logBefore = fileSize(logPath());
  const pid_t server = instance->serverProcess();
  const std::set<std::string> openBefore = openTemporaryFiles(server);
  int ready[2];
  ASSERT_EQ(0, pipe(ready));
  fflush(nullptr);
  const pid_t client = fork();
  ASSERT_NE(-1, client);
  if (client == 0) {
    close(ready[0]);
    char made = '0';
    // Held to the end: the wait below is never left.
    tLogin login;
    tCollections held;
    if (startClientLibraries(instance->root())) {
      login = logIn(*instance);
      if (login.catalog && !fillUp(login.catalog, 1000, &held).empty() && held.size() > 1) made = '1';
    }
    // Holding everything until it is killed: the library's own signals
    // end a pause, not the wait.
    if (::write(ready[1], &made, 1) == 1) {
      for (;;) pause();
    }
    _exit(1);
  }
  close(ready[1]);
  char made = 0;
  ASSERT_EQ(1, ::read(ready[0], &made, 1));
  close(ready[0]);
  EXPECT_EQ('1', made);
  // The login's own: those opened meanwhile (earlier logins' may close).
  std::set<std::string> logins;
  for (const std::string& file : openTemporaryFiles(server)) {
    if (!openBefore.count(file)) logins.insert(file);
  }
  EXPECT_FALSE(logins.empty());
  kill(client, SIGKILL);
  int status = 0;
  ASSERT_EQ(client, waitpid(client, &status, 0));

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!stillOpen(server, logins).empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(stillOpen(server, logins).empty());

  asClient(
      [&] {
        tLogin next = logIn(*instance);
        ASSERT_TRUE(next.catalog);
        tCollections held;
        EXPECT_EQ("This login holds 64 collections: close some before making more.",
                  fillUp(next.catalog, 1000, &held));
        EXPECT_LT(1u, held.size());
        closeAll(&held);
        next.server->reset();
      },
      instance->root());
  EXPECT_LT(fileSize(logPath()) - logBefore, 1 << 20) << "the server's log";
}

}  // namespace
