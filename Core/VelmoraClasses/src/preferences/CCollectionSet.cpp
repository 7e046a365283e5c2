// One collection set (CCollectionSet.h): its flags and custom data, its
// collection file in the owner's "Collections" folder, its catalogs, the
// client computer it belongs to, and saving it back.

#include "CCollectionSet.h"

#include <initializer_list>
#include <new>

#include "CServer.h"
#include "FourCharCode.h"
#include "IFileRef.h"
#include "IOptionsMgr.h"
#include "IOptionsMgrServer.h"
#include "IUserContext.h"
#include "comsComponentsFactory.h"
#include "scSessionContext.h"
#include "secHardwareIDs.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kFlags = "Flgs"_4cc;
constexpr unsigned kFile = "File"_4cc;
constexpr unsigned kOriginal = "Orig"_4cc;
constexpr unsigned kCatalogs = "List"_4cc;
constexpr unsigned kCatalog = "Ctlg"_4cc;
constexpr unsigned kCustom = "Cust"_4cc;
constexpr unsigned kPinName = "GuPN"_4cc;
constexpr unsigned kPinUser = "GuUI"_4cc;
constexpr unsigned kHardwareID = "HWID"_4cc;
constexpr unsigned kListKey = "Cols"_4cc;

constexpr int kAutomatic = 1;
constexpr int kPinned = 4;

constexpr int kFolderMissing = 2008;
constexpr int kSetMissing = 33087;
constexpr char kCollectionsFolder[] = "Collections";

int flagsOf(IPack* set) {
  int flags = 0;
  CBasePrefs::getLongItem(set, kFlags, &flags);
  return flags;
}

// 'File' when it is a plain file name: one that could name no other file
// than one inside the collections folder.
int fileNameOf(IPack* set, CXString* name) {
  CXString read;
  if (!CBasePrefs::getStringItem(set, kFile, &read) || read.isEmpty() || read.indexOf('/') >= 0 ||
      read == CXString(".") || read == CXString("..")) {
    return 0;
  }
  *name = read;
  return 1;
}

// This computer's first hardware ID.
int firstHardwareID(unsigned* id) {
  CSimpleListOf<unsigned> ids;
  return secGetHardwareIDs(&ids) && ids.count > 0 && ids.get(0, id);
}

// A new reference to `path` with the names appended.
int referenceBelow(IFileRef* folder, std::initializer_list<CXString> names, IFileRef** out) {
  CXString path;
  CInterfacePtr<IFileRef> made;
  if (comFailed(folder->getNativePath(&path)) || comFailed(createFileRefInstance(&made)) ||
      comFailed(made->setNativePath(&path))) {
    return 0;
  }
  for (const CXString& name : names) {
    if (comFailed(made->appendFileOrFolder(&name))) return 0;
  }
  *out = made.detach();
  return 1;
}

}  // namespace

CCollectionSet::CCollectionSet() : CObjectHeap("CollectionSet"), CPrefsSet("CollectionSet") {}

int CCollectionSet::createCollectionSet(CVelmoraSession* session, int childReference, IPack* set, int serverSet,
                                        CCollectionSet** out) {
  CCollectionSet* made = nullptr;
  if (!handOutInitialized(new (std::nothrow) CCollectionSet, &made, session, childReference, set)) return 0;
  made->m_serverSet = serverSet ? 1 : 0;
  *out = made;
  return 1;
}

int CCollectionSet::flags() { return flagsOf(pack()); }

int CCollectionSet::getIsAutoCollection(int* isAuto) { return getIsAutoCollection(pack(), isAuto); }

int CCollectionSet::getIsAutoCollection(IPack* set, int* isAuto) {
  *isAuto = (flagsOf(set) & kAutomatic) ? 1 : 0;
  return 1;
}

int CCollectionSet::getIsPinCollection(int* isPin) {
  *isPin = (flags() & kPinned) ? 1 : 0;
  return 1;
}

int CCollectionSet::getIsUserCollection(int* isUser) {
  *isUser = flags() == 0 ? 1 : 0;
  return 1;
}

int CCollectionSet::getCollectionFileName(CXString* name) {
  *name = CXString();
  return getStringItem(pack(), kFile, name);
}

int CCollectionSet::getOriginalSetName(CXString* name) {
  *name = CXString();
  int has = 0;
  return pack() && !comFailed(pack()->hasKey(kOriginal, &has)) && (!has || getStringItem(pack(), kOriginal, name));
}

int CCollectionSet::hasCustomData(int* has) { return pack() && !comFailed(pack()->hasKey(kCustom, has)); }

int CCollectionSet::getCustomData(IPack** custom) { return getPackItem(pack(), kCustom, custom); }

int CCollectionSet::getPinCollectionDisplayName(CXString* name) {
  int pinned = 0;
  CInterfacePtr<IPack> custom;
  if (!getSetName(name)) return 0;
  getIsPinCollection(&pinned);
  if (pinned && getCustomData(&custom)) getStringItem(custom, kPinName, name);
  return 1;
}

