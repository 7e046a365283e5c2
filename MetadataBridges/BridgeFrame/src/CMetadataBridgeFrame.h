// CMetadataBridgeFrame: what every metadata bridge of lib/AssetStores
// shares. A bridge is a component the asset-store manager loads by category
// (CATID_AssetStoreModule), initialises with itself as host and treats as a
// bridge when it answers IAssetMetadata. The frame serves the plug-in module,
// the asset-store, the metadata and the external-metadata interfaces: a
// bridge is no store, so every store operation but the reading one is
// refused, and the reading one refuses only the bridge's own side-cars, so
// that they are never cataloged as assets of their own.
//
// A bridge derives from the frame and answers its class ID, initialize, the
// metadata read and write, getExternalMetadata and isMetadataAsset; a
// bridge with more interfaces lists them in an interface map of its own,
// chained to the frame's.

#ifndef C_METADATA_BRIDGE_FRAME_H
#define C_METADATA_BRIDGE_FRAME_H

#include "COrvanTarget.h"
#include "IAssetMetadata.h"
#include "IAssetStore.h"
#include "IPlugInModule.h"

class CMetadataBridgeFrame : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()

 public:
  // Counts as a live object of the module from construction to
  // destruction. `nameString` is the module string of getUIName.
  explicit CMetadataBridgeFrame(unsigned nameString = 100);
  ~CMetadataBridgeFrame() override;

  virtual tResultCode GetClassID(_GUID* clsid) = 0;

  // IPlugInModule. getUIName gives the module's name string in `language`,
  // else in language 0; getVersion 1; showAboutDialog does nothing (0);
  // hasSetup answers 1 (none) and showSetupDialog 0x80000001.
  virtual tResultCode initialize(IUnknown* host, IOptions* options) = 0;
  virtual tResultCode getUIName(unsigned language, unsigned short** name);
  virtual tResultCode getVersion(unsigned* version);
  virtual tResultCode showAboutDialog();
  virtual tResultCode hasSetup();
  virtual tResultCode showSetupDialog(int* changed);

  // IAssetStore. readAssetInformation refuses a side-car of the bridge
  // (module error 8, 0x80000008) and passes every other asset (0, nothing
  // set); the can... questions answer 1 (no); canConvertToAssetAccessCollection
  // sets 0 and answers 0; everything else answers 0x80000001.
  virtual tResultCode countSupportedRelations(unsigned* count);
  virtual tResultCode getIndSupportedRelation(unsigned index, _GUID* relation);
  virtual tResultCode getRelationNames(_GUID relation, unsigned language, unsigned short** name,
                                       unsigned short** inverse);
  virtual tResultCode readAssetInformation(IAssetAccess* asset, IAssetInformation* info);
  virtual tResultCode createAssetRef(IAssetAccess* asset, IAssetRef** ref);
  virtual tResultCode createAssetRefFromStream(IDataStream* stream, IAssetRef** ref);
  virtual tResultCode createAssetAccess(_GUID kind, unsigned flags, IAssetAccess** asset);
  virtual tResultCode browseForAsset(unsigned flags, unsigned short* prompt, IAssetAccess** asset);
  virtual tResultCode browseForMultipleAssets(unsigned flags, unsigned short* prompt, IAssetAccessCollection** assets);
  virtual tResultCode canBrowseForAsset(unsigned flags);
  virtual tResultCode canBrowseForMultipleAssets(unsigned flags);
  virtual tResultCode canCreateAssetRef();
  virtual tResultCode createTempAssetAccess(IAssetAccess* source, _GUID kind, IAssetAccess** temporary);
  virtual tResultCode canConvertToAssetAccessCollection(IUnknown* object, int* can);
  virtual tResultCode convertToAssetAccessCollection(IUnknown* object, IAssetAccessCollection** assets);
  virtual tResultCode writeAssetInformation(IAssetInformation* info, IAssetAccess* asset);

  // IAssetMetadata: the asset's values read from and written into its
  // side-car, for the catalog `reference` (`length` bytes) and its record.
  virtual tResultCode readAssetInformation(IAssetAccess* asset, void* reference, unsigned length, int recordID,
                                           IAssetInformation* info) = 0;
  virtual tResultCode writeAssetInformation(void* reference, unsigned length, int recordID, IAssetInformation* info,
                                            IAssetAccess* asset) = 0;

  // IExternalMetadata. isExternalMetadata sets isMetadataAsset and answers
  // 0; getExternalMetadata gives the side-car of `asset`, made when missing
  // with `create`: 0, else 0x80000008.
  virtual tResultCode isExternalMetadata(IAssetAccess* asset, int* is);
  virtual tResultCode getExternalMetadata(IAssetAccess* asset, int create, IAssetAccess** sideCar) = 0;

  // Whether `asset` is a side-car of this bridge. Never leaves an error on
  // the thread.
  virtual int isMetadataAsset(IAssetAccess* asset) = 0;

  ORVAN_BEGIN_INTERFACE_PART(IPlugInModule, IPlugInModule)
  tResultCode initialize(IUnknown* host, IOptions* options) override;
  tResultCode getUIName(unsigned int language, unsigned short** name) override;
  tResultCode getVersion(unsigned int* version) override;
  tResultCode showAboutDialog() override;
  tResultCode hasSetup() override;
  tResultCode showSetupDialog(int* changed) override;
  ORVAN_END_INTERFACE_PART(IPlugInModule)

  ORVAN_BEGIN_INTERFACE_PART(IAssetStore, IAssetStore)
  tResultCode countSupportedRelations(unsigned int* count) override;
  tResultCode getIndSupportedRelation(unsigned int index, _GUID* relation) override;
  tResultCode getRelationNames(_GUID relation, unsigned int language, unsigned short** name,
                               unsigned short** inverse) override;
  tResultCode readAssetInformation(IAssetAccess* access, IAssetInformation* info) override;
  tResultCode createAssetRef(IAssetAccess* access, IAssetRef** ref) override;
  tResultCode createAssetRefFromStream(IDataStream* stream, IAssetRef** ref) override;
  tResultCode createAssetAccess(_GUID kind, unsigned int flags, IAssetAccess** access) override;
  tResultCode browseForAsset(unsigned int flags, unsigned short* prompt, IAssetAccess** access) override;
  tResultCode browseForMultipleAssets(unsigned int flags, unsigned short* prompt,
                                      IAssetAccessCollection** assets) override;
  tResultCode canBrowseForAsset(unsigned int flags) override;
  tResultCode canBrowseForMultipleAssets(unsigned int flags) override;
  tResultCode createTempAssetAccess(IAssetAccess* source, _GUID kind, IAssetAccess** temporary) override;
  tResultCode canCreateAssetRef() override;
  tResultCode canConvertToAssetAccessCollection(IUnknown* object, int* can) override;
  tResultCode convertToAssetAccessCollection(IUnknown* object, IAssetAccessCollection** assets) override;
  tResultCode writeAssetInformation(IAssetInformation* info, IAssetAccess* access) override;
  ORVAN_END_INTERFACE_PART(IAssetStore)

  ORVAN_BEGIN_INTERFACE_PART(IAssetMetadata, IAssetMetadata)
  tResultCode readAssetInformation(IAssetAccess* access, void* context, unsigned int length, int mode,
                                   IAssetInformation* info) override;
  tResultCode writeAssetInformation(void* context, unsigned int length, int mode, IAssetInformation* info,
                                    IAssetAccess* access) override;
  ORVAN_END_INTERFACE_PART(IAssetMetadata)

  ORVAN_BEGIN_INTERFACE_PART(IExternalMetadata, IExternalMetadata)
  tResultCode isExternalMetadata(IAssetAccess* asset, int* is) override;
  tResultCode getExternalMetadata(IAssetAccess* asset, int create, IAssetAccess** sideCar) override;
  ORVAN_END_INTERFACE_PART(IExternalMetadata)

 private:
  const unsigned m_nameString;
};

// In a bridge's source: the operation `Name` of its nested part `Part`,
// handed to the object's operation of the same name.
#define METADATA_BRIDGE_FORWARD(Class, Part, Name, Parameters, Arguments) \
  tResultCode Class::X##Part::Name Parameters {                           \
    ORVAN_METHOD_PROLOGUE(Class, Part);                                   \
    return pThis->Name Arguments;                                         \
  }

#endif  // C_METADATA_BRIDGE_FRAME_H
