// The engine's temporary file (CTempFile.h). Relies on the physical file
// (CPhysicalFile.h) for the file, its locks and its pool of recycled ID
// lists, and on the structures that live in logical files: the B-tree
// indexes (BTreeIntegerIndex.h, BTreeLongIntegerIndex.h), the string index
// (StringIndex.h), the real index (RealIndex.h), the unsorted ID list
// (UnsortedFileIDList.h) and the 32-bit array (CFileInt32Array.h).

#include "storage/CTempFile.h"

#include <new>

#include "indexes/BTreeIntegerIndex.h"
#include "indexes/BTreeLongIntegerIndex.h"
#include "storage/CFileInt32Array.h"
#include "storage/CPhysicalFile.h"
#include "CNumberFormat.h"
#include "CPrefs.h"
#include "IFileRef.h"
#include "ModuleIdentity.h"
#include "indexes/RealIndex.h"
#include "indexes/StringIndex.h"
#include "indexes/UnsortedFileIDList.h"
#include "common/VlDBEngineErrors.h"
#include "oiuTime.h"
#include "uerErrors.h"

ORVAN_BEGIN_INTERFACE_MAP(CTempFile, COrvanTarget)
ORVAN_INTERFACE_PART(CTempFile, IID_ITempFile, ITempFile)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CTempFile, ITempFile)

#define CTEMPFILE_FORWARD(name, parameters, arguments) \
  tResultCode CTempFile::XITempFile::name parameters { \
    ORVAN_METHOD_PROLOGUE(CTempFile, ITempFile);       \
    return comResultOf(pThis->name arguments);         \
  }
ITEMPFILE_OPERATIONS(CTEMPFILE_FORWARD)
#undef CTEMPFILE_FORWARD

tTempFileEnvironment defaultTempFileEnvironment() {
  tTempFileEnvironment environment;
  environment.now = [] { return oiuCurrentPreciseTime(); };
  environment.diskSpace = [](IFileRef* file, unsigned* bytes) { return comFailed(file->getDiskSpace(bytes)) ? 0 : 1; };
  return environment;
}

CTempFile::CTempFile(const tTempFileEnvironment& environment) : m_environment(environment) {
  increaseModuleUsage(__FILE__, __LINE__);
}

CTempFile::~CTempFile() {
  if (m_physical) m_physical->close(0);
  m_manager = nullptr;
  m_physical = nullptr;
  decreaseModuleUsage(__FILE__, __LINE__);
}

int CTempFile::initialize() {
  CPhysicalFile* file = new (std::nothrow) CPhysicalFile(kEngineFileTemporary);
  if (!file) return uerNoError(kdbeErrOutOfMemory);
  CInterfacePtr<IPhysicalFile> physical;
  CInterfacePtr<ILogicalFileMgr> manager;
  int result = !comFailed(file->ExternalQueryInterface(IID_IPhysicalFile, reinterpret_cast<void**>(&physical)));
  if (!result) uerNoError(kdbeErrNoInterface);
  result = result && !comFailed(physical->createTemp());
  if (result && comFailed(file->ExternalQueryInterface(IID_ILogicalFileMgr, reinterpret_cast<void**>(&manager)))) {
    result = uerNoError(kdbeErrNoInterface);
  }
  file->ExternalRelease();
  if (!result) return 0;
  m_physical = physical;
  m_manager = manager;
  m_file = file;
  // What the empty file has of its own counts toward no bound.
  return !comFailed(m_manager->countLogicalFiles(&m_ownLogicalFiles));
}

int CTempFile::mayAddStructure() {
  if (!isReady()) return 0;
  if (m_structureLimit == 0) return 1;
  int files = 0;
  if (comFailed(m_manager->countLogicalFiles(&files))) return 0;
  const long long held = (long long)files - m_ownLogicalFiles - m_file->countPooledIDLists();
  if (held < (long long)m_structureLimit) return 1;
  CXString bound = CNumberFormat::groupedText(m_structureLimit);
  return uerNoErrorParam(kdbeErrLoginHoldsTooManyTempFiles, &bound);
}

// ---- Structures

template <class Object, class Interface>
int CTempFile::createStructure(const _GUID& iid, Interface** out) {
  *out = nullptr;
  if (!mayAddStructure()) return 0;
  Object* object = new (std::nothrow) Object;
  if (!object) return uerNoError(kdbeErrOutOfMemory);
  int result = !comFailed(object->ExternalQueryInterface(iid, reinterpret_cast<void**>(out)));
  if (!result) uerNoError(kdbeErrNoInterface);
  int lf = 0;
  result = result && object->create(m_manager, &lf) && object->removeOnRelease();
  object->ExternalRelease();
  if (!result && *out) {
    (*out)->Release();
    *out = nullptr;
  }
  return result;
}

