// CQXPDocument: the QuarkXPress document object of this platform, which
// opens no document files (IQXPDocument.h). A document reaches the filter
// only from the page accesses of a store (IQXPAssetAccess); for a plain
// file no object can be made and the filter reads the file's resource
// fork instead.

#ifndef C_QXP_DOCUMENT_H
#define C_QXP_DOCUMENT_H

#include "IUnknown.h"

class IAssetAccess;
class IAssetStoreMgr;
class IQXPDocument;

class CQXPDocument {
 public:
  // The document object of `asset` in *document: on this platform none,
  // so 0 with *document null.
  static int createQXPDocument(IAssetAccess* asset, IAssetStoreMgr* manager, int forInformation,
                               IQXPDocument** document);
};

#endif  // C_QXP_DOCUMENT_H
