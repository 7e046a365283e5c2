// What the catalog benchmarks share: the folder they work in
// (BenchFolder.h), the removal of a catalog with its redo files and the
// making of a journaled catalog.

#ifndef CATALOG_BENCH_SUPPORT_H
#define CATALOG_BENCH_SUPPORT_H

#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchFolder.h"
#include "CInterfacePtr.h"
#include "storage/CPagedFile.h"
#include "storage/CPhysicalFile.h"
#include "CXString.h"
#include "IFileRef.h"
#include "comsComponentsFactory.h"


// Removes the catalog file and its redo files, where they exist.
inline void removeCatalogFiles(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  for (int n = 0; n < CPagedFile::kRedoFileCount; ++n) {
    std::filesystem::remove(path.string() + "." + std::to_string(n) + ".redo", ignored);
  }
}

// Creates (or opens) the catalog with its journal on, then closes it.
inline bool createOrOpenJournaled(IFileRef* reference, bool create) {
  CPhysicalFile* file = new CPhysicalFile(kEngineFileCatalog, defaultPhysicalFileEnvironment());
  int needsRepair = 0;
  bool ok = create ? file->create(reference) && file->useJournaling(1) : file->open(reference, &needsRepair);
  ok = file->close(0) && ok;
  file->ExternalRelease();
  return ok;
}

// A new catalog at `path` made with its journal on and closed, then opened
// (its journal with it) and closed. REQUIRES: no file at `path`.
inline bool createJournaledCatalogThenOpen(const std::filesystem::path& path) {
  CInterfacePtr<IFileRef> reference;
  const CXString text(path.c_str());
  return !comFailed(createFileRefInstance(&reference)) && !comFailed(reference->setNativePath(&text)) &&
         createOrOpenJournaled(reference, true) && createOrOpenJournaled(reference, false);
}

#endif  // CATALOG_BENCH_SUPPORT_H
