// The asset object (Asset.h): levels made and resolved through the
// manager's active stores, the reference-list pack and its stream and DOM
// forms, and the check of the restricted asset folders.

#include "assetstoremgr/Asset.h"

#include <filesystem>
#include <new>
#include <system_error>
#include <vector>

#include "CPackUtils.h"
#include "CPrefs.h"
#include "FourCharCode.h"
#include "IAssetStore.h"
#include "IDataStream.h"
#include "IPlugInModule.h"
#include "IRemoteAssetAccess.h"
#include "ModuleIdentity.h"
#include "assetstoremgr/AssetStoreMgr.h"
#include "common/ComponentCalls.h"
#include "comsComponentsFactory.h"
#include "uStringUtils.h"
#include "updProductInfo.h"

namespace {

// Keeps an asset as an ordered list of levels, each a list of alternative references to the same
// thing. Level 0 is the outermost container and the last level the asset itself: setAccess builds
// them from the inside out, and getAccess resolves them from the outside in, handing each result
// to the next level as its container. For saving, the levels become a flat list pack with one
// record per reference, and loading has the stores make references from such records again.
// m_access and m_refListPack hold results derived from the levels, so code that changes the levels
// must reset or replace both.
constexpr u32 kClassIDKey = "ClID"_4cc;
// The only thing that ties a record to its level. Records of one level need not be adjacent, but
// the numbers must run from 0 without a gap to be loaded.
constexpr u32 kLevelKey = "Levl"_4cc;
// Written only for references that answer IAssetRef4; loading in this file does not read it.
constexpr u32 kAssetTypeKey = "ATyp"_4cc;
constexpr u32 kDataKey = "Data"_4cc;
// Off unless set. It decides whether a client asks the server before it tries its own stores, or
// only after they fail.
constexpr char kPreferServerClientAssetTransferKey[] = "{A6A428D9-AB0A-4234-BAAE-58F37EDB0C0D}";
constexpr char kRestrictAssetFoldersKey[] = "{E07C9A3D-E82F-4004-9EC4-BDB650BC5F35}";

// A client that says so: its product information is set and it is neither
// a server nor run on a server's behalf.
bool isClientProcess() {
  tProductInfo* info = nullptr;
  int isSet = 0;
  // Without set product information the answer is no, and getAccess then never turns to the
  // server. `info` is tested before its fields are read.
  return updGetInfo(&info, &isSet) && isSet && info && !info->isServer && !info->isServerSide;
}

// The preference is read only on a server and counts as on when it is not set, so a server
// restricts unless told otherwise.
int isRestrictingProcess() { return updProductIsServer() && CPrefs().getPrefBool(kRestrictAssetFoldersKey, 1) != 0; }

// Whether the canonical `path` lies in the canonical `folder`: the same
// text up to the folder's end, there ending or going on with "/".
bool folderContains(const std::string& folder, const std::string& path) {
  // An empty folder would be a prefix of every path, and canonicalForm returns one on failure, so
  // it contains nothing. A path shorter than the folder already fails the comparison, which keeps
  // the index below in range.
  if (folder.empty() || path.compare(0, folder.size(), folder) != 0) return false;
  // The character after the prefix decides: with folder "/data/a", "/data/a/x" has "/" there and
  // lies inside, while "/data/ab" has "b" and does not. The folder "/" ends in the separator
  // itself, so any absolute path fits.
  return path.size() == folder.size() || folder.back() == '/' || path[folder.size()] == '/';
}

std::string canonicalForm(const std::string& path) {
  std::error_code failed;
  // Resolves links and ".." for the part of the path that exists and normalizes the rest, so a
  // file that is not there yet still gets a form to compare. An error gives an empty string, which
  // the callers treat as lying in no folder.
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(std::filesystem::path(path), failed);
  return failed ? std::string() : canonical.string();
}

// The path of a POSIX file access, UTF-8; 0 when it cannot be had.
int unixPathOf(IUnixFileAssetAccess* access, std::string* path) {
  unsigned short* text = nullptr;
  if (!succeeded(access->getPathname(&text)) || !text) return 0;
  *path = CXString(text).getUTF8String();
  // The text belongs to this function once getPathname has succeeded, and is released after its
  // UTF-8 form has been stored.
  uStringDispose(text);
  return 1;
}

// Names the path as the access gave it, not its canonical form. The check of the folders returns
// this call's result as its own.
int raiseOutsideFolders(const std::string& path) {
  CXString text(path.c_str());
  return uerNoErrorParam(kgdbErrPermissionMissing, &text);
}

int isListedFolder(IPack* folders, const std::string& path) {
  unsigned count = 0;
  if (!succeeded(folders->countItems(&count))) return 0;
  for (unsigned i = 0; i < count; ++i) {
    CXString folder;
    // Listed folders are made canonical as well; otherwise a folder configured through a link
    // would never match the resolved `path`. An entry that cannot be read is passed over.
    if (succeeded(folders->getIndString(i, &folder)) && folderContains(canonicalForm(folder.getUTF8String()), path))
      return 1;
  }
  return 0;
}

// The record's 'Levl', or -1 when it has none.
int levelOf(IPack* record) {
  // -1 lies below every real level, so a record without a number is skipped by loading and never
  // raises highestLevel.
  int level = -1;
  return record && succeeded(record->getLong(kLevelKey, &level)) ? level : -1;
}

// The index-th record of `level` in `list`: its position, or -1.
int positionOfRecord(IPack* list, unsigned level, unsigned index) {
  unsigned count = 0;
  if (!succeeded(list->countItems(&count))) return -1;
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> record;
    // `index` counts down only on records of the wanted level, because the test of the level comes
    // first. With levels 0, 1, 1 and a search for level 1, index 1, the record at 1 lowers it to 0
    // and the record at 2 is returned.
    if (succeeded(list->getIndPack(i, &record)) && levelOf(record) == int(level) && index-- == 0) return int(i);
  }
  return -1;
}

