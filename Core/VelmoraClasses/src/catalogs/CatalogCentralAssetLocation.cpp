// Catalogs (CCatalog.h): writing the properties, and what a change of the
// central asset location or of the catalog's name does to the folders the
// catalog is bound to. The location is a folder of a store that keeps its
// catalogs' bindings (IAssetAccess3); in exclusive mode every asset of the
// catalog is copied into it and the records point at the copies.
//
// The properties written name the location 'CALS' (mode) and 'CALO'
// (reference bytes); the settings pack, which is what the catalog keeps,
// names the same two 'COUS' and 'COFO'. The old location is read under the
// settings' names, so that properties repeating it change no binding.

#include <cstring>

#include "CAppEnv.h"
#include "CAsset.h"
#include "CAssetHelper.h"
#include "CAssetReference.h"
#include "CAssetXRefFieldValue.h"
#include "CCatalog.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CPackUtils.h"
#include "CStdArray.h"
#include "CUserContext.h"
#include "CVelmoraSession.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IAssetAccess.h"
#include "IAssetRef.h"
#include "IDatabaseClient.h"
#include "IPack.h"
#include "IUserInfo.h"
#include "assetrefs/AssetAccessSupport.h"
#include "session/ClassLibraryErrors.h"
#include "session/ComponentResult.h"
#include "uerErrors.h"

namespace {

constexpr int kFullPropertiesKind = 1;
constexpr int kIDBlock = 4096;

struct tLocationKeys {
  u32 mode;
  u32 folder;
};
constexpr tLocationKeys kWrittenKeys = {"CALS"_4cc, "CALO"_4cc};
constexpr tLocationKeys kStoredKeys = {"COUS"_4cc, "COFO"_4cc};

// The location a pack names: mode 0 and no bytes where it has none.
struct tLocation {
  int mode = 0;
  CStdArray<unsigned char> folder;
};

int readLocation(IPack* pack, const tLocationKeys& keys, tLocation* location) {
  unsigned size = 0;
  if (packHasKey(pack, keys.mode) && !succeeded(pack->getLong(keys.mode, &location->mode))) return 0;
  if (!packHasKey(pack, keys.folder)) return 1;
  return succeeded(pack->getByteArray(keys.folder, nullptr, &size)) && location->folder.initialize(size) &&
         (size == 0 || succeeded(pack->getByteArray(keys.folder, location->folder.elements, &size)));
}

// A failure to read either counts as no change.
bool locationChanged(IPack* settings, IPack* properties) {
  tLocation before, after;
  if (!readLocation(settings, kStoredKeys, &before) || !readLocation(properties, kWrittenKeys, &after)) return false;
  if (before.mode != after.mode) return true;
  const unsigned size = before.folder.count;
  return size != after.folder.count || (size && std::memcmp(before.folder.elements, after.folder.elements, size));
}

int serverAddress(CVelmoraSession* session, CXString* address) {
  CInterfacePtr<IUserInfo> user;
  return session->getIUserInfo(&user) && succeeded(user->getAddressString(address));
}

// The part's asset and the folder access behind it.
int partFolder(CAssetReferencePart* part, CAsset** asset, IAssetAccess** access) {
  return part->getAsset(nullptr, asset) && (*asset)->checkConsistency(nullptr, access);
}

// Whether the location already holds the asset that `part` names; a
// location whose reference cannot tell holds nothing.
int locationHolds(CAssetReferencePart* location, CAssetReferencePart* part, int* holds) {
  CInterfacePtr<IAssetRef> folder, asset;
  CInterfacePtr<IAssetRef3> container;
  *holds = 0;
  if (!location->checkConsistency(nullptr, &folder, nullptr) || !part->checkConsistency(nullptr, &asset, nullptr))
    return 0;
  return !queryAccess(folder, IID_IAssetRef3, container) || succeeded(container->containsAsset(asset, holds));
}

// The asset of `access` as an object of the session, and its reference.
int referenceOf(CVelmoraSession* session, IAssetAccess* access, const CXString& setName, CAssetReference** reference) {
  CInterfacePtr<CAsset> asset;
  return CAsset::newObject(session, session, nullptr, access, 1, &asset) &&
         asset->newAssetReference(setName, reference);
}

// The container `levels` - 1 steps up from `access`.
int outermostContainer(IAssetAccess* access, unsigned levels, IAssetAccess** outer) {
  CInterfacePtr<IAssetAccess> current(access);
  for (unsigned step = 1; step < levels; step++) {
    CInterfacePtr<IAssetAccessInAsset> inner;
    CInterfacePtr<IAssetAccess> host;
    if (!queryAccess(current, IID_IAssetAccessInAsset, inner) || !succeeded(inner->getHostAssetAccess(&host)) || !host)
      return 0;
    current = host;
  }
  *outer = current.detach();
  return 1;
}

// Whether the record's asset lies at fewer levels than `levels`, as the
// container of an asset does. Container lists are values that clients
// write: a record listed as a container that does not cannot host the
// asset, and since each step goes up a level, records that name each
// other end the recursion.
bool holdsAtFewerLevels(CRecordItem* record, unsigned levels) {
  CInterfacePtr<CAssetReference> reference;
  unsigned own = 0;
  return record->getAssetReferenceValue(g_fidAssetReference, &reference) && reference->countLevels(&own) &&
         own < levels;
}

}  // namespace

