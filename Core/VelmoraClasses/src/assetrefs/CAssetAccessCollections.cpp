// Lists of asset accesses as components (CAssetAccessCollections.h).

#include "CAssetAccessCollections.h"

#include <new>

#include "CItem.h"
#include "IAssetStoreMgr.h"
#include "ModuleIdentity.h"
#include "session/ClassLibraryErrors.h"
#include "uerErrors.h"

namespace {

// The collection methods return 1 or 0, while the component interfaces need a result code. Detail
// about the kind of failure is lost here: a bad index and a lack of memory both become
// kcomFailure.
tResultCode resultOf(int succeeded) { return succeeded ? kcomSuccess : kcomFailure; }

}  // namespace

// ---- CFileAssetCollection

ORVAN_BEGIN_INTERFACE_MAP(CFileAssetCollection, COrvanTarget)
ORVAN_INTERFACE_PART(CFileAssetCollection, IID_IAssetAccessCollection, IAssetAccessCollection)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CFileAssetCollection, IAssetAccessCollection)

CFileAssetCollection::CFileAssetCollection(CAppEnv* env) : m_env(env) { increaseModuleUsage(__FILE__, __LINE__); }

// Matches the count made in the constructor. The module usage has to go up and down once per
// object.
CFileAssetCollection::~CFileAssetCollection() { decreaseModuleUsage(__FILE__, __LINE__); }

// Lets go of the paths and the environment before the base class finishes the object. The base
// call comes last, because the members must not be touched once it has run.
void CFileAssetCollection::OnFinalRelease() {
  m_paths.clear();
  m_env = nullptr;
  COrvanTarget::OnFinalRelease();
}

// Copies the path into the list, so the caller may change or free its own afterwards. The
// out-of-memory exception is caught here because callers of a component expect a result code and
// not a C++ exception.
tResultCode CFileAssetCollection::addFile(const osFileSpec* path) {
  try {
    m_paths.push_back(*path);
  } catch (const std::bad_alloc&) {
    return kcomFailure;
  }
  return kcomSuccess;
}

// Counts the stored paths. Whether a path can be turned into an access is found out in get, so a
// counted entry can still fail there.
tResultCode CFileAssetCollection::getCount(unsigned int* count) {
  *count = unsigned(m_paths.size());
  return kcomSuccess;
}

// Makes the access on demand from the stored path, so every call asks the store manager anew and
// nothing is cached. The output is null if the index is out of range or there is no environment or
// store manager.
tResultCode CFileAssetCollection::get(unsigned int index, IAssetAccess** asset) {
  *asset = nullptr;
  if (index >= m_paths.size() || !m_env || !m_env->assetStoreMgr) return kcomFailure;
  // The manager takes a pointer to a non-const path. A local copy keeps the stored entry unchanged
  // and gives the call no address inside the vector.
  osFileSpec path = m_paths[index];
  return m_env->assetStoreMgr->createNativeFileAssetAccess(&path, asset);
}

// The interface is a nested object, and the prologue macro provides `pThis`, the collection around
// it. The interface methods in this file forward to the outer class in this way.
tResultCode CFileAssetCollection::XIAssetAccessCollection::getCount(unsigned int* count) {
  ORVAN_METHOD_PROLOGUE(CFileAssetCollection, IAssetAccessCollection);
  return pThis->getCount(count);
}

tResultCode CFileAssetCollection::XIAssetAccessCollection::get(unsigned int index, IAssetAccess** asset) {
  ORVAN_METHOD_PROLOGUE(CFileAssetCollection, IAssetAccessCollection);
  return pThis->get(index, asset);
}

// ---- CAssetCollection2

ORVAN_BEGIN_INTERFACE_MAP(CAssetCollection2, COrvanTarget)
ORVAN_INTERFACE_PART(CAssetCollection2, IID_IAssetAccessCollection, IAssetAccessCollection)
ORVAN_INTERFACE_PART(CAssetCollection2, IID_IAssetAccessCollection2, IAssetAccessCollection2)
ORVAN_INTERFACE_PART(CAssetCollection2, IID_IAssetAccessRecordItemMap, IAssetAccessRecordItemMap)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CAssetCollection2, IAssetAccessCollection)
ORVAN_IMPLEMENT_IUNKNOWN(CAssetCollection2, IAssetAccessCollection2)
ORVAN_IMPLEMENT_IUNKNOWN(CAssetCollection2, IAssetAccessRecordItemMap)

CAssetCollection2::CAssetCollection2() { increaseModuleUsage(__FILE__, __LINE__); }

// Balances the usage count taken by the constructor.
CAssetCollection2::~CAssetCollection2() { decreaseModuleUsage(__FILE__, __LINE__); }

// The accesses and records are released here, at the last release, and not only when the
// destructor runs.
void CAssetCollection2::OnFinalRelease() {
  removeAll();
  COrvanTarget::OnFinalRelease();
}

// Creates an empty collection and hands it out as IAssetAccessCollection2. The other two
// interfaces can be queried from that one and work on the same list.
int CAssetCollection2::newObject(IAssetAccessCollection2** out) {
  *out = nullptr;
  CAssetCollection2* const made = new (std::nothrow) CAssetCollection2();
  // The nothrow form of new returns null when memory runs out, so the case can be reported as an
  // error code.
  if (!made) return uerNoError(kOutOfMemory);
  const int handed =
      !comFailed(made->ExternalQueryInterface(IID_IAssetAccessCollection2, reinterpret_cast<void**>(out)));
  // The query has added the caller's reference, so the creating one is given up. If the query
  // failed, this release is what frees the object.
  made->ExternalRelease();
  return handed;
}