int CCollectionSet::getPinCollectionUserUID(CXString* uid) {
  *uid = CXString();
  int pinned = 0;
  CInterfacePtr<IPack> custom;
  getIsPinCollection(&pinned);
  if (pinned && getCustomData(&custom)) getStringItem(custom, kPinUser, uid);
  return 1;
}

int CCollectionSet::getIPack(IPack** out) {
  *out = pack();
  if (*out) (*out)->AddRef();
  return 1;
}

int CCollectionSet::getListOfCatalogLocations(CStdVector<CXString>* locations) {
  locations->clear();
  CInterfacePtr<IPack> list;
  unsigned count = 0;
  if (!getPackItem(pack(), kCatalogs, &list) || comFailed(list->countItems(&count))) return 0;
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> element;
    CXString location;
    if (comFailed(list->getIndPack(i, &element)) || !getStringItem(element, kCatalog, &location) ||
        !locations->add(location)) {
      return 0;
    }
  }
  return 1;
}

int CCollectionSet::getListOfDatabaseIDs(CServer* server, CStdVector<int>* ids, int* allFound) {
  ids->clear();
  CStdVector<CXString> locations;
  if (!server || !getListOfCatalogLocations(&locations)) return 0;
  int everyOne = 1;
  for (unsigned i = 0; i < locations.size(); ++i) {
    CXString location;
    int id = 0;
    if (!locations.get(i, &location)) return 0;
    // An unknown location is no failure of the listing.
    CuerSilentScope silent;
    if (!server->findCatalogIDByLocation(location, &id)) {
      everyOne = 0;
    } else if (!ids->add(id)) {
      return 0;
    }
  }
  if (allFound) *allFound = everyOne;
  return 1;
}

int CCollectionSet::hasThisClientsHardwareID(int* has) {
  *has = 0;
  unsigned id = 0;
  int stored = 0;
  if (firstHardwareID(&id) && getLongItem(pack(), kHardwareID, &stored)) *has = unsigned(stored) == id ? 1 : 0;
  return 1;
}

int CCollectionSet::setThisClientsHardwareID(IPack* set) {
  unsigned id = 0;
  return set && firstHardwareID(&id) && !comFailed(set->putLong(kHardwareID, int(id)));
}

int CCollectionSet::getCollectionsFolderRef(CVelmoraSession* session, int serverSet, int create, IFileRef** folder) {
  CInterfacePtr<IOptionsMgr> store;
  CInterfacePtr<IOptionsMgrServer> local;
  CInterfacePtr<IUserContext> context;
  CXString uid;
  CInterfacePtr<IFileRef> options;
  CInterfacePtr<IFileRef> collections;
  int exists = 0;
  if (!getOptionsMgr(session, &store) ||
      comFailed(store->QueryInterface(IID_IOptionsMgrServer, reinterpret_cast<void**>(&local)))) {
    return 0;
  }
  getUserContext(session, &context);
  if (!scGetUserUID(context, &uid) || comFailed(local->getOptionsFileRef(uid, CXString(), serverSet, &options)) ||
      !referenceBelow(options, {CXString(kCollectionsFolder)}, &collections) ||
      comFailed(collections->fileExists(&exists))) {
    return 0;
  }
  if (!exists) {
    if (!create) return uerNoError(kFolderMissing);
    if (comFailed(collections->createDir())) return 0;
  }
  *folder = collections.detach();
  return 1;
}

int CCollectionSet::getCollectionFile(IFileRef** file, CXString* fileName) {
  CXString name;
  if (!fileNameOf(pack(), &name)) return uerNoError(kSetMissing);
  CInterfacePtr<IFileRef> folder;
  if (!getCollectionsFolderRef(peekVelmoraSession(), m_serverSet, 0, &folder) ||
      comFailed(folder->appendFileOrFolder(&name))) {
    return 0;
  }
  *file = folder.detach();
  if (fileName) *fileName = name;
  return 1;
}

int CCollectionSet::deleteCollectionFileOnDisk(IPack* set, IFileRef* optionsFolder) {
  int copied = 0;
  CXString name;
  if (!set || comFailed(set->hasKey(kOriginal, &copied))) return 0;
  if (copied) return 1;
  CInterfacePtr<IFileRef> file;
  int exists = 0;
  return optionsFolder && fileNameOf(set, &name) &&
         referenceBelow(optionsFolder, {CXString(kCollectionsFolder), name}, &file) &&
         !comFailed(file->fileExists(&exists)) && (!exists || !comFailed(file->deleteFile()));
}

int CCollectionSet::save() {
  CXString name;
  CXString path;
  CInterfacePtr<IOptionsMgr> store;
  return getSetName(&name) && getSetOptionPath(peekVelmoraSession(), kListKey, name, m_serverSet, &path) &&
         getOptionsMgr(peekVelmoraSession(), &store) && !comFailed(store->saveOptionsPack(path, pack()));
}
