// The record structures of a record table (TableRecordFiles.h), over the
// record file (CRecordFile.h), the string index (StringIndex.h) and the
// master table's logical-file map of the table.

#include "schema/TableRecordFiles.h"

#include <new>
#include <type_traits>

#include "common/AdoptInterface.h"
#include "common/ResultFlags.h"
#include "storage/CRecordFile.h"
#include "FourCharCode.h"
#include "indexes/StringIndex.h"

namespace {

constexpr unsigned kStandardRecords = "StdR"_4cc;
constexpr unsigned kBlobRecords = "BlbR"_4cc;
constexpr unsigned kViewPermissions = "VPrm"_4cc;

// The structure handed out with one reference, or 8010 when none is held.
template <class Structure>
int handOut(const CInterfacePtr<Structure>& held, Structure** out) {
  *out = held;
  if (!*out) return uerNoError(kdbeErrOutOfRange);
  (*out)->AddRef();
  return 1;
}

// Releases the structure in *out unless `done`; returns `done`.
template <class Structure>
int keptOnSuccess(int done, Structure** out) {
  if (!done && *out) {
    (*out)->Release();
    *out = nullptr;
  }
  return done;
}

}  // namespace

CTableRecordFiles::CTableRecordFiles(IMasterTable* master, const CXString& table, ILogicalFileMgr* files)
    : m_master(master), m_table(table), m_files(files) {}

CTableRecordFiles::~CTableRecordFiles() = default;

template <class Structure>
int CTableRecordFiles::bind(Structure* structure, unsigned kind, int noCreate) {
  int lf = -1;
  int found = 0;
  if (!ok(m_master->getLogicalFile(m_table, kind, &lf, &found))) return 0;
  if (found) return ok(structure->open(m_files, lf));
  if (noCreate) return 1;
  if (!ok(structure->create(m_files, &lf))) return 0;
  if (ok(m_master->setLogicalFile(m_table, kind, lf))) return 1;
  // An unrecorded structure would be lost space: the whole of it goes,
  // with the logical files of its own indexes.
  structure->remove();
  return 0;
}

int CTableRecordFiles::getRecFile(unsigned kind, IRecordFile** file, int noCreate, int* pending) {
  *file = nullptr;
  return keptOnSuccess(adopt(new (std::nothrow) CRecordFile, IID_IRecordFile, file) && bind(*file, kind, noCreate) &&
                           (!pending || *pending || ok((*file)->isTransactionPending(pending))),
                       file);
}

// The view-permission index has no transactions: the flag is not touched.
int CTableRecordFiles::getStringIndexFile(unsigned kind, IStringIndex** index, int noCreate, int*) {
  *index = nullptr;
  return keptOnSuccess(
      adopt(new (std::nothrow) CStringIndex(0), IID_IStringIndex, index) && bind(*index, kind, noCreate), index);
}

int CTableRecordFiles::openAllFiles(int noCreate, int* pending) {
  int done = 1;
  if (!m_standard) done = getRecFile(kStandardRecords, &m_standard, noCreate, pending);
  if (done && !m_viewPermissions) done = getStringIndexFile(kViewPermissions, &m_viewPermissions, noCreate, pending);
  m_allOpen = done;
  return done;
}

int CTableRecordFiles::getStandardRecFile(IRecordFile** file) { return handOut(m_standard, file); }

int CTableRecordFiles::getViewPermissionIndexFile(IStringIndex** index) { return handOut(m_viewPermissions, index); }

int CTableRecordFiles::getBlobRecFile(IRecordFile** file) { return handOut(m_blob, file); }

template <class Structure>
int CTableRecordFiles::deleteKind(unsigned kind, CInterfacePtr<Structure>& held) {
  int lf = -1;
  int found = 0;
  if (!ok(m_master->getLogicalFile(m_table, kind, &lf, &found))) return 0;
  if (!found) return 1;
  if (!held) {
    int opened = 0;
    if constexpr (std::is_same_v<Structure, IRecordFile>) {
      opened = getRecFile(kind, &held, 0, nullptr);
    } else {
      opened = getStringIndexFile(kind, &held, 0, nullptr);
    }
    if (!opened) return 0;
  }
  const int removed = ok(held->remove());
  held = nullptr;
  int entryRemoved = 0;
  return removed && ok(m_master->removeLogicalFile(m_table, kind, &entryRemoved));
}

int CTableRecordFiles::deleteAllFiles() {
  m_allOpen = 0;
  return deleteKind(kStandardRecords, m_standard) && deleteKind(kBlobRecords, m_blob) &&
         deleteKind(kViewPermissions, m_viewPermissions);
}
