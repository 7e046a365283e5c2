// CAssetParserClient: the client's parser over a folder listing that the
// vault server streams (request 17).

#ifndef VAULT_STORE_ASSET_PARSER_CLIENT_H
#define VAULT_STORE_ASSET_PARSER_CLIENT_H

#include "IUnknown.h"

class CVaultClient;
class IAssetParser;
class IDataStream;

class CAssetParserClient {
 public:
  CAssetParserClient() = delete;
  // A parser over `listing` whose items are accesses on the server of
  // `client`, with one reference. Result code.
  static tResultCode createInstance(const CVaultClient& client, IDataStream* listing, IAssetParser** out);
};

#endif  // VAULT_STORE_ASSET_PARSER_CLIENT_H
