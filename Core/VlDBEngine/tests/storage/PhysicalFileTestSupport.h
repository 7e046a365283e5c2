// What the physical-file tests share: a fixture with a private folder, a
// clock, a commit granularity and a system log that the test controls, and
// the probe process (PhysicalFileProbe.cpp) that works on a catalog in a
// process of its own.

#ifndef VLDBENGINE_TESTS_PHYSICAL_FILE_TEST_SUPPORT_H
#define VLDBENGINE_TESTS_PHYSICAL_FILE_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "storage/CPhysicalFile.h"
#include "IDatabase.h"
#include "ILogicalFile.h"
#include "IPack.h"
#include "storage/PagedFileTestSupport.h"
#include "TestFolder.h"

typedef CInterfacePtr<ILogicalFile> tLogicalFile;

// Counts the damage reports of a physical file (IPhysicalFile's
// notifyDBDamaged passes them to its database link).
class CDamageRecorder : public IDBMisc {
 public:
  tResultCode QueryInterface(const _GUID&, void** out) override {
    *out = nullptr;
    return kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode notifyDBDamaged(const char*, int) override {
    ++reports;
    return kcomSuccess;
  }
  tResultCode openBackupAsDatabase(IFileRef*) override { return kcomFailure; }

  int reports = 0;
};

// Releases a physical file made by a test (its final release closes it).
struct PhysicalFileRelease {
  void operator()(CPhysicalFile* file) const { file->ExternalRelease(); }
};
typedef std::unique_ptr<CPhysicalFile, PhysicalFileRelease> tPhysicalFile;

class PhysicalFileTest : public testing::Test {
 protected:
  void SetUp() override;

  // A catalog-kind physical file under the test's environment.
  tPhysicalFile newFile(int kind = kEngineFileCatalog);
  // A new catalog at `catalog`, or the existing one opened.
  tPhysicalFile createCatalog();
  tPhysicalFile openCatalog(int* needsRepair = nullptr);
  // Logical file `lf` of `file`, or a new one.
  tLogicalFile logicalFile(CPhysicalFile& file, int lf);
  tLogicalFile newLogicalFile(CPhysicalFile& file, int* lf = nullptr);
  // Writes `bytes` at `offset` of `lf` under the write lock.
  void writeLocked(CPhysicalFile& file, ILogicalFile* lf, unsigned long long offset, const std::string& bytes);
  // The same, but the write unlock's result returned (and not checked).
  int writeSection(CPhysicalFile& file, ILogicalFile* lf, unsigned long long offset, const std::string& bytes);
  std::string readBack(ILogicalFile* lf, unsigned long long offset, int length);
  // Copies the catalog and its redo files, as they are on disk now, into
  // the test's subfolder `name`: the copy of the catalog's path returned.
  // The redo files go first, so that a transaction the finalizer writes
  // into the catalog meanwhile is in the copy as a crash would leave it.
  std::string copyOfFilesOnDisk(const std::string& name);
  // Whether every redo file of the catalog on disk holds no transaction
  // (ID 0, or too short for one).
  bool redoFilesAreEmpty();
  // The texts of event 286 written so far.
  std::vector<std::string> events();

  TestFolder folder;
  std::string catalog;
  std::shared_ptr<std::atomic<double>> now = std::make_shared<std::atomic<double>>(1000.0);
  std::shared_ptr<std::atomic<unsigned>> granularity = std::make_shared<std::atomic<unsigned>>(10);
  std::shared_ptr<tFileFaults> faults = std::make_shared<tFileFaults>();
  // The journal's waits of the files newFile makes.
  tJournalTimings journalTimings;

 private:
  struct tEventLog {
    std::mutex mutex;
    std::vector<std::string> texts;
  };
  std::shared_ptr<tEventLog> m_events = std::make_shared<tEventLog>();
};

// The bytes of a pack, to compare packs whole.
std::string bytesOf(IPack* pack);

// Runs the probe with `arguments` (after the OrvanComponents module) and
// waits for it: its standard output in *output, its wait status returned.
int runProbe(const std::vector<std::string>& arguments, std::string* output);

#endif  // VLDBENGINE_TESTS_PHYSICAL_FILE_TEST_SUPPORT_H
