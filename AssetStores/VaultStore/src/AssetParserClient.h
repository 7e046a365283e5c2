// CAssetParserClient: the client's parser over the folder listing that the
// vault server streams for request 17 (the entry coding is described in
// AssetParserServer.h). Each entry becomes a vault access: "A" entries an
// asset (or, inside a container asset, a member asset), other entries a
// folder (or a folder inside the container asset). The server confirmed
// the entries by listing them, so the accesses are made unverified.

#ifndef VAULT_STORE_ASSET_PARSER_CLIENT_H
#define VAULT_STORE_ASSET_PARSER_CLIENT_H

#include <string>

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "VaultClient.h"

class CAssetParserClient : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()

 public:
  // A parser over `listing` whose items lie on the server of `client`,
  // with one reference; error 1000 when it cannot be allocated. Success
  // flag.
  static int createInstance(const CVaultClient& client, IDataStream* listing, IAssetParser** out);

  CAssetParserClient();
  ~CAssetParserClient() override;
  CAssetParserClient(const CAssetParserClient&) = delete;
  CAssetParserClient& operator=(const CAssetParserClient&) = delete;
  void OnFinalRelease() override;
  // Keeps a copy of the client and the stream. Returns 1.
  int initialize(const CVaultClient& client, IDataStream* listing);

  // 0 with the next item, 1 at the end of the list, or the failing read's
  // result.
  tResultCode getNextRelatedAsset(IAssetAccess** out, _GUID* relation);
  // The next entry's text: 0, 1 at the end, or the failing read's result.
  tResultCode getNextString(std::string* text);

  ORVAN_BEGIN_INTERFACE_PART(IAssetParser, IAssetParser)
  tResultCode getNextRelatedAsset(IAssetAccess** asset, _GUID* relation) override;
  ORVAN_END_INTERFACE_PART(IAssetParser)

 private:
  CVaultClient m_client;
  std::string m_previous;
  CInterfacePtr<IDataStream> m_stream;
};

#endif  // VAULT_STORE_ASSET_PARSER_CLIENT_H
