// CUrlStore: the asset-store component for assets on FTP, HTTP and WebDAV
// servers. It makes accesses for URLs (URLAssetAccess.h), references and
// their resolution (URLAssetRef.h), fills the fields of URL assets when
// they are cataloged and files them under categories made of the URL's
// levels (protocol, host, each folder), and uploads assets into a remote
// folder as its asset action.
//
// It owns the one connector that every access, reference, parser and
// collection it makes shares, and through it the FTP and HTTP session pools
// and credential caches. Shared by all callers of a process: building
// folder categories holds the category lock; everything else is done by
// the connector, which guards its own pools.

#ifndef URL_STORE_URL_STORE_H
#define URL_STORE_URL_STORE_H

#include "CBaseAssetStore.h"
#include "CCthSimpleLock.h"
#include "COrvanObjectFactory.h"
#include "CURL.h"
#include "CURLConnector.h"
#include "IAssetAction.h"
#include "IAssetStoreMgr.h"
#include "IPackSDK.h"
#include "IParametersDialog.h"
#include "PtrReference.h"

// The integer option {C50D5C3D-68B5-11D2-8F2A-0000C0E166DC} of the
// information object; cataloging files URL assets under folder
// categories only where it can be read.
inline constexpr _GUID kurlOptionFolderCategories = {
    0xC50D5C3D, 0x68B5, 0x11D2, {0x8F, 0x2A, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};

class CUrlStore final : public CBaseAssetStore {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CUrlStore)

 public:
  // The pack item of the upload action's parameters that holds the saved
  // reference of the target folder.
  static constexpr unsigned kTargetFolderKey = 0x5552524C;  // 'URLR'

  CUrlStore();

  // 1 when `url` parsed; otherwise records this module's error 15 to 18
  // and gives 0.
  static int checkURL(PtrReference<CURL>& url);

  // As initialize, serving every URL through `connector`.
  tResultCode initialize(IUnknown* owner, IOptions* options, const PtrReference<CURLConnector>& connector);

  // ---- IPlugInModule
  // `owner` must be the asset-store manager; makes the connector.
  tResultCode initialize(IUnknown* owner, IOptions* options) override;
  tResultCode getUIName(unsigned language, unsigned short** name) override;
  tResultCode getVersion(unsigned* version) override;
  tResultCode showAboutDialog() override;

  // ---- IAssetStore
  // The URL, content and date fields and the folder category of a URL
  // access; nothing for another access (UrlAssetInformation.cpp).
  tResultCode readAssetInformation(IAssetAccess* access, IAssetInformation* information) override;
  tResultCode createAssetAccess(const _GUID& kind, unsigned flags, IAssetAccess** access) override;
  // A reference to the access's URL, without its password.
  tResultCode createAssetRef(IAssetAccess* access, IAssetRef** ref) override;
  using CBaseAssetStore::createAssetRef;
  tResultCode createAssetRefFromStream(IDataStream* stream, IAssetRef** ref) override;
  // There is no browsing dialog: every request fails.
  tResultCode browseForAsset(unsigned flags, unsigned short* prompt, IAssetAccess** access) override;
  tResultCode browseForMultipleAssets(unsigned flags, unsigned short* prompt, IAssetAccessCollection** assets) override;
  // Nothing converts into URL assets: 0, nothing made.
  tResultCode convertToAssetAccessCollection(IUnknown* object, IAssetAccessCollection** assets) override;
  using CBaseAssetStore::browseForAsset;
  using CBaseAssetStore::browseForMultipleAssets;
  // "$Sources".
  tResultCode getDefaultMasterCategoryName(unsigned short** name) override;

  // ---- IAssetAction: uploads each source into the folder that the
  // parameters' 'URLR' reference names, stopping at the first failure
  // (whose new remote file is deleted again).
  tResultCode doAssetAction(IAssetAccessCollection2* sources, IPackSDK* parameters, int flags,
                            IAssetAccessCollection2* results);

  // The access that the saved reference in the parameters' 'URLR' item
  // resolves to. 1, or 0 (error 51012 without the item).
  int getURLAssetFromPack(IPackSDK* parameters, int flags, IAssetAccess** out);

 protected:
  // Closes the connector's sessions.
  void OnFinalRelease() override;

 private:
  // The deepest folder category of `url`, made as needed under the
  // category lock, assigned to `information`. 1, or 0 on failure; 1 and
  // nothing done when the information takes no categories.
  int addDirNamesAsCategories(const CURL& url, IAssetInformation* information);

  CCthSimpleLock m_categoryLock{4000};
  PtrReference<CURLConnector> m_connector;

 public:
  ORVAN_BEGIN_INTERFACE_PART(IParametersDialog, IParametersDialog)
  tResultCode hasParametersDialog(int* has) override;
  tResultCode showParametersDialog(IPackSDK* in, IPackSDK* out) override;
  ORVAN_END_INTERFACE_PART(IParametersDialog)

  ORVAN_BEGIN_INTERFACE_PART(IAssetAction, IAssetAction)
  tResultCode doAssetAction(IAssetAccessCollection2* assets, IPackSDK* parameters, int showUI,
                            IAssetAccessCollection2* output) override;
  ORVAN_END_INTERFACE_PART(IAssetAction)
};

#endif  // URL_STORE_URL_STORE_H
