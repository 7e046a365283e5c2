// The process that the catalog crash trials (CatalogCrashTrials.h) kill: it
// opens a journaled catalog whose logical files 1 to kCrashLogicalFiles
// exist and commits the transactions of CatalogCrashPlan.h one after the
// other, without end, through IPhysicalFile, ILogicalFileMgr and
// ILogicalFile. After each commit call has returned it prints "commit <t>"
// on a line of its own.
//
// Usage: CatalogCrashWriter <OrvanComponents module> <catalog>
// It ends only when something fails (exit status 2 and up).

#include <cstdio>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "storage/CPhysicalFile.h"
#include "CXString.h"
#include "storage/CatalogCrashPlan.h"
#include "IFileRef.h"
#include "ILogicalFile.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"

namespace {

class CCrashWriter {
 public:
  explicit CCrashWriter(CPhysicalFile& file) : m_file(file) {}

  // Writes transaction t and commits it as the plan says; 0 on failure.
  int commit(unsigned t) {
    if (!m_file.writeLock()) return 0;
    int ok = 1;
    for (int k = 0; ok && k < kCrashLogicalFiles; ++k) ok = writeLogicalFile(t, crashFileOrder(t, k));
    if (crashCommitsByFlush(t)) {
      ok = ok && m_file.flush();
      m_file.writeUnlock(ok, __FILE__, __LINE__);
      return ok;
    }
    // The outermost unlock commits (the granularity is 0).
    return m_file.writeUnlock(ok, __FILE__, __LINE__) && ok;
  }

 private:
  int writeLogicalFile(unsigned t, int lf) {
    CInterfacePtr<ILogicalFile>& kept = m_kept[lf - 1];
    CInterfacePtr<ILogicalFile> own;
    if (crashThroughReleased(t, lf)) {
      // Without the kept object, get makes a new one, released below.
      kept = nullptr;
      if (!m_file.get(lf, &own)) return 0;
    } else if (!kept && !m_file.get(lf, &kept)) {
      return 0;
    }
    ILogicalFile* const target = own ? own : kept;
    const unsigned size = crashSizeOf(t, lf);
    if (comFailed(target->setSize(size))) return 0;
    for (unsigned k = 0; k < size; ++k) {
      const unsigned page = crashPageOrder(t, size, k);
      const std::string content = crashPageOf(t, lf, page);
      for (const auto& [start, length] : crashPiecesOf(t, lf, page)) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(content.data()) + start;
        if (comFailed(target->writeBytes(bytes, (unsigned long long)page * kCrashPageBytes + start, int(length)))) {
          return 0;
        }
      }
    }
    return 1;
  }

  CPhysicalFile& m_file;
  CInterfacePtr<ILogicalFile> m_kept[kCrashLogicalFiles];
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || !comInit()) return 2;
  const osFileSpec module(argv[1]);
  if (!comregRegisterModule(&module)) return 3;
  CInterfacePtr<IFileRef> reference;
  const CXString path(argv[2]);
  if (comFailed(createFileRefInstance(&reference)) || comFailed(reference->setNativePath(&path))) return 4;
  tPhysicalFileEnvironment environment = defaultPhysicalFileEnvironment();
  // Every outermost write unlock commits.
  environment.journalGranularity = [] { return 0u; };
  CPhysicalFile* const file = new CPhysicalFile(kEngineFileCatalog, environment);
  int journaled = 0;
  if (!file->open(reference, nullptr) || !file->usesJournaling(&journaled) || !journaled) return 5;
  CCrashWriter writer(*file);
  for (unsigned t = 1;; ++t) {
    if (!writer.commit(t)) return 6;
    std::printf("commit %u\n", t);
    std::fflush(stdout);
  }
}
