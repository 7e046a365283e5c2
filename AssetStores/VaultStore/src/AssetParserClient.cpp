// CAssetParserClient (AssetParserClient.h). The reader of the server's
// listing stream is not written yet: the parser fails honestly.

#include "AssetParserClient.h"

#include "IAssetAccess.h"

tResultCode CAssetParserClient::createInstance(const CVaultClient&, IDataStream*, IAssetParser** out) {
  *out = nullptr;
  return kcomNotImplemented;
}
