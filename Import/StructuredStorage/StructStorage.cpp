// Storages of a compound file (StructStorage.h).

#include "StructStorage.h"

#include <new>

#include "ModuleIdentity.h"
#include "PropertySets.h"
#include "StructPropertyStorage.h"
#include "StructStream.h"
#include "ValueHelpers.h"
#include "uerErrors.h"

namespace {

constexpr u32 kOutOfMemory = 1000;

bool isWritable(u32 mode) { return (mode & (kSSTModeWrite | kSSTModeReadWrite)) != 0; }

}  // namespace

// All three interfaces route their queries through `query`, so the condition it puts on the
// property-set interface holds whichever one a caller asks.
ORVAN_BEGIN_INTERFACE_MAP(CStructStorage, COrvanTarget)
ORVAN_INTERFACE_PART(CStructStorage, IID_IStructStorage, IStructStorage)
ORVAN_INTERFACE_PART(CStructStorage, IID_IInternalStorage, IInternalStorage)
ORVAN_INTERFACE_PART(CStructStorage, IID_IStructPropertySetStorage, IStructPropertySetStorage)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CStructStorage, IStructStorage, query)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CStructStorage, IInternalStorage, query)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CStructStorage, IStructPropertySetStorage, query)

CStructStorage::CStructStorage() { increaseModuleUsage(__FILE__, __LINE__); }

CStructStorage::~CStructStorage() { decreaseModuleUsage(__FILE__, __LINE__); }

// Adds no reference: the one a new object starts with passes to the caller.
IStructStorage* CStructStorage::handOut() { return &m_xIStructStorage; }

tResultCode CStructStorage::openRoot(IDataStream* file, IAssetAccess* host, u32 mode, IStructStorage** storage) {
  *storage = nullptr;
  CStructStorage* const root = new (std::nothrow) CStructStorage();
  if (!root) return uerNoError(kOutOfMemory), kcomFailure;
  root->m_host = host;
  if (!root->initializeRoot(file, mode)) {
    root->ExternalRelease();
    return kcomFailure;
  }
  *storage = root->handOut();
  return kcomSuccess;
}

// Builds the root in the order of its needs: the header locates the main table, the main table
// gives the directory's chain, directory entry 0 the mini stream, and the mini stream and main
// table serve the mini table. A failure at any step leaves the object half set up, for openRoot to
// release.
int CStructStorage::initializeRoot(IDataStream* file, u32 mode) {
  tSST_Header header;
  // Creating wipes whatever `file` held. The header then comes from createSSTHeader itself, so
  // only one read from an existing file goes through isSSTHeaderValid.
  if (mode & kSSTModeCreate) {
    if (!createSSTHeader(file, &header)) return 0;
  } else if (!readSSTHeader(file, &header) || !isSSTHeaderValid(header)) {
    return 0;
  }
  if (!m_mainTable.initAsBAT(file, header)) return 0;
  m_directory.reset(new (std::nothrow) CStructDirectory());
  if (!m_directory) return uerNoError(kOutOfMemory), 0;
  const int writable = isWritable(mode);
  if (!m_directory->initialize(&m_xIInternalStorage, m_mainTable, header, writable)) return 0;
  tSST_DirEntry root;
  if (!m_directory->getEntry(0, &root)) return 0;
  // The start sector and size of entry 0 describe the mini stream. With size 0 there is none:
  // m_miniTable stays null, and getSmallBat, like getBat for sizes below the cutoff, hands out
  // null with kcomSuccess.
  if (root.size != 0) {
    if (!CStructStream::createStream(&m_xIInternalStorage, root.startSector, root.size, 1, writable, 0, &m_miniStream))
      return 0;
    m_miniTable.reset(new (std::nothrow) CBAT());
    if (!m_miniTable) return uerNoError(kOutOfMemory), 0;
    if (!m_miniTable->initAsSBAT(m_miniStream, file, header, m_mainTable)) return 0;
  }
  m_miniStreamCutoff = header.miniStreamCutoff;
  // The create bit concerns only this opening; stat reports the mode without it.
  m_mode = mode & ~kSSTModeCreate;
  return 1;
}