// The position of the first record of `classID` on `level`, or -1.
int positionOfStore(IPack* list, const _GUID& classID, int level) {
  unsigned count = 0;
  if (!succeeded(list->countItems(&count))) return -1;
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> record;
    _GUID store = NULL_GUID;
    // The same store on another level is no match, and neither is a record without a class ID.
    if (succeeded(list->getIndPack(i, &record)) && levelOf(record) == level &&
        succeeded(record->getGUID(kClassIDKey, &store)) && store == classID)
      return int(i);
  }
  return -1;
}

// The highest 'Levl' of `list`, or -1 for an empty list.
int highestLevel(IPack* list) {
  unsigned count = 0;
  int highest = -1;
  if (!succeeded(list->countItems(&count))) return -1;
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> record;
    if (succeeded(list->getIndPack(i, &record)) && levelOf(record) > highest) highest = levelOf(record);
  }
  return highest;
}

// The bytes a reference saves of itself, as the record's 'Data'.
int putReferenceBytes(IAssetRef* ref, IPack* record) {
  // The reference writes its own format to a memory stream, whose whole content then becomes the
  // item; only the store of that class reads it back.
  CInterfacePtr<IDataStream> stream;
  std::vector<unsigned char> bytes;
  return succeeded(createMemoryStreamInstance(&stream)) && succeeded(ref->saveToStream(stream)) &&
         succeeded(CAssetStoreFilterMgr::readWholeStream(stream, &bytes)) &&
         succeeded(record->putByteArray(kDataKey, bytes.data(), unsigned(bytes.size())));
}

// The reference of a record, made by its store; *ref stays null when the
// store is not loaded, which is no failure.
int referenceOfRecord(IAssetStoreMgr* manager, IPack* record, IAssetRef** ref) {
  _GUID classID = NULL_GUID;
  if (!succeeded(record->getGUID(kClassIDKey, &classID))) return 0;
  CInterfacePtr<IAssetStore> store;
  {
    // Errors are silenced for the lookup alone, as a store that is not loaded is an accepted
    // outcome. Failures in reading the reference below are still reported. Whether the store is
    // active is not asked here; resolveLevel does that later.
    CuerSilentScope silent;
    CInterfacePtr<IPlugInModule> module;
    if (!succeeded(manager->getModule(classID, &module)) || !interfaceOf(module, IID_IAssetStore, &store)) return 1;
  }
  CInterfacePtr<IDataStream> bytes;
  // The stream is set back to its start so that the store reads from the first byte, wherever
  // filling it left the position.
  return succeeded(CAssetStoreFilterMgr::packItemToNewStream(record, kDataKey, &bytes)) &&
         succeeded(bytes->setPos(0)) && succeeded(store->createAssetRefFromStream(bytes, ref)) && *ref;
}

}  // namespace

