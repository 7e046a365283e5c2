// CURLAssetRef: the saved form of a URL store asset, a record pack in the
// pack's stream form (big-endian, Core/OrvanLib/doc/pack_format.md):
//
//   0x12345678  'UChr'  the URL text, password masked as "*****", the path
//                       percent-encoded for http, with query and fragment
//   0x1234567A  'Long'  the URL's name encoding (20200 when absent)
//   0x1234567B  'Byte'  optional: the password, protected with the
//                       installation's key (uscTextProtection.h)
//
// Resolving parses the URL again, completes its login from the
// connector's credential caches, checks that the resource exists and
// opens a new access; every getAccess goes to the server. One thread at a
// time.

#ifndef URL_STORE_URL_ASSET_REF_H
#define URL_STORE_URL_ASSET_REF_H

#include "CBaseAssetRef.h"
#include "CInterfacePtr.h"
#include "CURL.h"
#include "CURLConnector.h"
#include "IURLAssetRef.h"
#include "PtrReference.h"
#include "intf_IOptions.h"

class CUrlStore;

class CURLAssetRef final : public CBaseAssetRef {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  static constexpr u32 kURLKey = 0x12345678;
  static constexpr u32 kEncodingKey = 0x1234567A;
  static constexpr u32 kPasswordKey = 0x1234567B;

  // A new, empty reference (one reference for the caller), or null with
  // error 1000.
  static CURLAssetRef* create(CUrlStore* store, IOptions* options, PtrReference<CURLConnector>& connector);

  CURLAssetRef();
  ~CURLAssetRef() override;

  // A new pack of the URL's masked text and encoding; with `keepPassword`
  // a non-empty password goes in protected. 0 or 0x80000008.
  tResultCode setURL(CURL* url, int keepPassword);
  tResultCode getURL(CURL* out);

  // ---- IAssetRef
  // Equal URLs (path, host, port, user); the mode is not consulted.
  tResultCode isSameAsset(IAssetRef* other, tAssetResolvingMode mode, int* same) override;
  tResultCode getAssetStoreCLSID(_GUID* classID) override;
  // Error 4 on failure.
  tResultCode saveToStream(IDataStream* stream) override;
  // Error 4 on failure; the old pack stays.
  tResultCode loadFromStream(IDataStream* stream) override;
  // The module's string 103 and the URL, its password masked.
  tResultCode getDisplayString(unsigned short** kind, unsigned short** text) override;
  // A new access to the stored URL; neither argument is consulted.
  tResultCode getAccess(int flags, IAssetAccess* context, IAssetAccess** out) override;

 protected:
  void OnFinalRelease() override;

 private:
  // The stored URL parsed with the stored encoding, or null (error 51012
  // when the pack lacks the URL item or holds a bad encoding item).
  PtrReference<CURL> storedURL() const;
  // The stored password, empty when there is none.
  CXString storedPassword() const;

  CInterfacePtr<IOptions> m_options;
  PtrReference<CURLConnector> m_connector;
  CUrlStore* m_store = nullptr;

 public:
  ORVAN_BEGIN_INTERFACE_PART(IURLAssetRef, IURLAssetRef)
  tResultCode setURL(CURL* url) override;
  tResultCode getURL(CURL* out) override;
  ORVAN_END_INTERFACE_PART(IURLAssetRef)
};

#endif  // URL_STORE_URL_ASSET_REF_H
