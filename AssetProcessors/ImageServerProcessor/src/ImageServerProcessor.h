// CImageServerProcessor: converts an image asset into another image file
// through the layout tool of the OPI server installed on a machine and
// stores the result as a new asset in a destination container. The
// parameter string (ConversionParameters.h) says what to produce; sizes in
// percent and a missing colour space are completed from the source's
// record. An asset that is no file here is first offered to the processor
// on each server (ConversionTransfer.h), and converted on this machine
// when none delivers (LocalConversion.h).
//
// Its server half answers the conversion requests of other machines one at
// a time (the conversion lock) and lists the installation's ICC profiles
// (ICCProfileList.h, the profile-list lock). As a store and metadata
// bridge it knows only that an XPV preview file is the external metadata
// of its page-layout document and is not cataloged itself.

#ifndef IMAGE_SERVER_PROCESSOR_H
#define IMAGE_SERVER_PROCESSOR_H

#include "CCthSimpleLock.h"
#include "CFileSharingInfo.h"
#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "COrvanTarget.h"
#include "CXString.h"
#include "ConversionParameters.h"
#include "IAssetConvert.h"
#include "IAssetMetadata.h"
#include "IAssetProcessor.h"
#include "IAssetStore.h"
#include "IAssetStoreMgr.h"
#include "IParametersDialog.h"
#include "IPlugInModule.h"
#include "IRemoteHandler.h"
#include "IRemoteModule.h"
#include "intf_IOptions.h"

class IDataStream;

