// COpenXMLPresentationProcessor ("Orvan.AssetStore.OpenXMLPresentationProcessor.1",
// of CATID_AssetStoreModule): the processor that builds one Office Open
// XML presentation in a destination container from one asset or a
// collection (OpenXMLPresentationBuild.h does the run). Parameters come as
// a parameter string or in a pack (OpenXMLPresentationProcessorParams.h).
// There is no parameter dialog in this system.
//
// Results are result codes: 0, 0x80000008 for a failed run, 0x80000001
// for a route the processor does not offer yet.

#ifndef OOXML_STORE_OPEN_XML_PRESENTATION_PROCESSOR_H
#define OOXML_STORE_OPEN_XML_PRESENTATION_PROCESSOR_H

#include "CCthSimpleLock.h"
#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "COrvanTarget.h"
#include "CXString.h"
#include "IArchiveAssetStore.h"
#include "IAssetConvert.h"
#include "IAssetProcessor.h"
#include "IAssetStoreMgr.h"
#include "IParametersDialog.h"
#include "IPlugInModule.h"
#include "OpenXMLPresentationProcessorParams.h"
#include "intf_IOptions.h"

class IProgressSDK;

// {D9145803-471F-44CE-A88E-1208B6EDC693}
inline constexpr _GUID CLSID_OpenXMLPresentationProcessor = {
    0xD9145803, 0x471F, 0x44CE, {0xA8, 0x8E, 0x12, 0x08, 0xB6, 0xED, 0xC6, 0x93}};

class COpenXMLPresentationProcessor : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(COpenXMLPresentationProcessor)
 public:
  COpenXMLPresentationProcessor();
  ~COpenXMLPresentationProcessor() override;
  COpenXMLPresentationProcessor(const COpenXMLPresentationProcessor&) = delete;
  COpenXMLPresentationProcessor& operator=(const COpenXMLPresentationProcessor&) = delete;

  // One asset with a parameter string, which is required; a presentation
  // given without PPT fails (error 19).
  tResultCode convertAssetInContainer(IAssetAccess* source, const CXString& parameters, IAssetAccess* container,
                                      IAssetAccess** result);
  // One asset with a parameter pack (the defaults when it cannot be read).
  tResultCode processAsset(IAssetAccess* source, IPackSDK* parameters, IAssetAccess* container, int* done,
                           IAssetAccess** result);
  // Every asset of the collection in order into one presentation; the
  // progress gets the count and one step before each asset, and its
  // failure ends the run. Assets put in before a failure stay.
  tResultCode packageAssets(IAssetAccessCollection2* assets, IPackSDK* parameters, IAssetAccess* container,
                            IProgressSDK* progress, int* done, IAssetAccess** result);
  // The destination's name and extension (from the parameter string when
  // one is given, else from `name` and its extension), empty type and
  // creator, as new texts; every out must be given.
  static tResultCode getDestinationInfoByName(const CXString& name, const CXString& parameters,
                                              unsigned short** destination, unsigned short** extension,
                                              unsigned short** type, unsigned short** creator);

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

  ORVAN_BEGIN_INTERFACE_PART(IAssetConvert4, IAssetConvert4)
  tResultCode getDestinationInfo(IAssetAccess* asset, unsigned short* parameters, unsigned short** name,
                                 unsigned short** extension, unsigned short** type,
                                 unsigned short** creator) override;
  tResultCode getDestinationInfoByName(unsigned short* assetName, unsigned short* parameters, unsigned short** name,
                                       unsigned short** extension, unsigned short** type,
                                       unsigned short** creator) override;
  ORVAN_END_INTERFACE_PART(IAssetConvert4)

  ORVAN_BEGIN_INTERFACE_PART(IParametersDialog, IParametersDialog)
  tResultCode hasParametersDialog(int* has) override;
  tResultCode showParametersDialog(IPackSDK* in, IPackSDK* out) override;
  ORVAN_END_INTERFACE_PART(IParametersDialog)

  ORVAN_BEGIN_INTERFACE_PART(IAssetProcessor, IAssetProcessor)
  tResultCode processAsset(IAssetAccess* source, IAssetInformation* info, IPackSDK* parameters, int first,
                           IAssetAccess* container, int second, int* done, IAssetAccess** result) override;
  tResultCode needsAssetAccess(int* needs) override;
  ORVAN_END_INTERFACE_PART(IAssetProcessor)

  ORVAN_BEGIN_INTERFACE_PART(IAssetPackaging, IAssetPackaging)
  tResultCode packageAssets(IAssetAccessCollection2* assets, IPackSDK* parameters, IAssetAccess* container,
                            int flags, IProgressSDK* progress, int* done, IAssetAccess** result) override;
  ORVAN_END_INTERFACE_PART(IAssetPackaging)

 protected:
  void OnFinalRelease() override;

 private:
  // One asset with read parameters; the destination into *result.
  tResultCode runOne(IAssetAccess* source, const COpenXMLPresentationProcParams& params, int inContainer,
                     IAssetAccess* container, IAssetAccess** result);
  // The ZIP store's archive interface, fetched once.
  CInterfacePtr<IArchiveAssetStore> archiveStore();

  CInterfacePtr<IOptions> m_options;
  CInterfacePtr<IAssetStoreMgr> m_storeMgr;
  CInterfacePtr<IArchiveAssetStore> m_zip;
  CCthSimpleLock m_zipLock;
};

#endif  // OOXML_STORE_OPEN_XML_PRESENTATION_PROCESSOR_H