int copyIAssetAccess(CAppEnv* env, IAssetAccess* folder, IAssetAccess* source, CStdPtrVector<IAssetAccess*>* created) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<IAssetAccess> copy;
  if ((env && !env->getVelmoraSession(&session)) || !CAssetHelper::copyIAssetAccess(session, folder, 1, source, &copy))
    return 0;
  const int sideCarsCopied = CAssetHelper::copySideCars(env, copy, 0, source, created);
  if (!created->add(0, copy)) {
    CuerSilentScope silent;
    copy->deleteAsset();
  } else if (sideCarsCopied) {
    return 1;
  }
  deleteIAssetAccesses(created);
  return 0;
}

void deleteIAssetAccesses(CStdPtrVector<IAssetAccess*>* created) {
  CuerSilentScope silent;
  for (unsigned i = 0;; i++) {
    CInterfacePtr<IAssetAccess> access;
    if (!created->get(i, &access)) return;
    access->deleteAsset();
  }
}

int CCatalog::setProperties(IPack* properties) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<IDatabaseClient> client;
  CInterfacePtr<CAssetReference> location;
  CInterfacePtr<IPack> settings;
  CXString oldName, newName;
  if (!checkConsistency(&session, &client) || !getCentralAssetLocation(CXString(), nullptr, &location) ||
      !succeeded(client->getName(&oldName)) || !getPropertiesWithoutFieldDefinitions(&settings) ||
      !succeeded(client->setProperties(kFullPropertiesKind, properties)) || !succeeded(client->getName(&newName)))
    return 0;
  if (location && !(oldName == newName)) {
    CuerSilentScope silent;
    updateCentralAssetLocationCatalogRenamed(session, newName, oldName, location);
  }
  bool changed = false;
  {
    CuerSilentScope silent;
    changed = locationChanged(settings, properties);
  }
  if (!changed) return 1;
  CXString address;
  if (!serverAddress(session, &address)) return 0;
  CuerSilentScope silent;
  CInterfacePtr<CAppEnv> env;
  if (!session->getAppEnv(CXString(), newName, 0, 0, nullptr, &env)) return 1;
  updateCentralAssetLocationMode(session, env, newName, address, settings, 0);
  updateCentralAssetLocationMode(session, env, newName, address, properties, 1);
  return 1;
}

