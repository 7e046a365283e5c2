// The pack form of asset references and its stream-order bytes
// (CAssetReference.h).

#include <new>

#include "CAppEnv.h"
#include "CAssetReference.h"
#include "CCatalog.h"
#include "CCthLockGuard.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CVelmoraSession.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IAssetRef.h"
#include "IAssetStore.h"
#include "IAssetStoreMgr.h"
#include "IDataStream.h"
#include "IPack.h"
#include "IPlugInModule.h"
#include "assetrefs/AssetAccessSupport.h"
#include "comsComponentsFactory.h"
#include "items/StreamPackBytes.h"
#include "session/ClassLibraryErrors.h"
#include "session/ComponentResult.h"
#include "uerErrors.h"

namespace {

constexpr u32 kLevelKey = "Levl"_4cc;
constexpr u32 kStoreKey = "ClID"_4cc;
constexpr u32 kDataKey = "Data"_4cc;
constexpr u32 kAssetTypeKey = "ATyp"_4cc;

typedef CCthLockGuard<CCthRecursiveLock> tGuard;

// The record's level; 0 for a record without one.
int levelOfRecord(IPack* record, int* level) {
  int has = 0;
  *level = 0;
  return succeeded(record->hasKey(kLevelKey, &has)) && (!has || succeeded(record->getLong(kLevelKey, level)));
}

// The store module of `storeID`, when the set has it installed.
bool installedStore(CAppEnv* env, const _GUID& storeID, CInterfacePtr<IAssetStore>& store) {
  CuerSilentScope silent;
  CInterfacePtr<IPlugInModule> module;
  return env->assetStoreMgr && succeeded(env->assetStoreMgr->getModule(storeID, &module)) && module &&
         queryAccess(module, IID_IAssetStore, store);
}

// The record's store bytes as a memory stream at position 0.
int streamOfRecordData(IPack* record, IDataStream** stream) {
  u32 type = 0, size = 0;
  CStdArray<unsigned char> bytes;
  CInterfacePtr<IDataStream> made;
  if (!succeeded(record->getItemInfo(kDataKey, &type, &size)) || !bytes.initialize(size) ||
      (size && !succeeded(record->getByteArray(kDataKey, bytes.elements, &size))) ||
      !succeeded(createMemoryStreamInstance(&made)) || !succeeded(made->setSize(size)) || !succeeded(made->setPos(0)) ||
      (size && !succeeded(made->write(bytes.elements, size))) || !succeeded(made->setPos(0)))
    return 0;
  *stream = made.detach();
  return 1;
}

}  // namespace

int CAssetReference::appendRecord(IPack* list, CAssetReferencePart* part, unsigned level) {
  _GUID storeID = {};
  CStdArray<unsigned char> bytes;
  if (!part->getAssetStorageUID(&storeID) || !part->getBinaryData(&bytes)) return 0;
  _GUID assetType = NULL_GUID;
  {
    CuerSilentScope silent;
    if (!part->getAssetType(&assetType)) assetType = NULL_GUID;
  }
  CInterfacePtr<IPack> record;
  return succeeded(createRecPackInstance(&record)) && succeeded(record->putLong(kLevelKey, int(level))) &&
         succeeded(record->putGUID(kStoreKey, storeID)) &&
         succeeded(record->putByteArray(kDataKey, bytes.elements, bytes.count)) &&
         (assetType == NULL_GUID || succeeded(record->putGUID(kAssetTypeKey, assetType))) &&
         succeeded(list->appendPack(record));
}

int CAssetReference::getAsPack(IPack** pack) {
  tGuard guard(m_lock);
  CInterfacePtr<IPack> list;
  if (!checkConsistency(nullptr) || !succeeded(createListPackInstance(&list))) return 0;
  // The record's level is the level's position: the number a part holds
  // may be stale after its level moved.
  for (unsigned level = 0; level < m_levels.size(); ++level)
    for (CAssetReferencePart* part : m_levels[level])
      if (!appendRecord(list, part, level)) return 0;
  *pack = list.detach();
  return 1;
}