// For a child storage this climbs to the root's directory. The pointer is borrowed, as the root
// owns the directory, and null stands for any failure.
CStructDirectory* CStructStorage::directory() {
  CStructDirectory* found = nullptr;
  return getDirectory(&found) == kcomSuccess ? found : nullptr;
}

// Offers IStructPropertySetStorage only on a storage with a child whose name starts with U+0005. A
// directory that cannot be read gives kcomFailure, no such child kcomNoInterface, and everything
// else takes the normal lookup. The children are walked anew at each such query.
tResultCode CStructStorage::query(const _GUID& iid, void** out) {
  if (IsEqualGUID(iid, IID_IStructPropertySetStorage)) {
    *out = nullptr;
    CStructDirectory* const dir = directory();
    int found = 0;
    if (!dir || !dir->hasPropertyChilds(m_directoryIndex, &found)) return kcomFailure;
    if (!found) return kcomNoInterface;
  }
  return ExternalQueryInterface(iid, out);
}

tResultCode CStructStorage::openStream(const unsigned short* name, u32 mode, IDataStream** stream) {
  *stream = nullptr;
  CStructDirectory* const dir = directory();
  int found = 0;
  tSST_DirEntry entry;
  u32 index = 0;
  // The order of the tests counts: `entry` is filled only when `found` is set. A missing name, a
  // damaged tree and a name that belongs to a storage all give kcomFailure.
  if (!dir || !dir->getChildByName(m_directoryIndex, name, &found, &entry, &index) || !found ||
      entry.type != kSSTTypeStream)
    return kcomFailure;
  return CStructStream::createStream(&m_xIInternalStorage, entry.startSector, entry.size, 0, isWritable(mode), 1,
                                     stream)
             ? kcomSuccess
             : kcomFailure;
}

tResultCode CStructStorage::openStorage(const unsigned short* name, IStructStorage** storage) {
  *storage = nullptr;
  CStructDirectory* const dir = directory();
  int found = 0;
  tSST_DirEntry entry;
  u32 index = 0;
  if (!dir || !dir->getChildByName(m_directoryIndex, name, &found, &entry, &index) || !found ||
      entry.type != kSSTTypeStorage)
    return kcomFailure;
  // A child reads nothing from the file. It keeps its parent's internal interface and its own
  // directory index, and asks the parent for the tables and the directory, so its own stay unused.
  CStructStorage* const child = new (std::nothrow) CStructStorage();
  if (!child) return uerNoError(kOutOfMemory), kcomFailure;
  // This link tells the two kinds apart: getBat and the other lookups pass the call on when it is
  // set and answer themselves when it is null.
  child->m_parent = &m_xIInternalStorage;
  child->m_directoryIndex = index;
  *storage = child->handOut();
  return kcomSuccess;
}

tResultCode CStructStorage::openPropertySet(const _GUID& fmtid, IUnknown** set) {
  *set = nullptr;
  CXString name;
  // An FMTID with no known stream name gives kcomNotImplemented, while a known set that this
  // storage lacks gives kcomFailure.
  if (!fmtidToPropertySetName(fmtid, &name)) return kcomNotImplemented;
  CStructDirectory* const dir = directory();
  int found = 0;
  tSST_DirEntry entry;
  u32 index = 0;
  if (!dir || !dir->getChildByName(m_directoryIndex, name.getUCharPtrReadOnlyTerminated(), &found, &entry, &index) ||
      !found)
    return kcomFailure;
  // A set kept as a storage (a non-simple property set) is not read.
  if (entry.type == kSSTTypeStorage) return kcomNotImplemented;
  CInterfacePtr<IDataStream> stream;
  if (entry.type != kSSTTypeStream ||
      !CStructStream::createStream(&m_xIInternalStorage, entry.startSector, entry.size, 0, 0, 1, &stream))
    return kcomFailure;
  IStructPropertyStorage* opened = nullptr;
  // The set copies the stream's bytes while opening, so `stream` may go at the end of this method
  // while the set lives on. On failure `opened` is null, and so is `set`.
  const tResultCode result = CStructPropertyStorage::open(stream, fmtid, &opened);
  *set = opened;
  return result;
}

