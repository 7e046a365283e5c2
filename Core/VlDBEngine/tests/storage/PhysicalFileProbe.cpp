// A second process on a catalog, for the physical-file tests
// (CPhysicalFileTest.cpp). Prints what it did on standard output.
//
// Usage: PhysicalFileProbe <OrvanComponents module> <command> <catalog> [n]
//   open          opens the catalog and prints "error <number>" (0: opened)
//   dirty-kill    writes 8 bytes into logical file 1 of the catalog, which
//                 does not journal, prints "written" and kills itself
//   journal-kill  switches journaling on, commits n one-value transactions
//                 into logical file 1 (value i at offset 4i), prints
//                 "committed" and kills itself
//   released-kill switches journaling on, writes "released <n>" into
//                 logical file 1 through an object that it releases before
//                 the commit, which n names: "unlock" (the outermost write
//                 unlock) or "flush" (IPhysicalFile::flush inside the write
//                 lock); prints "committed" and kills itself
//   btree-list    reads the B-tree in logical file n by position and prints
//                 "count <entries>", then one line "<key in hex> <record ID>"
//                 per entry; exits 0
//   master-dump   loads the master table of logical file 1 and prints it
//                 (MasterTableDump.h); exits 0
//   database-open opens the catalog through the catalog database object and
//                 prints "error <number>", then, when it opened, "name
//                 <catalog name>" and "vers <the catalog property 'Vers'>";
//                 exits 0
//   database-dirty-kill  opens the catalog through the catalog database
//                 object, marks its category tree changed under the write
//                 lock, prints "dirty" and kills itself
// Exit status 2 and up: something failed before the end.

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "storage/CPhysicalFile.h"
#include "indexes/BTree.h"
#include "CXString.h"
#include "IFileRef.h"
#include "schema/MasterTableDump.h"
#include "ILogicalFile.h"
#include "IPack.h"
#include "database/VleDatabaseObject.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

void say(const char* text) {
  std::printf("%s\n", text);
  std::fflush(stdout);
}

int writeValue(CPhysicalFile& file, ILogicalFile* lf, int value, unsigned long long offset) {
  if (!file.writeLock()) return 0;
  const int ok = !comFailed(lf->writeBytes(reinterpret_cast<const unsigned char*>(&value), offset, 4));
  return file.writeUnlock(ok, __FILE__, __LINE__) && ok;
}

// Writes through an object of logical file 1 that is released before the
// commit that `how` names.
int commitThroughReleasedObject(CPhysicalFile& file, const std::string& how) {
  if (!file.writeLock()) return 0;
  const std::string text = "released " + how;
  CInterfacePtr<ILogicalFile> lf;
  int ok = file.get(1, &lf) &&
           !comFailed(lf->writeBytes(reinterpret_cast<const unsigned char*>(text.data()), 0, int(text.size())));
  lf = nullptr;
  if (how == "flush") return ok && file.flush();
  return file.writeUnlock(ok, __FILE__, __LINE__) && ok;
}

// The entries of the tree in logical file `lf`, in order.
int listBTree(CPhysicalFile& file, int lf) {
  CInterfacePtr<ILogicalFile> logical;
  if (!file.get(lf, &logical)) return 0;
  dbtBTree5Rec tree = {logical, nullptr, 0, 0, 0, 0, 0};
  if (!file.readLock()) return 0;
  int ok = dbtInitialRead(&tree, 1);
  if (ok) std::printf("count %u\n", dbtGetEntryCount(&tree));
  for (unsigned i = 0; ok && i < dbtGetEntryCount(&tree); ++i) {
    tBTreeEntry entry = {};
    ok = dbtGetIndEntry(&tree, int(i), &entry);
    for (unsigned b = 0; ok && b < entry.keyLength; ++b) std::printf("%02x", entry.key[b]);
    if (ok) std::printf(" %u\n", unsigned(entry.value));
  }
  std::fflush(stdout);
  file.readUnlock();
  return ok;
}