// One object answers all five interfaces through nested parts. A further interface needs its entry
// in this map, its own IUnknown implementation line and forwarding methods like those at the end
// of the file.
ORVAN_BEGIN_INTERFACE_MAP(CAssetObj, COrvanTarget)
ORVAN_INTERFACE_PART(CAssetObj, IID_IAsset, IAsset)
ORVAN_INTERFACE_PART(CAssetObj, IID_IAsset2, IAsset2)
ORVAN_INTERFACE_PART(CAssetObj, IID_IAsset3, IAsset3)
ORVAN_INTERFACE_PART(CAssetObj, IID_IAsset4, IAsset4)
ORVAN_INTERFACE_PART(CAssetObj, IID_IAsset5, IAsset5)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CAssetObj, IAsset)
ORVAN_IMPLEMENT_IUNKNOWN(CAssetObj, IAsset2)
ORVAN_IMPLEMENT_IUNKNOWN(CAssetObj, IAsset3)
ORVAN_IMPLEMENT_IUNKNOWN(CAssetObj, IAsset4)
ORVAN_IMPLEMENT_IUNKNOWN(CAssetObj, IAsset5)

tResultCode CAssetObj::createInstance(IAssetStoreMgr* manager, IOptions* options, IAsset** asset) {
  *asset = nullptr;
  CAssetObj* const made = new (std::nothrow) CAssetObj;
  if (!made) {
    uerNoError(kgdbErrCannotAllocate);
    return kcomFailure;
  }
  made->initialize(manager, options);
  // The query takes the caller's reference and the release below drops the one from creation. When
  // the query fails, that release is the last and ends the object.
  const tResultCode handed = made->ExternalQueryInterface(IID_IAsset, reinterpret_cast<void**>(asset));
  made->ExternalRelease();
  return handed;
}

// Paired with the decrease in the destructor, so the module counts as in use for as long as an
// asset lives.
CAssetObj::CAssetObj() : CGDBObject("CAssetObj") { increaseModuleUsage(__FILE__, __LINE__); }

CAssetObj::~CAssetObj() { decreaseModuleUsage(__FILE__, __LINE__); }

// Called by createInstance before the object is handed out, because building levels, loading
// references and resolving them all go through the manager.
void CAssetObj::initialize(IAssetStoreMgr* manager, IOptions* options) {
  m_manager = manager;
  m_options = options;
}

// Lets go of the references and cached results while the object is still whole. The base class
// comes last, since the object may no longer exist after that call.
void CAssetObj::OnFinalRelease() {
  clearLevels();
  m_manager = nullptr;
  m_refListPack = nullptr;
  m_access = nullptr;
  COrvanTarget::OnFinalRelease();
}

// Empties the levels only; callers reset the cached access and pack themselves.
void CAssetObj::clearLevels() { m_levels.removeAll(); }

// ---- Levels

tResultCode CAssetObj::countAssetRefLevels(unsigned* count) {
  *count = m_levels.count;
  return kcomSuccess;
}

tResultCode CAssetObj::countAssetRefs(unsigned level, unsigned* count) {
  int refs = 0;
  // The range test has to come before the level is indexed.
  if (level >= m_levels.count || !m_levels.elements[level].getCount(&refs))
    return comResultOf(uerNoError(kgdbErrInvalidArgument));
  *count = unsigned(refs);
  return kcomSuccess;
}

tResultCode CAssetObj::getIndAssetRef(unsigned level, unsigned index, IAssetRef** ref) {
  *ref = nullptr;
  unsigned count = 0;
  // countAssetRefs has already raised the error for a bad level, so only the failure is passed on.
  if (comFailed(countAssetRefs(level, &count))) return kcomFailure;
  IUnknown* entry = nullptr;
  if (index >= count || !m_levels.elements[level].get(int(index), &entry))
    return comResultOf(uerNoError(kgdbErrInvalidArgument));
  // `entry` carries a reference of its own from the list, released once the query has been made,
  // whether or not it succeeded.
  const tResultCode asked = entry->QueryInterface(IID_IAssetRef, reinterpret_cast<void**>(ref));
  entry->Release();
  return asked;
}

// The cached access and pack describe the levels before the addition, so both go first. The
// reference joins level 0, the outermost, however many levels there are; an empty asset gets that
// level now.
tResultCode CAssetObj::addAssetRef(IAssetRef* ref) {
  m_access = nullptr;
  m_refListPack = nullptr;
  if (!m_levels.count && !m_levels.append(CInterfaceList())) return comResultOf(uerNoError(kgdbErrCannotAllocate));
  return comResultOf(m_levels.elements[0].append(ref));
}

// A null reference, a class ID that cannot be read or a failed question to the manager all count
// as inactive, without an error being raised.
int CAssetObj::refModuleIsActive(IAssetRef* ref) {
  _GUID classID = NULL_GUID;
  int active = 0;
  CuerSilentScope silent;
  return ref && succeeded(ref->getAssetStoreCLSID(&classID)) &&
         succeeded(m_manager->isModuleActive(classID, kASMAssetStore, &active)) && active;
}

