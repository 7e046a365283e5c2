// The cataloger asset tag's referenced assets and records
// (CCatalogerAssetTag.h): what a document refers to becomes references of
// the relation "references" in the record's contained-assets field, as the
// referenced records' IDs and names. Each source replaces what another
// source reported and adds to its own; nothing is stored unless a whole
// report succeeds.

#include "CAppEnv.h"
#include "CAssetHelper.h"
#include "CAssetXRefFieldValue.h"
#include "CCatalog.h"
#include "CCatalogerAssetTag.h"
#include "CCataloger.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CServer.h"
#include "CUtils.h"
#include "CVelmora.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IConnectionManager.h"
#include "intf_IOptions.h"
#include "session/ClassLibraryErrors.h"
#include "session/ComponentResult.h"
#include "uerErrors.h"

namespace {

// A record that is not stored yet.
constexpr int kUnstoredRecordID = -1;

bool sameIgnoringCase(const CXString& one, const CXString& other) {
  return one.compareTo(other, kStringCompareIgnoreCase) == 0;
}

// Whether server texts `one` and `other` name one server when each is
// taken as given or as the form `resolve` makes of it.
template <class Resolve>
bool sameServerThrough(const CXString& one, const CXString& other, Resolve resolve) {
  CXString oneResolved, otherResolved;
  const bool hasOne = resolve(one, &oneResolved);
  const bool hasOther = resolve(other, &otherResolved);
  return (hasOne && sameIgnoringCase(oneResolved, other)) || (hasOther && sameIgnoringCase(one, otherResolved)) ||
         (hasOne && hasOther && sameIgnoringCase(oneResolved, otherResolved));
}

// A server may be written as a host name in one place and as an address
// in another; names are compared first, as they need no lookup of the
// address.
bool isSameServer(const CXString& uriServer, const CXString& catalogServer) {
  if (sameIgnoringCase(uriServer, catalogServer)) return true;
  CuerSilentScope silent;
  CInterfacePtr<IConnectionMgrServices> services;
  if (!CVelmora::g_pIConnectionManager ||
      !succeeded(CVelmora::g_pIConnectionManager->QueryInterface(IID_IConnectionMgrServices,
                                                                 reinterpret_cast<void**>(&services)))) {
    return false;
  }
  return sameServerThrough(uriServer, catalogServer,
                           [&](const CXString& server, CXString* name) {
                             return succeeded(services->getHostName(server, name));
                           }) ||
         sameServerThrough(uriServer, catalogServer, [&](const CXString& server, CXString* address) {
           return succeeded(services->getHostAddress(server, address));
         });
}

// The record's asset name, else its record name.
int getReferencedRecordName(CItem* record, CXString* name) {
  int has = 0;
  if (!record->hasValue(g_fidAssetName, &has)) return 0;
  if (has) return record->getStringValue(g_fidAssetName, name);
  if (!record->hasValue(g_fidRecordName, &has)) return 0;
  if (!has) return uerNoError(kNoValue);
  return record->getStringValue(g_fidRecordName, name);
}

// The record `id` of the tag's own collection when it holds it, else of
// `others`, made on first need; null when neither can have it.
void getURIRecord(CCatalog* catalog, CItemCollection* own, const CXString& table, int id, CItemCollection** others,
                  CItem** record) {
  CuerSilentScope silent;
  int has = 0;
  if (own->hasItem(id, &has) && has) {
    own->getItemByID(id, record);
    return;
  }
  if (!*others && !catalog->newItemCollection(table, 0, others)) return;
  int position = 0, valid = 0;
  if (!(*others)->hasItem(id, &has) || (!has && !(*others)->addItemByID(id, &position, &valid))) return;
  (*others)->getItemByID(id, record);
}

}  // namespace

// ---- The interface

ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CCatalogerAssetTag, IReferencedAssets, queryInterface)

tResultCode CCatalogerAssetTag::XIReferencedAssets::setReferencedAssets(IAssetAccessCollection* assets) {
  ORVAN_METHOD_PROLOGUE(CCatalogerAssetTag, IReferencedAssets);
  return comResultOf(pThis->setReferencedAssets(assets));
}

tResultCode CCatalogerAssetTag::XIReferencedAssets::setReferencedRecords(IPack* records) {
  ORVAN_METHOD_PROLOGUE(CCatalogerAssetTag, IReferencedAssets);
  return comResultOf(pThis->setReferencedRecords(records));
}

tResultCode CCatalogerAssetTag::XIReferencedAssets::addReferencedAsset(IAssetAccess* asset) {
  ORVAN_METHOD_PROLOGUE(CCatalogerAssetTag, IReferencedAssets);
  return comResultOf(pThis->addReferencedAsset(asset));
}