// Hands out an access and, when `item` is given, the record mapped to it. The outputs are cleared
// first, so a bad index leaves null and not an old pointer. Each pointer handed out carries a
// reference that the caller must release.
int CAssetCollection2::get(unsigned index, IAssetAccess** asset, CItem** item) {
  *asset = nullptr;
  if (item) *item = nullptr;
  if (index >= m_accesses.size()) return 0;
  IAssetAccess* const access = m_accesses[index];
  if (item) {
    const auto mapped = m_items.find(access);
    // An access appended without a record is no error: the item stays null and the call succeeds.
    if (mapped != m_items.end()) (*item = mapped->second)->AddRef();
  }
  (*asset = access)->AddRef();
  return 1;
}

// Adds an access to the end of the list and notes its record, if there is one. The map is keyed by
// the access pointer, so it keeps one record per access, and appending the same access with
// another record replaces the earlier one.
int CAssetCollection2::append(IAssetAccess* asset, CItem* item) {
  try {
    m_accesses.emplace_back(asset);
    if (item) m_items[asset] = item;
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

int CAssetCollection2::removeAt(unsigned index) {
  if (index >= m_accesses.size()) return 0;
  // The map entry has to go first, because its key is read from the list slot that the next line
  // removes. Erasing a key that has no entry does nothing.
  m_items.erase(m_accesses[index]);
  m_accesses.erase(m_accesses.begin() + index);
  return 1;
}

// Empties the list and the map together, so no record stays mapped to an access that is gone.
void CAssetCollection2::removeAll() {
  m_accesses.clear();
  m_items.clear();
}

tResultCode CAssetCollection2::XIAssetAccessCollection::getCount(unsigned int* count) {
  ORVAN_METHOD_PROLOGUE(CAssetCollection2, IAssetAccessCollection);
  *count = pThis->count();
  return kcomSuccess;
}

tResultCode CAssetCollection2::XIAssetAccessCollection::get(unsigned int index, IAssetAccess** asset) {
  ORVAN_METHOD_PROLOGUE(CAssetCollection2, IAssetAccessCollection);
  // This interface has no place for a record, so null is passed and the lookup in the map is
  // skipped.
  return resultOf(pThis->get(index, asset, nullptr));
}

tResultCode CAssetCollection2::XIAssetAccessCollection2::getCount(int* count) {
  ORVAN_METHOD_PROLOGUE(CAssetCollection2, IAssetAccessCollection2);
  *count = int(pThis->count());
  return kcomSuccess;
}

tResultCode CAssetCollection2::XIAssetAccessCollection2::get(int index, IAssetAccess** asset) {
  ORVAN_METHOD_PROLOGUE(CAssetCollection2, IAssetAccessCollection2);
  *asset = nullptr;
  // This interface uses signed indexes. A negative one is refused before the cast, which would
  // turn -1 into 4294967295. The inner get is then not called, so the output had to be cleared
  // beforehand.
  return resultOf(index >= 0 && pThis->get(unsigned(index), asset, nullptr));
}

tResultCode CAssetCollection2::XIAssetAccessCollection2::append(IAssetAccess* asset) {
  ORVAN_METHOD_PROLOGUE(CAssetCollection2, IAssetAccessCollection2);
  // An access added through this interface has no record. It still appears in the record map's
  // list, with a null item.
  return resultOf(pThis->append(asset, nullptr));
}

tResultCode CAssetCollection2::XIAssetAccessCollection2::removeAt(int index) {
  ORVAN_METHOD_PROLOGUE(CAssetCollection2, IAssetAccessCollection2);
  // The sign is tested before the cast here too; the upper bound is left to the inner method.
  return resultOf(index >= 0 && pThis->removeAt(unsigned(index)));
}

tResultCode CAssetCollection2::XIAssetAccessCollection2::removeAll() {
  ORVAN_METHOD_PROLOGUE(CAssetCollection2, IAssetAccessCollection2);
  // Clears the records as well, though this interface does not show them.
  pThis->removeAll();
  return kcomSuccess;
}

tResultCode CAssetCollection2::XIAssetAccessRecordItemMap::getCount(unsigned int* count) {
  ORVAN_METHOD_PROLOGUE(CAssetCollection2, IAssetAccessRecordItemMap);
  *count = pThis->count();
  return kcomSuccess;
}

tResultCode CAssetCollection2::XIAssetAccessRecordItemMap::get(unsigned int index, IAssetAccess** asset,
                                                               CItem** item) {
  ORVAN_METHOD_PROLOGUE(CAssetCollection2, IAssetAccessRecordItemMap);
  // Returns the access with its record. Indexes are the same in all three interfaces, since they
  // share one list.
  return resultOf(pThis->get(index, asset, item));
}

tResultCode CAssetCollection2::XIAssetAccessRecordItemMap::append(IAssetAccess* asset, CItem* item) {
  ORVAN_METHOD_PROLOGUE(CAssetCollection2, IAssetAccessRecordItemMap);
  // The entry also shows up in the two plain interfaces, at the same position. ApplyThisSaver
  // relies on this when it fills the map and passes on the collection.
  return resultOf(pThis->append(asset, item));
}

tResultCode CAssetCollection2::XIAssetAccessRecordItemMap::removeAt(unsigned int index) {
  ORVAN_METHOD_PROLOGUE(CAssetCollection2, IAssetAccessRecordItemMap);
  return resultOf(pThis->removeAt(index));
}

tResultCode CAssetCollection2::XIAssetAccessRecordItemMap::removeAll() {
  ORVAN_METHOD_PROLOGUE(CAssetCollection2, IAssetAccessRecordItemMap);
  pThis->removeAll();
  return kcomSuccess;
}