// ---- From an access to levels

tResultCode CAssetObj::setAccess(IAssetAccess* access, int flag) {
  // The given access is kept, so a later getAccess returns it without resolving the references
  // made from it.
  m_access = access;
  m_refListPack = nullptr;
  clearLevels();
  CInterfacePtr<IAssetAccess> current(access);
  // Each pass describes one access and moves on to its host, until a pass names none. A null
  // access skips the loop and leaves an asset without levels.
  while (current) {
    CInterfaceList level;
    CInterfacePtr<IAssetAccess> host;
    int made = 0;
    if (!buildLevel(current, flag, &level, &host) || !level.getCount(&made)) return kcomFailure;
    // A level that no store can describe could not be resolved later, and everything inside it
    // depends on it, so the whole call fails.
    if (!made) return comResultOf(uerNoError(kgdbErrNoCandidate));
    // Hosts are found after what they contain, so each level goes in front. For an item inside a
    // container file, the item's level is inserted at 0, then the container's at 0, which leaves
    // the container at 0 and the item at 1.
    if (!m_levels.insert(0, level)) return comResultOf(uerNoError(kgdbErrCannotAllocate));
    current = host;
  }
  return kcomSuccess;
}

// Fills `level` with a reference from every active store that can describe `current`, so that
// resolving has alternatives. Only a store answering IAssetStoreInAsset can name a host; when one
// succeeds, the search stops there and references added earlier stay. With no such store `host`
// stays null, which ends the caller's loop.
int CAssetObj::buildLevel(IAssetAccess* current, int flag, CInterfaceList* level, IAssetAccess** host) {
  unsigned modules = 0;
  if (!m_manager || !succeeded(m_manager->countModules(&modules))) return 0;
  // A store that cannot describe the access is passed over, and its error
  // with it.
  CuerSilentScope silent;
  for (unsigned i = 0; i < modules; ++i) {
    _GUID classID = NULL_GUID;
    int active = 0;
    CInterfacePtr<IPlugInModule> module;
    CInterfacePtr<IAssetStore> store;
    // The order matters: a module is fetched only once it is known to be an active asset store.
    // canCreateAssetRef must return kcomSuccess itself; any other code, even another success code,
    // rules the store out.
    if (!succeeded(m_manager->getIndModuleClassID(i, &classID)) ||
        !succeeded(m_manager->isModuleActive(classID, kASMAssetStore, &active)) || !active ||
        !succeeded(m_manager->getModule(classID, &module)) || !interfaceOf(module, IID_IAssetStore, &store) ||
        store->canCreateAssetRef() != kcomSuccess)
      continue;
    CInterfacePtr<IAssetRef> ref;
    CInterfacePtr<IAssetStoreInAsset> inAsset;
    CInterfacePtr<IAssetAccess> madeHost;
    if (interfaceOf(module, IID_IAssetStoreInAsset, &inAsset) &&
        succeeded(inAsset->createAssetRef(current, &ref, &madeHost)) && ref) {
      *host = madeHost.detach();
      return level->append(ref);
    }
    // Clears what a failed attempt may have left, so that the tests below see only the result of
    // the next one.
    ref = nullptr;
    CInterfacePtr<IAssetStore3> withFlag;
    if (!interfaceOf(module, IID_IAssetStore3, &withFlag) || !succeeded(withFlag->createAssetRef(current, flag, &ref)))
      ref = nullptr;
    // The plain form serves stores without IAssetStore3 and those whose attempt with the flag gave
    // nothing.
    if (!ref && !succeeded(store->createAssetRef(current, &ref))) ref = nullptr;
    if (ref) level->append(ref);
  }
  return 1;
}

// ---- From levels to an access

tResultCode CAssetObj::getAccess(int flags, IAssetAccess** access) {
  *access = nullptr;
  // A cached access is returned whatever `flags` says; they matter only when the references have
  // to be resolved.
  if (!m_access) {
    bool askServer = (flags & kAssetAccessAskServer) && isClientProcess();
    CInterfacePtr<IAssetAccess> found;
    // With the preference on, the server goes first and its failure stays silent, as the local
    // stores still follow. askServer is cleared so that the server is not asked a second time.
    if (askServer && CPrefs().getPrefBool(kPreferServerClientAssetTransferKey, 0)) {
      CuerSilentScope silent;
      resolveRemotely(&found);
      askServer = false;
    }
    // The server's answer makes the local failure no failure.
    if (!found && !resolveLocally(flags & ~kAssetAccessAskServer, &found) && askServer && resolveRemotely(&found))
      uerResetError();
    // A failure is not cached, so the next call tries again.
    if (!found) return kcomFailure;
    m_access = found;
  }
  // This reference is the caller's; the asset keeps its own in m_access.
  m_access->AddRef();
  *access = m_access;
  return kcomSuccess;
}