tResultCode CCatalogerAssetTag::XIReferencedAssets::addReferencedRecord(unsigned short* name, void*, unsigned,
                                                                        int recordID) {
  ORVAN_METHOD_PROLOGUE(CCatalogerAssetTag, IReferencedAssets);
  return comResultOf(pThis->addReferencedRecord(name ? CXString(name) : CXString(), recordID));
}

// ---- Reports

int CCatalogerAssetTag::addReferencedRecord(const CXString& name, int recordID) {
  int allowed = 0;
  CInterfacePtr<CAssetXRefFieldValue> references;
  if (!startSettingReferencedAssets(&allowed, &references, nullptr)) return 0;
  return !allowed || (references->addReference(ID_AssetRelationReferences, recordID, name) &&
                      endSettingReferencedAssets(references));
}

int CCatalogerAssetTag::addReferencedAsset(IAssetAccess* asset) {
  int allowed = 0, catalogMissing = 0;
  CInterfacePtr<CAssetXRefFieldValue> references;
  if (!startSettingReferencedAssets(&allowed, &references, &catalogMissing)) return 0;
  return !allowed || (appendReferencedAssetsToCatalog(references, nullptr, asset, catalogMissing) &&
                      endSettingReferencedAssets(references));
}

int CCatalogerAssetTag::setReferencedRecords(IPack* records) {
  int allowed = 0;
  CInterfacePtr<CAssetXRefFieldValue> references;
  if (!startSettingReferencedAssets(&allowed, &references, nullptr)) return 0;
  if (!allowed) return 1;
  unsigned entries = 0;
  if (!records || !succeeded(records->countItems(&entries))) return 0;
  for (unsigned i = 0; i < entries; ++i) {
    CInterfacePtr<IPack> entry;
    CInterfacePtr<IPack> refs;
    CXString name;
    unsigned count = 0;
    if (!succeeded(records->getIndPack(i, &entry)) || !succeeded(entry->getString("Name"_4cc, &name)) ||
        !succeeded(entry->getPack("Refs"_4cc, &refs)) || !succeeded(refs->countItems(&count))) {
      return 0;
    }
    for (unsigned j = 0; j < count; ++j) {
      CInterfacePtr<IPack> reference;
      unsigned size = 0;
      int recordID = 0;
      if (!succeeded(refs->getIndPack(j, &reference)) ||
          !succeeded(reference->getByteArray("CRef"_4cc, nullptr, &size))) {
        return 0;
      }
      // A reference that carries its own catalog reference names a record
      // of another catalog, which this field cannot link.
      if (size != 0) continue;
      if (!succeeded(reference->getLong("RcID"_4cc, &recordID)) ||
          !references->addReference(ID_AssetRelationReferences, recordID, name)) {
        return 0;
      }
    }
  }
  return endSettingReferencedAssets(references);
}

int CCatalogerAssetTag::setReferencedAssets(IAssetAccessCollection* assets) {
  int allowed = 0, catalogMissing = 0;
  CInterfacePtr<CAssetXRefFieldValue> references;
  if (!startSettingReferencedAssets(&allowed, &references, &catalogMissing)) return 0;
  if (!allowed) return 1;
  if (!appendReferencedAssetsToCatalog(references, assets, nullptr, catalogMissing)) return 0;
  CInterfacePtr<IURICollection> uris;
  if (!comFailed(assets->QueryInterface(IID_IURICollection, reinterpret_cast<void**>(&uris))) && uris &&
      !appendReferencedURIs(references, uris)) {
    return 0;
  }
  return endSettingReferencedAssets(references);
}

// ---- Steps

int CCatalogerAssetTag::startSettingReferencedAssets(int* allowed, CAssetXRefFieldValue** references,
                                                     int* catalogMissing) {
  *references = nullptr;
  *allowed = 0;
  {
    CuerSilentScope silent;
    if (!canSetFieldValue(g_fidContainedAssets, allowed)) *allowed = 0;
  }
  if (!*allowed) return 1;
  CInterfacePtr<CAssetXRefFieldValue> value;
  if (!m_item) return uerNoError(kMissingMember);
  if (!m_item->getAssetXRefValue(g_fidContainedAssets, &value)) return 0;
  if (m_referencedAssetsSourceID != m_recordSourceID && !value->removeAllReferences(ID_AssetRelationReferences))
    return 0;
  if (catalogMissing) {
    *catalogMissing = 0;
    int option = 0;
    if (m_appEnv && m_appEnv->options &&
        !comFailed(m_appEnv->options->getOptionIntegerValue(oidCatalogMissingReferencedAssets, &option)))
      *catalogMissing = option != 0 ? 1 : 0;
  }
  m_referencedAssetsSourceID = m_recordSourceID;
  *references = value.detach();
  return 1;
}

