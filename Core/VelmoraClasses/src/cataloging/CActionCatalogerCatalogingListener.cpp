// The catalog asset action's listener of one run (CActionCataloger.h).

#include <cstring>

#include "CActionCataloger.h"
#include "CAssetXRefFieldValue.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "uerErrors.h"

namespace {

// The source record's name as its variants name it: its asset name, else
// its record name; 0 with neither.
int nameOfSource(CItem* source, CXString* name) {
  for (const _GUID* field : {&g_fidAssetName, &g_fidRecordName}) {
    int has = 0;
    if (!source->hasValue(*field, &has)) return 0;
    if (has) return source->getStringValue(*field, name);
  }
  return 0;
}

}  // namespace

CActionCatalogerCatalogingListener::CActionCatalogerCatalogingListener(const _GUID& run, CItemCollection* target,
                                                                       CItem* source, const CXString& assetHandlingSet)
    : m_run(run), m_target(target), m_source(source), m_assetHandlingSet(assetHandlingSet) {}

int CActionCatalogerCatalogingListener::assetAdded(const long long&, const _GUID& run, unsigned, const CXString&,
                                                   int32 recordID) {
  return relateOwnRun(run, recordID);
}

int CActionCatalogerCatalogingListener::assetUpdated(const long long&, const _GUID& run, unsigned, const CXString&,
                                                     int32 recordID) {
  return relateOwnRun(run, recordID);
}

int CActionCatalogerCatalogingListener::relateOwnRun(const _GUID& run, int32 recordID) {
  if (std::memcmp(&run, &m_run, sizeof run) == 0) {
    CuerSilentScope silent;
    setRelation(recordID);
  }
  return 1;
}

int CActionCatalogerCatalogingListener::setRelation(int recordID) {
  if (!m_source) return 1;
  // Whatever comes of it, the relation is tried once per run.
  const CInterfacePtr<CItem> source = m_source;
  m_source = nullptr;
  int sourceID = 0;
  int held = 0;
  CInterfacePtr<CItem> record;
  CInterfacePtr<CAssetXRefFieldValue> references;
  int contains = 0;
  CXString name;
  if (!source->getID(nullptr, &sourceID) || !m_target->hasItem(recordID, &held) ||
      (!held && !m_target->addItemByID(recordID, nullptr, nullptr)) || !m_target->getItemByID(recordID, &record) ||
      !record->getAssetXRefValue(g_fidContainerAssets, &references) ||
      !references->containsReference(ID_AssetRelationHasVariant, sourceID, &contains)) {
    return 0;
  }
  if (contains) return 1;
  return nameOfSource(source, &name) && references->addReference(ID_AssetRelationHasVariant, sourceID, name) &&
         record->setAssetXRefValue(g_fidContainerAssets, references) && record->save(m_assetHandlingSet);
}