int CAssetReference::readLevel(IPack* list, CAppEnv* env, unsigned level, tLevel* parts, bool* occurs) {
  unsigned count = 0;
  *occurs = false;
  if (!succeeded(list->countItems(&count))) return 0;
  for (unsigned index = 0; index < count; ++index) {
    CInterfacePtr<IPack> record;
    int recordLevel = 0;
    if (!succeeded(list->getIndPack(index, &record)) || !levelOfRecord(record, &recordLevel)) return 0;
    if (recordLevel < 0 || unsigned(recordLevel) != level) continue;
    *occurs = true;
    _GUID storeID = {};
    CInterfacePtr<IAssetStore> store;
    CInterfacePtr<IDataStream> stream;
    CInterfacePtr<IAssetRef> ref;
    CInterfacePtr<CAssetReferencePart> part;
    if (!succeeded(record->getGUID(kStoreKey, &storeID))) return 0;
    // A store the set does not have drops its part: the others of the
    // level may still find the asset.
    if (!installedStore(env, storeID, store)) continue;
    if (!streamOfRecordData(record, &stream)) return 0;
    if (!succeeded(store->createAssetRefFromStream(stream, &ref)) || !ref) continue;
    if (!CAssetReferencePart::newObject(m_session, ref, this, level, &part)) return 0;
    parts->insert(storeID == g_nativePlatformAssetStoreID ? parts->begin() : parts->end(), part);
  }
  return 1;
}

int CAssetReference::initializeFromPack(IPack* pack) {
  tGuard guard(m_lock);
  CInterfacePtr<CVelmoraSession> session;
  CAppEnv* made = nullptr;
  if (!checkConsistency(&session) || !session->getAppEnv(m_setName, m_catalogName, 0, 0, nullptr, &made)) return 0;
  CInterfacePtr<CAppEnv> env;
  env = made;
  made->Release();
  dropLevels();
  for (unsigned level = 0;; ++level) {
    tLevel parts;
    bool occurs = false;
    if (!readLevel(pack, env, level, &parts, &occurs)) return 0;
    // Levels are dense from 0: records past a missing number are not read.
    if (!occurs) return 1;
    m_levels.push_back(std::move(parts));
  }
}

int CAssetReference::getCoreValue(CStdArray<unsigned char>* bytes) {
  CInterfacePtr<IPack> pack;
  return getAsPack(&pack) && streamBytesOfPack(pack, bytes);
}

int CAssetReference::readFieldBytes(CCatalog* catalog, const CStdArray<unsigned char>& bytes) {
  if (catalog) {
    m_catalog = catalog;
    if (!catalog->getName(&m_catalogName)) return 0;
  }
  CInterfacePtr<IPack> pack;
  if (!bytes.count) return 1;
  return packOfStreamBytes(bytes, &pack) && initializeFromPack(pack);
}

int CAssetReference::newObject(CVelmoraSession* session, CCatalog* catalog, const CStdArray<unsigned char>& bytes,
                               const CXString& setName, CAssetReference** out) {
  *out = nullptr;
  return handOutValue(
      new (std::nothrow) CAssetReference(),
      [&](CAssetReference* made) {
        return made->initialize(session, catalog, setName) && made->readFieldBytes(catalog, bytes);
      },
      out);
}

int CAssetReference::newObject(CVelmoraSession* session, CItem* item, const _GUID& field, const CXString& setName,
                               CAssetReference** out) {
  *out = nullptr;
  CInterfacePtr<CItemCollection> collection;
  CInterfacePtr<CCatalog> catalog;
  CXString resolved;
  CStdArray<unsigned char> bytes;
  if (!session) return uerNoError(kMissingMember);
  if (!item->getParent(&collection) || !collection->getCatalog(&catalog) ||
      !session->getAppEnv(setName, catalog, 0, 0, &resolved, nullptr) || !item->getBinaryValue(field, &bytes))
    return 0;
  return handOutValue(
      new (std::nothrow) CAssetReference(),
      [&](CAssetReference* made) {
        if (!made->initialize(session, item, resolved)) return 0;
        made->m_item = item;
        if (field == g_fidAssetReference) made->m_ownerItem = item;
        return made->readFieldBytes(catalog, bytes);
      },
      out);
}