int CAssetObj::resolveRemotely(IAssetAccess** out) {
  // A manager without IRemoteModule5 simply means no remote answer. The pack is built only when
  // none is held, as changes to the levels either drop it or replace it. Success without an access
  // counts as failure.
  CInterfacePtr<IRemoteModule5> remote;
  return interfaceOf(m_manager, IID_IRemoteModule5, &remote) && (m_refListPack || rebuildPack()) &&
         succeeded(remote->getRemoteAssetAccess(m_refListPack, out)) && *out;
}

int CAssetObj::resolveLocally(int flags, IAssetAccess** out) {
  if (!m_levels.count) return uerNoError(kgdbErrNoReferences);
  // Null for level 0, which has nothing around it. Each resolved level then becomes the container
  // of the next, so one unresolved level fails the whole asset, and the access of the last level
  // is the result.
  CInterfacePtr<IAssetAccess> container;
  for (u32 level = 0; level < m_levels.count; ++level) {
    CInterfacePtr<IAssetAccess> resolved;
    if (!resolveLevel(m_levels.elements[level], container, flags, &resolved)) return 0;
    container = resolved;
  }
  *out = container.detach();
  return 1;
}

// Tries the references in list order and returns the first access that also passes the folder
// check, so their order is their priority.
int CAssetObj::resolveLevel(const CInterfaceList& level, IAssetAccess* container, int flags, IAssetAccess** out) {
  int count = 0;
  level.getCount(&count);
  if (!count) return uerNoError(kgdbErrNoReferences);
  // The first inactive store met, kept so that the final error can name what would have to be
  // activated.
  CInterfacePtr<IPlugInModule> inactive;
  for (int i = 0; i < count; ++i) {
    CInterfacePtr<IUnknown> entry;
    CInterfacePtr<IAssetRef> ref;
    if (!level.get(i, &entry) || !interfaceOf(entry, IID_IAssetRef, &ref)) continue;
    if (!refModuleIsActive(ref)) {
      _GUID classID = NULL_GUID;
      CuerSilentScope silent;
      if (!inactive && succeeded(ref->getAssetStoreCLSID(&classID))) m_manager->getModule(classID, &inactive);
      continue;
    }
    CInterfacePtr<IAssetAccess> access;
    {
      // One failed alternative is no error while others remain. The silence ends before the folder
      // check, whose errors are meant to be seen.
      CuerSilentScope silent;
      if (!succeeded(ref->getAccess(flags & kAssetAccessReferenceFlag, container, &access)) || !access) continue;
    }
    if (checkRestrictedAssetFolders(access)) {
      *out = access.detach();
      return 1;
    }
  }
  // The general error is raised only when no inactive store was found; otherwise the inactive one
  // is named, even if other references failed too. A name that cannot be read leaves the text
  // empty.
  if (!inactive) return uerNoError(kgdbErrNothingResolved);
  unsigned short* name = nullptr;
  CXString text;
  if (succeeded(inactive->getUIName(getModuleDefaultLanguage(), &name)) && name) {
    text = CXString(name);
    uStringDispose(name);
  }
  return uerNoErrorParam(kgdbErrStoreNotActive, &text);
}

tResultCode CAssetObj::isSameAsset(IAsset* other, tAssetResolvingMode mode, int* same) {
  // Only this mode is turned away; every other value leads to the same comparison.
  if (mode == tAssetResolvingMode(2)) return kcomNotImplemented;
  CInterfacePtr<IAssetAccess> otherAccess;
  CInterfacePtr<IAssetAccess> ownAccess;
  // Each step runs only if the one before succeeded. Both accesses are resolved with flags 0, so
  // neither side asks the server, and `same` is not written here when a step before the comparison
  // fails.
  tResultCode result = other ? other->getAccess(0, &otherAccess) : kcomFailure;
  if (!comFailed(result)) result = getAccess(0, &ownAccess);
  if (!comFailed(result)) result = otherAccess->isSameAsset(ownAccess, same);
  return result;
}

// ---- Restricted asset folders

