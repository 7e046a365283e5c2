// CURLAssetCollection: an indexed list of remote files whose accesses are
// made on demand, each get a new access to a copy of the entry's URL. The
// store's multiple-asset browsing fills it. With the skip-existence-check
// setting the server is not asked whether an entry exists before its
// access is opened.
//
// Filled once, then read by index; one thread at a time.

#ifndef URL_STORE_URL_ASSET_COLLECTION_H
#define URL_STORE_URL_ASSET_COLLECTION_H

#include "CFileInfo.h"
#include "CInterfacePtr.h"
#include "CListOf.h"
#include "COrvanTarget.h"
#include "CURLConnector.h"
#include "IAssetAccess.h"
#include "PtrReference.h"
#include "intf_IOptions.h"

class CUrlStore;

class CURLAssetCollection final : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // A new, empty collection (one reference for the caller), or null with
  // error 1000.
  static CURLAssetCollection* create(CUrlStore* store, int skipExistenceCheck, IOptions* options,
                                     PtrReference<CURLConnector>& connector);

  CURLAssetCollection();
  ~CURLAssetCollection() override;

  // 0, or 0x80000008 with error 1000.
  tResultCode addURL(PtrReference<CFileInfo>& entry);
  tResultCode getCount(unsigned* count);
  // 0x80000008 for an index at or beyond the count and for an entry that
  // cannot be opened.
  tResultCode get(unsigned index, IAssetAccess** out);

 protected:
  void OnFinalRelease() override;

 private:
  CInterfacePtr<IOptions> m_options;
  PtrReference<CURLConnector> m_connector;
  CListOf<PtrReference<CFileInfo>> m_entries;
  int32 m_skipExistenceCheck = 0;
  CUrlStore* m_store = nullptr;

 public:
  ORVAN_BEGIN_INTERFACE_PART(IAssetAccessCollection, IAssetAccessCollection)
  tResultCode getCount(unsigned int* count) override;
  tResultCode get(unsigned int index, IAssetAccess** asset) override;
  ORVAN_END_INTERFACE_PART(IAssetAccessCollection)
};

#endif  // URL_STORE_URL_ASSET_COLLECTION_H
