// CReferencedAssets: the assets a document links to (linked pictures and
// media, hyperlinks to files), made from the document's list of links,
// which filters hand to IReferencedAssets while the document is cataloged
// so that the linked files are cataloged and related to it. Links into a
// catalog ("velmora://") are not resolved but kept as URIs
// (IURICollection). Links of the web ("ftp://", "http://") become
// accesses of the URL store module (CLSID_UrlStore) when the manager has
// one; without it they are left out, as every link that cannot be
// resolved is, and no error is left behind.
//
// Filled once by one thread, then only read; each object counts as a live
// object of its module.

#ifndef C_REFERENCED_ASSETS_H
#define C_REFERENCED_ASSETS_H

#include <vector>

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "IAssetStoreMgr.h"
#include "IURICollection.h"

class CReferencedAssets : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // The links of `document` (CR- or LF-separated) as a collection with one
  // reference in *collection; `accept` (may be null) keeps only the
  // accesses it answers non-zero for. 0, or 0x80000008 (error 1000 when
  // memory runs short).
  static tResultCode createAssetAccessCollection(IAssetStoreMgr* manager, IAssetAccess* document, const CXString& links,
                                                 IAssetAccessCollection** collection,
                                                 int (*accept)(const void* access));

  // Fills both collections, the links taken from the last to the first;
  // links that cannot be resolved are skipped. 0, or 0x80000008.
  virtual tResultCode initialize(IAssetStoreMgr* manager, IAssetAccess* document, const CXString& links,
                                 int (*accept)(const void* access));

  ORVAN_BEGIN_INTERFACE_PART(IAssetAccessCollection, IAssetAccessCollection)
  tResultCode getCount(unsigned int* count) override;
  tResultCode get(unsigned int index, IAssetAccess** asset) override;
  ORVAN_END_INTERFACE_PART(IAssetAccessCollection)

  ORVAN_BEGIN_INTERFACE_PART(IURICollection, IURICollection)
  tResultCode getCountURIs(unsigned* count) override;
  tResultCode getURI(unsigned index, CXString* uri) override;
  ORVAN_END_INTERFACE_PART(IURICollection)

 protected:
  CReferencedAssets();
  ~CReferencedAssets() override;
  // Releases the accesses, then the object.
  void OnFinalRelease() override;

 private:
  // The access `link` names, or null.
  CInterfacePtr<IAssetAccess> resolve(IAssetStoreMgr* manager, IAssetAccess* document, IAssetAccess* original,
                                      const CXString& link);

  std::vector<CInterfacePtr<IAssetAccess>> m_accesses;
  std::vector<CXString> m_uris;
};

// The file named `name` beside `document` (in its container, or in the
// container of the asset that holds it), in *found with one reference; 1,
// or 0 when there is none.
int findRelatedAssetByName(IAssetAccess* document, const CXString& name, IAssetAccess** found);

#endif  // C_REFERENCED_ASSETS_H
