// CReferencedAssets: the assets a document links to, as a collection of
// asset accesses made from the document's list of links (CR- or
// LF-separated paths and URLs, resolved beside the document), which
// filters hand to IReferencedAssets while the document is cataloged.
//
// The collection itself comes with the presentation store; until then
// every call fails with 0x80000001, so that a filter catalogs its
// document without its linked assets.

#ifndef C_REFERENCED_ASSETS_H
#define C_REFERENCED_ASSETS_H

#include "CXString.h"
#include "IAssetAccess.h"
#include "IAssetStoreMgr.h"

class CReferencedAssets {
 public:
  // The links of `document` as a collection with one reference in
  // *collection; `accept` (may be null) keeps only the accesses it
  // answers 1 for. 0, or 0x80000008.
  static tResultCode createAssetAccessCollection(IAssetStoreMgr* manager, IAssetAccess* document, const CXString& links,
                                                 IAssetAccessCollection** collection,
                                                 int (*accept)(const void* access));
};

#endif  // C_REFERENCED_ASSETS_H