int CAssetObj::checkRestrictedAssetFolders(IAssetAccess* access) {
  // Returns 1 for an access that may be used. Outside a restricting server nothing is checked.
  if (!isRestrictingProcess() || !access) return 1;
  CInterfacePtr<IAssetAccess> file;
  CInterfacePtr<INativeFileAssetAccess> native;
  // A wrapper is opened to reach the file access inside it; when that gives nothing, the access
  // itself is examined.
  if (!interfaceOf(access, IID_INativeFileAssetAccess, &native) || !succeeded(native->getFileAssetAccess(&file)) ||
      !file)
    file = access;
  CInterfacePtr<IUnixFileAssetAccess> unixFile;
  // An access without a POSIX path has no folder to compare, so it passes.
  if (!interfaceOf(file, IID_IUnixFileAssetAccess, &unixFile)) return 1;
  CInterfacePtr<IPack> folders;
  {
    CuerSilentScope silent;
    CPrefs().getPrefPack(kprefRestrictedAssetFoldersKey, &folders);
  }
  unsigned count = 0;
  // On a restricting server a missing or empty list permits no file at all, rather than every
  // file.
  if (!folders || !succeeded(folders->countItems(&count)) || !count) return uerNoError(kgdbErrPermissionMissing);
  std::string path;
  if (!unixPathOf(unixFile, &path)) return 0;
  const std::string canonical = canonicalForm(path);
  // Both sides are compared in canonical form, so a link inside a listed folder that leads
  // elsewhere is judged by its target.
  return !canonical.empty() && isListedFolder(folders, canonical) ? 1 : raiseOutsideFolders(path);
}

// ---- The reference-list pack

int CAssetObj::appendAssetRefToListPack(IAssetRef* ref, int level, IPack* list) {
  // The record is completed before it is appended, so a failure along the way leaves `list` as it
  // was.
  _GUID classID = NULL_GUID;
  CInterfacePtr<IPack> record;
  if (!ref || !succeeded(ref->getAssetStoreCLSID(&classID)) || !succeeded(createRecPackInstance(&record)) ||
      !succeeded(record->putGUID(kClassIDKey, classID)) || !succeeded(record->putLong(kLevelKey, level)))
    return 0;
  CInterfacePtr<IAssetRef4> typed;
  _GUID type = NULL_GUID;
  // A reference without IAssetRef4 is saved without a type, but one that has the interface and
  // cannot give its type fails the save.
  if (interfaceOf(ref, IID_IAssetRef4, &typed) &&
      (!succeeded(typed->getAssetType(&type)) || !succeeded(record->putGUID(kAssetTypeKey, type))))
    return 0;
  return putReferenceBytes(ref, record) && succeeded(list->appendPack(record));
}

int CAssetObj::assetRefsToRefListPack(IPack** list) {
  *list = nullptr;
  CInterfacePtr<IPack> made;
  if (!succeeded(createListPackInstance(&made))) return 0;
  for (u32 level = 0; level < m_levels.count; ++level) {
    int count = 0;
    m_levels.elements[level].getCount(&count);
    for (int i = 0; i < count; ++i) {
      CInterfacePtr<IUnknown> entry;
      CInterfacePtr<IAssetRef> ref;
      _GUID classID = NULL_GUID;
      if (!m_levels.elements[level].get(i, &entry) || !interfaceOf(entry, IID_IAssetRef, &ref) ||
          !succeeded(ref->getAssetStoreCLSID(&classID)))
        return 0;
      // Each store keeps one record per level, the latest. References A1, B1, A2 of stores A and B
      // give the records B1, A2: the first is deleted and its successor goes to the end. Indexes
      // into the pack can therefore differ from those into the level.
      const int earlier = positionOfStore(made, classID, int(level));
      if ((earlier >= 0 && !succeeded(made->deleteIndItem(unsigned(earlier)))) ||
          !appendAssetRefToListPack(ref, int(level), made))
        return 0;
    }
  }
  *list = made.detach();
  return 1;
}

int CAssetObj::appendLastRefLevelToList(IPack* list) {
  if (!m_levels.count) return 0;
  const CInterfaceList& last = m_levels.elements[m_levels.count - 1];
  // One past the highest level present: a container's pack with levels 0 and 1 receives the new
  // references as level 2, and an empty list gives -1 + 1 = 0.
  const int level = highestLevel(list) + 1;
  int count = 0;
  last.getCount(&count);
  for (int i = 0; i < count; ++i) {
    CInterfacePtr<IUnknown> entry;
    CInterfacePtr<IAssetRef> ref;
    if (!last.get(i, &entry) || !interfaceOf(entry, IID_IAssetRef, &ref) || !appendAssetRefToListPack(ref, level, list))
      return 0;
  }
  return 1;
}

int CAssetObj::rebuildPack() {
  CInterfacePtr<IPack> list;
  if (!assetRefsToRefListPack(&list)) return 0;
  // Replaced only after a complete build; a failed one leaves the previous pack in place.
  m_refListPack = list;
  return 1;
}