tResultCode CStructStorage::setClass(const _GUID& clsid) {
  CStructDirectory* const dir = directory();
  tSST_DirEntry entry;
  if (!dir || !dir->getEntry(m_directoryIndex, &entry)) return kcomFailure;
  // An unchanged class id is not written, so setting it again succeeds even on a read-only
  // directory.
  if (IsEqualGUID(entry.clsid, clsid)) return kcomSuccess;
  entry.clsid = clsid;
  // The whole entry goes back, so it must start from the one just read; a fresh one would lose the
  // name, the sibling links and the start sector.
  return dir->replaceEntry(m_directoryIndex, entry) ? kcomSuccess : kcomFailure;
}

tResultCode CStructStorage::stat(CStatStg* stat) {
  CStructDirectory* const dir = directory();
  tSST_DirEntry entry;
  if (!dir || !dir->getEntry(m_directoryIndex, &entry)) return kcomFailure;
  *stat = CStatStg();
  stat->name.setUChars(entry.name, sstNameLength(entry), 0);
  stat->type = entry.type;
  // For the root this is the size of the mini stream.
  stat->size = entry.size;
  stat->modified = entry.modified;
  stat->created = entry.created;
  stat->mode = m_mode;
  stat->clsid = entry.clsid;
  return kcomSuccess;
}

tResultCode CStructStorage::getHostAsset(IAssetAccess** asset) {
  *asset = nullptr;
  if (m_parent) {
    // The parent is the root's internal storage; its public face answers.
    CInterfacePtr<IStructStorage> parent;
    if (m_parent->QueryInterface(IID_IStructStorage, reinterpret_cast<void**>(&parent)) != kcomSuccess)
      return kcomFailure;
    // Repeats at each level until the root answers; `parent` drops the reference from the query
    // when it goes out of scope.
    return parent->getHostAsset(asset);
  }
  if (!m_host) return kcomFailure;
  // The caller gets a reference of its own and must release it.
  m_host->AddRef();
  *asset = m_host;
  return kcomSuccess;
}

// Chooses the table by stream size, in the root, since a child has neither tables nor a cutoff.
// With a cutoff of 4096, a stream of 4095 bytes uses the mini table and one of 4096 the main one.
tResultCode CStructStorage::getBat(unsigned size, CBAT** table) {
  if (m_parent) return m_parent->getBat(size, table);
  *table = size < m_miniStreamCutoff ? m_miniTable.get() : &m_mainTable;
  return kcomSuccess;
}

tResultCode CStructStorage::getMainBat(CBAT** table) {
  if (m_parent) return m_parent->getMainBat(table);
  *table = &m_mainTable;
  return kcomSuccess;
}

tResultCode CStructStorage::getSmallBat(CBAT** table) {
  if (m_parent) return m_parent->getSmallBat(table);
  *table = m_miniTable.get();
  return kcomSuccess;
}

tResultCode CStructStorage::getDirectory(CStructDirectory** found) {
  if (m_parent) return m_parent->getDirectory(found);
  *found = m_directory.get();
  return *found ? kcomSuccess : kcomFailure;
}

// ---- IStructStorage

tResultCode CStructStorage::XIStructStorage::createStream(const unsigned short*, unsigned, unsigned, unsigned,
                                                          IDataStream**) {
  // Returns without touching the out pointer, as the other refused operations of this class do.
  return kcomNotImplemented;
}

tResultCode CStructStorage::XIStructStorage::openStream(const unsigned short* name, void*, unsigned mode, unsigned,
                                                        IDataStream** stream) {
  ORVAN_METHOD_PROLOGUE(CStructStorage, IStructStorage);
  return pThis->openStream(name, mode, stream);
}

tResultCode CStructStorage::XIStructStorage::createStorage(const unsigned short*, unsigned, unsigned, unsigned,
                                                           IStructStorage**) {
  return kcomNotImplemented;
}

tResultCode CStructStorage::XIStructStorage::openStorage(const unsigned short* name, IStructStorage*, unsigned,
                                                         unsigned short**, unsigned, IStructStorage** storage) {
  // The mode is not kept in the child; each stream opened from it brings its own.
  ORVAN_METHOD_PROLOGUE(CStructStorage, IStructStorage);
  return pThis->openStorage(name, storage);
}