// The master table of the catalog as text.
int dumpMaster(CPhysicalFile& file) {
  CInterfacePtr<IPhysicalFile> physical;
  if (comFailed(file.ExternalQueryInterface(IID_IPhysicalFile, reinterpret_cast<void**>(&physical)))) return 0;
  if (!file.writeLock()) return 0;
  int damaged = 0;
  std::string text;
  {
    CDBMasterTable master(nullptr, physical);
    if (master.load(&damaged)) text = dumpMasterTable(master);
  }
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
  return file.writeUnlock(1, __FILE__, __LINE__) && !text.empty();
}

// The database commands, on a catalog database object of this process.
int databaseCommand(const std::string& command, IFileRef* reference) {
  CVleDatabaseObject* database = new CVleDatabaseObject;
  const int opened = database->initFromPath(reference, 0);
  unsigned number = 0;
  if (!opened) uerGetError(&number);
  if (command == "database-open") {
    std::printf("error %u\n", number);
    CXString name;
    CInterfacePtr<IPack> properties;
    int version = -1;
    if (opened && database->getName(&name) && database->getCatalogProperties(&properties)) {
      properties->getLong("Vers"_4cc, &version);
      std::printf("name %s\nvers %d\n", name.getCharBuf(), version);
    }
    database->close();
    database->ExternalRelease();
    return 0;
  }
  if (command != "database-dirty-kill" || !opened || !database->writeLock()) return 13;
  const int marked = database->setCategoryTreeDirty();
  if (!database->writeUnlock(marked, __FILE__, __LINE__) || !marked) return 14;
  say("dirty");
  raise(SIGKILL);
  return 10;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || !comInit()) return 2;
  const osFileSpec module(argv[1]);
  if (!comregRegisterModule(&module)) return 3;
  const std::string command = argv[2];
  CInterfacePtr<IFileRef> reference;
  const CXString path(argv[3]);
  if (comFailed(createFileRefInstance(&reference)) || comFailed(reference->setNativePath(&path))) return 4;
  if (command.rfind("database-", 0) == 0) return databaseCommand(command, reference);
  tPhysicalFileEnvironment environment = defaultPhysicalFileEnvironment();
  // Every outermost write unlock commits.
  environment.journalGranularity = [] { return 0u; };
  CPhysicalFile* file = new CPhysicalFile(kEngineFileCatalog, environment);
  const int opened = file->open(reference, nullptr);
  if (command == "open") {
    unsigned number = 0;
    if (!opened) uerGetError(&number);
    std::printf("error %u\n", number);
    file->ExternalRelease();
    return 0;
  }
  if (command == "btree-list" && argc == 5) {
    const int listed = opened && listBTree(*file, std::atoi(argv[4]));
    file->ExternalRelease();
    return listed ? 0 : 11;
  }
  if (command == "master-dump") {
    const int dumped = opened && dumpMaster(*file);
    file->ExternalRelease();
    return dumped ? 0 : 12;
  }
  CInterfacePtr<ILogicalFile> lf;
  if (!opened || !file->get(1, &lf)) return 5;
  if (command == "dirty-kill") {
    if (!writeValue(*file, lf, 0x5A5A5A5A, 0) || !writeValue(*file, lf, 0x3C3C3C3C, 4)) return 6;
    say("written");
  } else if (command == "journal-kill" && argc == 5) {
    if (!file->useJournaling(1)) return 7;
    const int count = std::atoi(argv[4]);
    for (int i = 0; i < count; ++i) {
      if (!writeValue(*file, lf, i + 1, 4ull * unsigned(i))) return 8;
    }
    say("committed");
  } else if (command == "released-kill" && argc == 5) {
    if (!file->useJournaling(1)) return 7;
    lf = nullptr;
    if (!commitThroughReleasedObject(*file, argv[4])) return 8;
    say("committed");
  } else {
    return 9;
  }
  raise(SIGKILL);
  return 10;
}
