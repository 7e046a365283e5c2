// The worker's conversions: of a record's asset, and of an asset named by
// a path or an XML asset reference. Each acknowledges in worker mode
// before any work and reports the converted asset (CatalogerClientResults.cpp).

#include "CAsset.h"
#include "CCatalogerClient.h"
#include "CItem.h"
#include "CVelmoraSession.h"
#include "cataloging/CollectionEmptiedAtEnd.h"
#include "cataloging/UsedAssetVersion.h"

int CCatalogerClient::convertAsset(const CXString& assetHandlingSet, int catalogID, int recordID,
                                   const CXString& destination, const CXString& parameters, const _GUID& converter) {
  const CEmptiedAtEnd emptied(this);
  if (!acknowledge(kConverting)) return 0;
  CInterfacePtr<CAsset> target, converted;
  CInterfacePtr<CItem> item;
  const int done = addRecord(catalogID, recordID, &item) &&
                   CAsset::newObject(nullptr, m_session, destination, assetHandlingSet, 0, &target) &&
                   item->convertAsset(target, converter, parameters, &converted);
  return reportProduced(done, CXString(recordID), converted);
}

int CCatalogerClient::convertAsset(const CXString& assetHandlingSet, const CXString& source,
                                   const CXString& destination, const CXString& parameters, const _GUID& converter,
                                   u32 version) {
  if (!acknowledge(kConvertingFile)) return 0;
  // The tool converts files without logging in: the process's own session
  // serves them then.
  CInterfacePtr<CVelmoraSession> session = m_session;
  CInterfacePtr<CAsset> target, asset, converted;
  CUsedAssetVersion used;
  const int done = (session || CVelmoraSession::getLocalVelmoraSession(&session)) &&
                   CAsset::newObject(nullptr, session, destination, assetHandlingSet, 0, &target) &&
                   CAsset::newObject(nullptr, session, source, assetHandlingSet, 0, &asset) &&
                   used.use(asset, version) && asset->convert(target, converter, parameters, &converted);
  return reportProduced(done, source, converted);
}