int CAssetObj::loadFromRefListPack(IPack* list) {
  unsigned count = 0;
  if (!list || !succeeded(list->countItems(&count))) return 0;
  clearLevels();
  // Gathers the records level by level and stops at the first number no record carries, so with
  // levels 0, 1 and 3 the last is not loaded.
  for (int level = 0;; ++level) {
    CInterfaceList refs;
    bool named = false;
    for (unsigned i = 0; i < count; ++i) {
      CInterfacePtr<IPack> record;
      if (!succeeded(list->getIndPack(i, &record)) || !record) return 0;
      if (levelOf(record) != level) continue;
      named = true;
      CInterfacePtr<IAssetRef> ref;
      // A null reference means that the store is not loaded and is left out. The level is still
      // appended, even if empty, so that the levels after it keep their numbers.
      if (!referenceOfRecord(m_manager, record, &ref) || (ref && !refs.append(ref))) return 0;
    }
    if (!named) break;
    if (!m_levels.append(refs)) return uerNoError(kgdbErrCannotAllocate);
  }
  // The pack is kept as given, including records whose store is not loaded here, so
  // resolveRemotely can pass those to the server too.
  m_refListPack = list;
  m_access = nullptr;
  return 1;
}

// ---- Saving and loading

tResultCode CAssetObj::saveToStream(IDataStream* stream) {
  // Built anew on each save, even when a pack is held, so that what is written matches the current
  // levels.
  return comResultOf(rebuildPack() && CPackUtils::writePackToDataStream(m_refListPack, stream));
}

tResultCode CAssetObj::saveToStream(IAsset* container, IDataStream* stream) {
  if (!container) return saveToStream(stream);
  CInterfacePtr<IPack> combined;
  // The asset's own references are packed first, so a failure there leaves the stream untouched.
  // The container then saves itself, its pack is read back from the stream, and the last level of
  // this asset is added as the innermost before the whole is written.
  return comResultOf(rebuildPack() && succeeded(container->saveToStream(stream)) &&
                     CPackUtils::readPackFromDataStream(stream, &combined) && appendLastRefLevelToList(combined) &&
                     CPackUtils::writePackToDataStream(combined, stream));
}

tResultCode CAssetObj::loadFromStream(IDataStream* stream) {
  CInterfacePtr<IPack> list;
  // The levels are replaced only after a pack has been read; a stream that cannot be read leaves
  // the asset unchanged.
  return comResultOf(CPackUtils::readPackFromDataStream(stream, &list) && loadFromRefListPack(list));
}

tResultCode CAssetObj::saveToNewDOMNode(IDOMDocument* document, IDOMNode** node) {
  return rebuildPack() ? m_refListPack->saveToDOMNode(document, node) : kcomFailure;
}

tResultCode CAssetObj::saveIndAssetRefToNewDOMNode(unsigned level, unsigned index, IDOMDocument* document,
                                                   IDOMNode** node) {
  CInterfacePtr<IPack> record;
  // `index` counts records of the fresh pack, in which a store appears once per level. -1 covers
  // both a failed build and a record that does not exist.
  const int position = rebuildPack() ? positionOfRecord(m_refListPack, level, index) : -1;
  if (position < 0 || !succeeded(m_refListPack->getIndPack(unsigned(position), &record))) return kcomFailure;
  return record->saveToDOMNode(document, node);
}

tResultCode CAssetObj::loadFromDOMNode(IDOMNode* node) {
  CInterfacePtr<IPack> list;
  return comResultOf(succeeded(createListPackInstance(&list)) && succeeded(list->loadFromDOMNode(node)) &&
                     loadFromRefListPack(list));
}

tResultCode CAssetObj::loadIndAssetRefFromDOMNode(unsigned level, unsigned index, IDOMNode* node) {
  CInterfacePtr<IPack> list;
  // Works on a separate list rather than rebuildPack, so a node that cannot be read leaves the
  // asset's own pack and levels alone.
  if (!assetRefsToRefListPack(&list)) return kcomFailure;
  const int position = positionOfRecord(list, level, index);
  if (position >= 0) {
    CInterfacePtr<IPack> record;
    // The new record takes the old one's position, but its own 'Levl' decides on which level
    // loading puts it, not the `level` argument.
    if (!succeeded(createRecPackInstance(&record)) || !succeeded(record->loadFromDOMNode(node)) ||
        !succeeded(list->deleteIndItem(unsigned(position))) || !succeeded(list->insertPack(unsigned(position), record)))
      return kcomFailure;
  }
  // All levels are made again from the list, which also drops the cached access.
  return comResultOf(loadFromRefListPack(list));
}