int CTempFile::createIDListFile(IIDList** list) {
  *list = nullptr;
  return mayAddStructure() && !comFailed(m_manager->getTempFileIDList(list));
}

int CTempFile::createUnsortedIDListFile(IUnsortedIDList** list) {
  return createStructure<CUnsortedFileIDList>(IID_IUnsortedIDList, list);
}

int CTempFile::createIntegerIndexFile(IIntegerIndex** index) {
  return createStructure<CBTreeIntegerIndex>(IID_IIntegerIndex, index);
}

int CTempFile::createLongIntegerIndexFile(ILongIntegerIndex** index) {
  return createStructure<CBTreeLongIntegerIndex>(IID_ILongIntegerIndex, index);
}

int CTempFile::createStringIndexFile(IStringIndex** index) {
  return createStructure<CStringIndex>(IID_IStringIndex, index);
}

int CTempFile::createRealIndexFile(IRealIndex** index) { return createStructure<CRealIndex>(IID_IRealIndex, index); }

int CTempFile::createInt32ArrayFile(CFileInt32Array** array) {
  *array = nullptr;
  if (!mayAddStructure()) return 0;
  int lf = 0;
  CFileInt32Array* made = nullptr;
  if (!CFileInt32Array::newObject(m_manager, &lf, &made)) return 0;
  made->removeOnRelease();
  *array = made;
  return 1;
}

// ---- Free space

int CTempFile::getWorstCaseGrowth(unsigned* bytes) {
  *bytes = kDefaultGrowth;
  int count = 0, pageSize = 0;
  if (comFailed(m_manager->countLogicalFiles(&count)) || comFailed(m_manager->getPageSize(&pageSize))) return 0;
  const unsigned long long growth = (unsigned long long)count * unsigned(pageSize);
  if (growth >= kLeastGrowth) *bytes = unsigned(std::min<unsigned long long>(growth, 0xFFFFFFFFu));
  return 1;
}

int CTempFile::checkTempSpace(int bytes) {
  if (!isReady()) return 0;
  const double now = m_environment.now();
  // A negative request never fits the cached answer: compared unsigned it
  // is larger than any free space.
  if (m_freeDiskSpace >= kSpareBytes && m_freeDiskSpace >= unsigned(bytes) &&
      now - m_lastSpaceCheck <= kSpaceCheckInterval) {
    return 1;
  }
  m_lastSpaceCheck = now;
  unsigned needed = unsigned(bytes);
  if (bytes < 0 && !getWorstCaseGrowth(&needed)) return 0;
  CInterfacePtr<IFileRef> file;
  if (comFailed(m_physical->getFileRef(&file)) || !m_environment.diskSpace(file, &m_freeDiskSpace)) return 0;
  return m_freeDiskSpace < needed ? uerNoError(kdbeErrDiskFull) : 1;
}

// ---- Locks

int CTempFile::readLock() { return isReady() && !comFailed(m_physical->readLock()); }

int CTempFile::readUnlock() { return isReady() && !comFailed(m_physical->readUnlock()); }

int CTempFile::writeLock() { return isReady() && !comFailed(m_physical->writeLock()); }

int CTempFile::writeUnlock(int success, const char* sourceFile, int line) {
  return isReady() && !comFailed(m_physical->writeUnlock(success, sourceFile, line));
}

// ---- Creation

namespace {

// A new temporary file with `limit` structures at most (0: no bound).
int createBoundedTempFile(unsigned limit, IUnknown** tempFile) {
  *tempFile = nullptr;
  CTempFile* file = new (std::nothrow) CTempFile;
  if (!file) return uerNoError(kdbeErrOutOfMemory);
  file->setStructureLimit(limit);
  int result = file->initialize();
  if (result && comFailed(file->ExternalQueryInterface(IID_ITempFile, reinterpret_cast<void**>(tempFile)))) {
    result = uerNoError(kdbeErrNoInterface);
  }
  file->ExternalRelease();
  return result;
}

}  // namespace

int createTempFile(IUnknown** tempFile) { return createBoundedTempFile(0, tempFile); }

int createSessionTempFile(IUnknown** tempFile) {
  return createBoundedTempFile(CPrefs::getPredefinedInteger("MaxTemporaryFilesPerLogin"), tempFile);
}