tResultCode CStructStorage::XIStructStorage::copyTo(unsigned, const _GUID*, unsigned short**, IStructStorage*) {
  return kcomNotImplemented;
}

tResultCode CStructStorage::XIStructStorage::moveElementTo(const unsigned short*, IStructStorage*,
                                                           const unsigned short*, unsigned) {
  return kcomNotImplemented;
}

tResultCode CStructStorage::XIStructStorage::commit(unsigned) { return kcomNotImplemented; }

tResultCode CStructStorage::XIStructStorage::revert() { return kcomNotImplemented; }

tResultCode CStructStorage::XIStructStorage::enumElements(unsigned, void*, unsigned, IUnknown**) {
  return kcomNotImplemented;
}

tResultCode CStructStorage::XIStructStorage::destroyElement(const unsigned short*) { return kcomNotImplemented; }

tResultCode CStructStorage::XIStructStorage::renameElement(const unsigned short*, const unsigned short*) {
  return kcomNotImplemented;
}

tResultCode CStructStorage::XIStructStorage::setElementTimes(const unsigned short*, const tSST_Filetime*,
                                                             const tSST_Filetime*, const tSST_Filetime*) {
  return kcomNotImplemented;
}

tResultCode CStructStorage::XIStructStorage::setClass(const _GUID& clsid) {
  // The one operation of this interface that rewrites a directory entry.
  ORVAN_METHOD_PROLOGUE(CStructStorage, IStructStorage);
  return pThis->setClass(clsid);
}

tResultCode CStructStorage::XIStructStorage::setStateBits(unsigned, unsigned) { return kcomNotImplemented; }

tResultCode CStructStorage::XIStructStorage::stat(CStatStg* stat, unsigned) {
  // The second argument is ignored, so the name is filled in whatever it asks.
  ORVAN_METHOD_PROLOGUE(CStructStorage, IStructStorage);
  return pThis->stat(stat);
}

tResultCode CStructStorage::XIStructStorage::getHostAsset(IAssetAccess** asset) {
  ORVAN_METHOD_PROLOGUE(CStructStorage, IStructStorage);
  return pThis->getHostAsset(asset);
}

// ---- IInternalStorage

tResultCode CStructStorage::XIInternalStorage::getBat(unsigned size, CBAT** table) {
  // Child storages arrive here through m_parent; the call climbs one level at a time until a
  // storage without a parent answers.
  ORVAN_METHOD_PROLOGUE(CStructStorage, IInternalStorage);
  return pThis->getBat(size, table);
}

tResultCode CStructStorage::XIInternalStorage::getMainBat(CBAT** table) {
  ORVAN_METHOD_PROLOGUE(CStructStorage, IInternalStorage);
  return pThis->getMainBat(table);
}

tResultCode CStructStorage::XIInternalStorage::getSmallBat(CBAT** table) {
  ORVAN_METHOD_PROLOGUE(CStructStorage, IInternalStorage);
  return pThis->getSmallBat(table);
}

tResultCode CStructStorage::XIInternalStorage::getDirectory(CStructDirectory** found) {
  ORVAN_METHOD_PROLOGUE(CStructStorage, IInternalStorage);
  return pThis->getDirectory(found);
}

// ---- IStructPropertySetStorage

tResultCode CStructStorage::XIStructPropertySetStorage::create(const _GUID&, const _GUID*, unsigned, unsigned,
                                                               IUnknown**) {
  return kcomNotImplemented;
}

tResultCode CStructStorage::XIStructPropertySetStorage::open(const _GUID& fmtid, unsigned, IUnknown** storage) {
  // The mode is ignored: openPropertySet opens the stream without write access in any case.
  ORVAN_METHOD_PROLOGUE(CStructStorage, IStructPropertySetStorage);
  return pThis->openPropertySet(fmtid, storage);
}

tResultCode CStructStorage::XIStructPropertySetStorage::del(const _GUID&) { return kcomNotImplemented; }

tResultCode CStructStorage::XIStructPropertySetStorage::enumerate(IUnknown**) { return kcomNotImplemented; }