class CImageServerProcessor : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CImageServerProcessor)
 public:
  CImageServerProcessor();
  ~CImageServerProcessor() override;
  CImageServerProcessor(const CImageServerProcessor&) = delete;
  CImageServerProcessor& operator=(const CImageServerProcessor&) = delete;

  tResultCode initialize(IUnknown* host, IOptions* options);
  // The parameter string is the options pack's 'Parm'; on success *done 1.
  tResultCode processAsset(IAssetAccess* source, IAssetInformation* info, IPackSDK* options,
                           IAssetAccess* destination, int dialogAllowed, int* done, IAssetAccess** result);
  // The new asset in `destination` (one reference), or 0x80000008 with
  // nothing left behind in the container.
  tResultCode convertAssetInContainer(IAssetAccess* source, IAssetInformation* info, const CXString& parameters,
                                      IAssetAccess* destination, int dialogAllowed, IAssetAccess** result);
  // The name, Macintosh type, creator and extension of the asset that a
  // conversion with `parameters` makes of `source` (or of a source named
  // `sourceName`): new UTF-16 texts the caller frees.
  tResultCode getDestinationInfo(IAssetAccess* source, const CXString& parameters, unsigned short** name,
                                 unsigned short** extension, unsigned short** macType, unsigned short** macCreator);
  tResultCode getDestinationInfoByName(const CXString& sourceName, const CXString& parameters, unsigned short** name,
                                       unsigned short** extension, unsigned short** macType,
                                       unsigned short** macCreator);
  // Server half: 'GPLi' (the ICC profile list) into `reply`.
  tResultCode handleMessage(const _GUID& module, IDataStream* request, IDataStream* reply);
  // Server half: a 'CvLo' conversion request.
  tResultCode handleOpenDataStream(const _GUID& module, IDataStream* request, IDataStream** reply);
  // The ICC profiles of the installation named by /etc/HELIOSInstallPath
  // into `reply`; 1 when the list was written.
  int handleGetICCProfileList(IDataStream* reply);
  // An XPV preview offered for cataloging: error 8 and 0x80000008.
  tResultCode readAssetInformation(IAssetAccess* asset, IAssetInformation* info);

  ORVAN_BEGIN_INTERFACE_PART(IPlugInModule, IPlugInModule)
  tResultCode initialize(IUnknown* host, IOptions* options) override;
  tResultCode getUIName(unsigned int language, unsigned short** name) override;
  tResultCode getVersion(unsigned int* version) override;
  tResultCode showAboutDialog() override;
  tResultCode hasSetup() override;
  tResultCode showSetupDialog(int* changed) override;
  ORVAN_END_INTERFACE_PART(IPlugInModule)

  ORVAN_BEGIN_INTERFACE_PART(IAssetConvert2, IAssetConvert2)
  tResultCode convertAssetInContainer(IAssetAccess* asset, IAssetInformation* info, unsigned short* parameters,
                                      IAssetAccess* container, IAssetAccess** converted) override;
  ORVAN_END_INTERFACE_PART(IAssetConvert2)

  ORVAN_BEGIN_INTERFACE_PART(IAssetConvert3, IAssetConvert3)
  tResultCode getParameters(unsigned short** parameters) override;
  ORVAN_END_INTERFACE_PART(IAssetConvert3)

  // Not handed out by QueryInterface: the class names its destinations
  // through it.
  ORVAN_BEGIN_INTERFACE_PART(IAssetConvert4, IAssetConvert4)
  tResultCode getDestinationInfo(IAssetAccess* asset, unsigned short* parameters, unsigned short** name,
                                 unsigned short** extension, unsigned short** macType,
                                 unsigned short** macCreator) override;
  tResultCode getDestinationInfoByName(unsigned short* sourceName, unsigned short* parameters, unsigned short** name,
                                       unsigned short** extension, unsigned short** macType,
                                       unsigned short** macCreator) override;
  ORVAN_END_INTERFACE_PART(IAssetConvert4)

  ORVAN_BEGIN_INTERFACE_PART(IRemoteHandler, IRemoteHandler)
  tResultCode handleMessage(_GUID module, unsigned short* address, IDataStream* request,
                            IDataStream* answer) override;
  ORVAN_END_INTERFACE_PART(IRemoteHandler)

  ORVAN_BEGIN_INTERFACE_PART(IRemoteHandler2, IRemoteHandler2)
  tResultCode handleOpenDataStream(_GUID module, unsigned short* address, IDataStream* request, int write,
                                   IDataStream** stream) override;
  ORVAN_END_INTERFACE_PART(IRemoteHandler2)

  ORVAN_BEGIN_INTERFACE_PART(IAssetStore, IAssetStore)
  tResultCode countSupportedRelations(unsigned int* count) override;
  tResultCode getIndSupportedRelation(unsigned int index, _GUID* relation) override;
  tResultCode getRelationNames(_GUID relation, unsigned int language, unsigned short** name,
                               unsigned short** inverseName) override;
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

  ORVAN_BEGIN_INTERFACE_PART(IParametersDialog, IParametersDialog)
  tResultCode hasParametersDialog(int* has) override;
  tResultCode showParametersDialog(IPackSDK* in, IPackSDK* out) override;
  ORVAN_END_INTERFACE_PART(IParametersDialog)

  ORVAN_BEGIN_INTERFACE_PART(IAssetProcessor, IAssetProcessor)
  tResultCode processAsset(IAssetAccess* source, IAssetInformation* info, IPackSDK* parameters, int flags,
                           IAssetAccess* destination, int dialogAllowed, int* done, IAssetAccess** result) override;
  tResultCode needsAssetAccess(int* needs) override;
  ORVAN_END_INTERFACE_PART(IAssetProcessor)

 protected:
  void OnFinalRelease() override;

 private:
  // Sizes in percent and the colour space from the source's record; false
  // (error 51012 for a size) when the record cannot resolve them.
  bool completeParameters(IAssetInformation* info, tParameters* parameters);
  // An empty asset in `destination` named and typed for the result.
  bool createDestinationAsset(IAssetAccess* source, const CXString& parameters, IAssetAccess* destination,
                              IAssetAccess** asset);
  // The converted file: from a server when the source is not local here,
  // else (or when none delivers) converted on this machine.
  bool convertedStream(IAssetAccess* source, IAssetInformation* info, const CXString& parameters,
                       IDataStream** result);

  CInterfacePtr<IOptions> m_options;
  CInterfacePtr<IAssetStoreMgr> m_storeMgr;
  CInterfacePtr<IRemoteModule> m_remoteModule;
  CInterfacePtr<IRemoteModule4> m_remoteStreams;
  CCthSimpleLock m_conversionLock;
  CCthSimpleLock m_profileListLock;
  CFileSharingInfo m_fileSharing;
};

#endif  // IMAGE_SERVER_PROCESSOR_H