// ---- Interface parts

tResultCode CAssetObj::XIAsset::saveToStream(IDataStream* stream) {
  // Gives pThis, the asset that contains this part; the methods of the parts hold no state of
  // their own and pass the call on.
  ORVAN_METHOD_PROLOGUE(CAssetObj, IAsset);
  return pThis->saveToStream(stream);
}
tResultCode CAssetObj::XIAsset::loadFromStream(IDataStream* stream) {
  ORVAN_METHOD_PROLOGUE(CAssetObj, IAsset);
  return pThis->loadFromStream(stream);
}
tResultCode CAssetObj::XIAsset::isSameAsset(IAsset* other, tAssetResolvingMode mode, int* same) {
  ORVAN_METHOD_PROLOGUE(CAssetObj, IAsset);
  return pThis->isSameAsset(other, mode, same);
}
tResultCode CAssetObj::XIAsset::getAccess(int flags, IAssetAccess** access) {
  ORVAN_METHOD_PROLOGUE(CAssetObj, IAsset);
  return pThis->getAccess(flags, access);
}
tResultCode CAssetObj::XIAsset::setAccess(IAssetAccess* access) {
  ORVAN_METHOD_PROLOGUE(CAssetObj, IAsset);
  // IAsset callers have no flag to give, so they get 1; those of IAsset3 choose it themselves.
  return pThis->setAccess(access, 1);
}
tResultCode CAssetObj::XIAsset::addAssetRef(IAssetRef* ref) {
  ORVAN_METHOD_PROLOGUE(CAssetObj, IAsset);
  return pThis->addAssetRef(ref);
}
tResultCode CAssetObj::XIAsset::countAssetRefLevels(unsigned* count) {
  ORVAN_METHOD_PROLOGUE(CAssetObj, IAsset);
  return pThis->countAssetRefLevels(count);
}
tResultCode CAssetObj::XIAsset::countAssetRefs(unsigned level, unsigned* count) {
  ORVAN_METHOD_PROLOGUE(CAssetObj, IAsset);
  return pThis->countAssetRefs(level, count);
}
tResultCode CAssetObj::XIAsset::getIndAssetRef(unsigned level, unsigned index, IAssetRef** ref) {
  ORVAN_METHOD_PROLOGUE(CAssetObj, IAsset);
  return pThis->getIndAssetRef(level, index, ref);
}

tResultCode CAssetObj::XIAsset2::saveToNewDOMNode(IDOMDocument* document, IDOMNode** node) {
  ORVAN_METHOD_PROLOGUE(CAssetObj, IAsset2);
  return pThis->saveToNewDOMNode(document, node);
}
tResultCode CAssetObj::XIAsset2::saveIndAssetRefToNewDOMNode(unsigned level, unsigned index, IDOMDocument* document,
                                                             IDOMNode** node) {
  ORVAN_METHOD_PROLOGUE(CAssetObj, IAsset2);
  return pThis->saveIndAssetRefToNewDOMNode(level, index, document, node);
}
tResultCode CAssetObj::XIAsset2::loadFromDOMNode(IDOMNode* node) {
  ORVAN_METHOD_PROLOGUE(CAssetObj, IAsset2);
  return pThis->loadFromDOMNode(node);
}
tResultCode CAssetObj::XIAsset2::loadIndAssetRefFromDOMNode(unsigned level, unsigned index, IDOMNode* node) {
  ORVAN_METHOD_PROLOGUE(CAssetObj, IAsset2);
  return pThis->loadIndAssetRefFromDOMNode(level, index, node);
}

tResultCode CAssetObj::XIAsset3::setAccess(IAssetAccess* access, int flag) {
  ORVAN_METHOD_PROLOGUE(CAssetObj, IAsset3);
  return pThis->setAccess(access, flag);
}

tResultCode CAssetObj::XIAsset4::saveToStream(IAsset* container, IDataStream* stream) {
  ORVAN_METHOD_PROLOGUE(CAssetObj, IAsset4);
  return pThis->saveToStream(container, stream);
}
// The tag is ignored, and the asset is saved as by the plain form without a container.
tResultCode CAssetObj::XIAsset4::saveToStream(IAssetTag*, IDataStream* stream) {
  ORVAN_METHOD_PROLOGUE(CAssetObj, IAsset4);
  return pThis->saveToStream(stream);
}

// Reads nothing from the tag and reports success, so the asset keeps the levels it had.
tResultCode CAssetObj::XIAsset5::loadFromAssetTag(IAssetTag*) { return kcomSuccess; }