int CCatalog::updateCentralAssetLocationMode(CVelmoraSession* session, CAppEnv* env, const CXString& name,
                                             const CXString& address, IPack* properties, int enter) {
  tLocation location;
  if (!readLocation(properties, enter ? kWrittenKeys : kStoredKeys, &location)) return 0;
  if (!location.folder.count) return 1;
  CInterfacePtr<CAssetReference> reference;
  unsigned parts = 0;
  if (!CAssetReference::newObject(session, this, location.folder, CXString(), &reference) ||
      !reference->countParts(&parts))
    return 0;
  for (unsigned i = 0; i < parts; i++) {
    CInterfacePtr<CAssetReferencePart> part;
    CInterfacePtr<CAsset> asset;
    CInterfacePtr<IAssetAccess> access;
    CInterfacePtr<IAssetAccess3> bindings;
    _GUID storageID;
    if (!reference->getPart(i, &part) || !partFolder(part, &asset, &access) || !part->getAssetStorageUID(&storageID))
      return 0;
    if (!queryAccess(access, IID_IAssetAccess3, bindings)) continue;
    if (!enter) return succeeded(bindings->removeCatalogInfo(name, address));
    const int exclusive = unsigned(location.mode) == kCentralAssetLocationExclusive;
    if (!succeeded(bindings->setExclusiveCatalogInfo(name, address, exclusive))) return 0;
    if (exclusive) {
      CuerSilentScope silent;
      copyItemsToExclusiveCentralAssetLocation(storageID, part, access, env);
    }
    return 1;
  }
  return 1;
}

int CCatalog::updateCentralAssetLocationCatalogRenamed(CVelmoraSession* session, const CXString& newName,
                                                       const CXString& oldName, CAssetReference* location) {
  CXString address;
  unsigned parts = 0;
  if (!location) return uerNoError(kBadArgument);
  if (!serverAddress(session, &address) || !location->countParts(&parts)) return 0;
  for (unsigned i = 0; i < parts; i++) {
    CInterfacePtr<CAssetReferencePart> part;
    CInterfacePtr<CAsset> asset;
    CInterfacePtr<IAssetAccess> access;
    CInterfacePtr<IAssetAccess3> bindings;
    if (!location->getPart(i, &part) || !partFolder(part, &asset, &access)) return 0;
    if (!queryAccess(access, IID_IAssetAccess3, bindings)) continue;
    CXString holder;
    const int exclusive = bindings->hasExclusiveCatalog() == kcomSuccess &&
                          succeeded(bindings->getExclusiveCatalogInfo(&holder, nullptr)) && holder == oldName;
    return succeeded(bindings->removeCatalogInfo(oldName, address)) &&
           succeeded(bindings->setExclusiveCatalogInfo(newName, address, exclusive));
  }
  return 1;
}

int CCatalog::copyItemsToExclusiveCentralAssetLocation(const _GUID& storageID, CAssetReferencePart* locationPart,
                                                       IAssetAccess* folder, CAppEnv* env) {
  CInterfacePtr<CRecordItemCollection> records;
  int count = 0;
  if (!newRecordItemCollection(1, &records) || !records->countItems(&count, nullptr)) return 0;
  for (int offset = 0; offset < count;) {
    CStdVector<int> ids;
    if (!records->getItemIDs(offset, kIDBlock, &ids)) return 0;
    if (!ids.size()) return 1;
    for (unsigned i = 0; i < ids.size(); i++) {
      int id = 0;
      CInterfacePtr<CRecordItem> item;
      if (!ids.get(i, &id) || !records->getRecordItemByID(id, &item) ||
          !copyItemToExclusiveCentralAssetLocation(records, item, storageID, locationPart, folder, env))
        return 0;
    }
    offset += int(ids.size());
  }
  return 1;
}

