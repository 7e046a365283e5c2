// CQXPDocument (CQXPDocument.h): no document parser on this platform.

#include "CQXPDocument.h"

int CQXPDocument::createQXPDocument(IAssetAccess*, IAssetStoreMgr*, int, IQXPDocument** document) {
  if (document) *document = nullptr;
  return 0;
}
