// CMacBinaryStore: the plug-in that makes the file inside a MacBinary
// container an asset of its own. It neither browses nor creates assets:
// the asset-store manager offers it the files other stores delivered, it
// opens containers with a parser that yields the contained file
// (MacBinaryAssetParser.h), makes references to contained files
// (MacBinaryAssetRef.h) and fills their records' fields while they are
// cataloged. It relies on the module glue for its registration and on the
// asset-store base classes for its interfaces, field support and
// live-object count.
//
// One store object may serve several cataloging threads at once: only the
// find-or-add of a container's category is locked.

#ifndef MAC_BINARY_STORE_H
#define MAC_BINARY_STORE_H

#include "CBaseAssetStore.h"
#include "CCthSimpleLock.h"
#include "COrvanObjectFactory.h"

// {353F0BB1-60C8-11D6-B649-0050BAEBA6C7}
inline constexpr _GUID CLSID_MacBinaryStore = {
    0x353F0BB1, 0x60C8, 0x11D6, {0xB6, 0x49, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

class IAssetInformation;
class IMacBinaryAssetAccess;

// The plug-in, store, in-asset store and field-support parts are those of
// the asset-store base; the store answers what differs from its defaults.
class CMacBinaryStore final : public CBaseAssetStore {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CMacBinaryStore)

 public:
  CMacBinaryStore();

  // IPlugInModule: the store keeps nothing of its host, is of version 1
  // and has no setup; the about and setup dialogs succeed doing nothing.
  tResultCode initialize(IUnknown* host, IOptions* options) override;
  tResultCode getUIName(unsigned language, unsigned short** name) override;
  tResultCode getVersion(unsigned* version) override;
  tResultCode showAboutDialog() override;
  tResultCode showSetupDialog(int* changed) override;

  // IAssetStore
  // A contained file gets its name, name hash, modification ID, dates,
  // sizes and its container's category; a container file only that
  // category; any other asset nothing. Always 0.
  tResultCode readAssetInformation(IAssetAccess* access, IAssetInformation* information) override;
  tResultCode createAssetRefFromStream(IDataStream* stream, IAssetRef** out) override;

  // IAssetStoreInAsset
  // A reference to a contained file and that file's container; 0x80000001
  // for any other access and for every failure.
  tResultCode createAssetRef(IAssetAccess* access, IAssetRef** out, IAssetAccess** host) override;
  using CBaseAssetStore::createAssetRef;
  // The store browses nothing: 0x80000008.
  tResultCode browseForMultipleAssets(unsigned flags, unsigned short* prompt, IAssetAccess* host, int* stop,
                                      IAssetAccessCollection** assets) override;
  using CBaseAssetStore::browseForMultipleAssets;
  // 0x80000008 for a container that fails the format test.
  tResultCode openAssetParser(IAssetAccess* container, IAssetParser** out) override;

  // IFieldSupport3: "$Categories"; error 1000 when it cannot be made.
  tResultCode getDefaultMasterCategoryName(unsigned short** name) override;

 private:
  // The fields of a contained file's own header and host.
  void setContainedFields(IAssetAccess* access, IMacBinaryAssetAccess* contained, IAssetInformation* information);
  // Assigns the asset to the category of its container file, made when it
  // is missing. Errors are silenced; a failure leaves the field unset.
  void addAssetToCategory(IAssetAccess* access, IAssetInformation* information);

  // Held while a container's category is looked up and made, so that
  // threads cataloging containers of one name make it once.
  CCthSimpleLock m_categoryLock;
};

#endif  // MAC_BINARY_STORE_H