int CCatalog::copyItemToExclusiveCentralAssetLocation(CRecordItemCollection* records, CRecordItem* item,
                                                      const _GUID& storageID, CAssetReferencePart* locationPart,
                                                      IAssetAccess* folder, CAppEnv* env) {
  CInterfacePtr<CAssetReference> reference;
  int has = 0;
  if (!item->getAssetReferenceValue(g_fidAssetReference, &reference) || !reference->hasValue(&has)) return 0;
  if (!has) return uerNoError(kNoValue);
  {
    CuerSilentScope silent;
    CInterfacePtr<CAssetReferencePart> part;
    int holds = 0;
    if (reference->getPart(storageID, &part) && (!locationHolds(locationPart, part, &holds) || holds)) return holds;
  }
  CInterfacePtr<CAsset> asset;
  {
    CuerSilentScope silent;
    const int transfer =
        CUserContext::hasPermission(item, CXString("$TransferAssets"), kHasPermissionSilent, __FILE__, __LINE__);
    if (!reference->getAsset(transfer, &asset)) return 1;
  }
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<IAssetAccess> access;
  CXString setName;
  unsigned levels = 0;
  if (!records->getVelmoraSession(&session) || !env->getAssetHandlingSet(&setName) ||
      !asset->checkConsistency(nullptr, &access) || !reference->countLevels(&levels))
    return 0;
  if (levels > 1)
    return copyContainerToExclusiveCentralAssetLocation(records, item, reference, access, levels, storageID,
                                                        locationPart, folder, env);
  CStdPtrVector<IAssetAccess*> created;
  CInterfacePtr<IAssetAccess> copy;
  CInterfacePtr<CAssetReference> copied;
  if (!copyIAssetAccess(env, folder, access, &created)) return 0;
  if (created.get(0, &copy) && referenceOf(session, copy, setName, &copied) &&
      item->setAssetReferenceValue(g_fidAssetReference, copied) && item->updateAssetReference(setName))
    return 1;
  deleteIAssetAccesses(&created);
  return 0;
}

int CCatalog::copyContainerToExclusiveCentralAssetLocation(CRecordItemCollection* records, CRecordItem* item,
                                                           CAssetReference* reference, IAssetAccess* access,
                                                           unsigned levels, const _GUID& storageID,
                                                           CAssetReferencePart* locationPart, IAssetAccess* folder,
                                                           CAppEnv* env) {
  CInterfacePtr<CAssetXRefFieldValue> containers;
  CStdSet<int> containerIDs;
  CXString setName;
  if (!item->getAssetXRefValue(g_fidContainerAssets, &containers) ||
      !containers->getReferences(ID_AssetRelationContains, &containerIDs) || !env->getAssetHandlingSet(&setName))
    return 0;
  CStdSet<int>::CIterator ids;
  containerIDs.iterator(&ids);
  for (int id = 0; ids.next(&id);) {
    CInterfacePtr<CRecordItem> container;
    {
      CuerSilentScope silent;
      if (!records->getRecordItemByID(id, &container) || !holdsAtFewerLevels(container, levels)) continue;
    }
    CInterfacePtr<CAssetReference> moved;
    return copyItemToExclusiveCentralAssetLocation(records, container, storageID, locationPart, folder, env) &&
           container->getAssetReferenceValue(g_fidAssetReference, &moved) &&
           reference->replaceHostAssetReferenceParts(moved) &&
           item->setAssetReferenceValue(g_fidAssetReference, reference) && item->save(setName);
  }
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<IAssetAccess> outer, copy;
  CStdPtrVector<IAssetAccess*> created;
  if (!records->getVelmoraSession(&session) || !outermostContainer(access, levels, &outer) ||
      !copyIAssetAccess(env, folder, outer, &created))
    return 0;
  CInterfacePtr<CAssetReference> oldHost, newHost;
  if (created.get(0, &copy) && referenceOf(session, outer, setName, &oldHost) &&
      referenceOf(session, copy, setName, &newHost) && reference->replaceHostAssetReference(oldHost, newHost) &&
      item->setAssetReferenceValue(g_fidAssetReference, reference) && item->save(setName))
    return 1;
  deleteIAssetAccesses(&created);
  return 0;
}