int CCatalogerAssetTag::endSettingReferencedAssets(CAssetXRefFieldValue* references) {
  return m_item->setAssetXRefValue(g_fidContainedAssets, references);
}

int CCatalogerAssetTag::appendReferencedAssetsToCatalog(CAssetXRefFieldValue* references,
                                                        IAssetAccessCollection* assets, IAssetAccess* asset,
                                                        int catalogMissing) {
  if (!assets) return asset ? appendReferencedAssetToCatalog(references, asset, catalogMissing) : uerNoError(kBadArgument);
  unsigned count = 0;
  if (!succeeded(assets->getCount(&count))) return 0;
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IAssetAccess> member;
    if (!succeeded(assets->get(i, &member)) || !appendReferencedAssetToCatalog(references, member, catalogMissing))
      return 0;
  }
  return 1;
}

int CCatalogerAssetTag::appendReferencedAssetToCatalog(CAssetXRefFieldValue* references, IAssetAccess* asset,
                                                       int catalogMissing) {
  CStdSet<int> found;
  {
    // An asset that cannot be looked up is treated as one the catalog
    // lacks: it is left to the run, or dropped without an error.
    CuerSilentScope silent;
    if (!findReferencedRecords(asset, &found)) found.clear();
  }
  if (!found.isEmpty()) {
    CXString name;
    if (!CAssetHelper::getIAssetAccessName(asset, &name)) return 0;
    CStdSet<int>::CIterator it;
    int id = 0;
    found.iterator(&it);
    while (it.next(&id))
      if (!references->addReference(ID_AssetRelationReferences, id, name)) return 0;
    return 1;
  }
  if (!catalogMissing || !m_cataloger) return 1;
  int catalogID = -1, recordID = kUnstoredRecordID;
  if (!m_item->getID(&catalogID, &recordID)) return 0;
  if (recordID == kUnstoredRecordID) recordID = m_virtualItemID;
  return m_cataloger->addReferencedAsset(asset, catalogID, recordID);
}

int CCatalogerAssetTag::findReferencedRecords(IAssetAccess* asset, CStdSet<int>* found) {
  CInterfacePtr<CItemCollection> collection;
  if (!m_item->getParent(&collection)) return 0;
  // A page refers to dozens of assets: within a run they are looked up by
  // the run's own duplicate check, not by a lookup made for each.
  if (m_cataloger) {
    int catalogID = -1, recordID = kUnstoredRecordID;
    return m_item->getID(&catalogID, &recordID) &&
           m_cataloger->findReferencedAsset(catalogID, collection, asset, found);
  }
  CXString table;
  return collection->getTableName(&table) &&
         CCataloger::findAssetInCatalog(m_catalog, table, m_assetHandlingSetName, asset, found);
}

int CCatalogerAssetTag::appendReferencedURIs(CAssetXRefFieldValue* references, IURICollection* uris) {
  unsigned count = 0;
  if (comFailed(uris->getCountURIs(&count)) || count == 0) return 1;
  CInterfacePtr<CItemCollection> collection;
  CInterfacePtr<CServer> server;
  CXString table, catalogName, serverAddress;
  if (!m_item->getParent(&collection) || !collection->getTableName(&table) || !m_catalog->getName(&catalogName) ||
      !m_catalog->getServer(&server) || !server->getServerAddress(&serverAddress)) {
    return 0;
  }
  CInterfacePtr<CItemCollection> others;
  for (unsigned i = 0; i < count; ++i) {
    CXString uri;
    if (comFailed(uris->getURI(i, &uri)) ||
        !appendReferencedURI(references, uri, table, catalogName, serverAddress, &others)) {
      return 0;
    }
  }
  return 1;
}

int CCatalogerAssetTag::appendReferencedURI(CAssetXRefFieldValue* references, const CXString& uri,
                                            const CXString& table, const CXString& catalogName,
                                            const CXString& serverAddress, CItemCollection** others) {
  CXString uriServer, uriCatalog, uriTable;
  int recordID = 0;
  {
    CuerSilentScope silent;
    if (!CUtils::getItemURIInformation(uri, &uriServer, &uriCatalog, &uriTable, &recordID, nullptr)) return 1;
  }
  if (uriTable.compareTo(table, kStringCompareExact) != 0 ||
      uriCatalog.compareTo(catalogName, kStringCompareExact) != 0 || !isSameServer(uriServer, serverAddress)) {
    return 1;
  }
  CInterfacePtr<CItemCollection> own;
  CInterfacePtr<CItem> record;
  if (!m_item->getParent(&own)) return 0;
  getURIRecord(m_catalog, own, table, recordID, others, &record);
  if (!record) return 1;
  CXString name;
  return getReferencedRecordName(record, &name) &&
         references->addReference(ID_AssetRelationReferences, recordID, name);
}
