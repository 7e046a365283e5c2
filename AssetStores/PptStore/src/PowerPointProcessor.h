// CPowerPointProcessor ("Orvan.AssetStore.PowerPointProcessor.1", of
// CATID_AssetStoreModule): the processor that builds one binary
// presentation in a destination container from one asset or a collection
// (CPresentationBuild.h does the run). Parameters come as a parameter
// string or in a pack (PowerPointProcParams.h). There is no parameter
// dialog in this system: what needs one fails.
//
// Results are result codes: 0, or 0x80000008 for a failed run.

#ifndef PPT_STORE_POWER_POINT_PROCESSOR_H
#define PPT_STORE_POWER_POINT_PROCESSOR_H

#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "COrvanTarget.h"
#include "CXString.h"
#include "IAssetConvert.h"
#include "IAssetProcessor.h"
#include "IAssetStoreMgr.h"
#include "intf_IOptions.h"
#include "IParametersDialog.h"
#include "IPlugInModule.h"
#include "PowerPointProcParams.h"

class IProgressSDK;

// {0EB6F116-D812-4534-8F9C-927A6EBCB3CC}
inline constexpr _GUID CLSID_PowerPointProcessor = {
    0x0EB6F116, 0xD812, 0x4534, {0x8F, 0x9C, 0x92, 0x7A, 0x6E, 0xBC, 0xB3, 0xCC}};

class CPowerPointProcessor : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CPowerPointProcessor)
 public:
  CPowerPointProcessor();
  ~CPowerPointProcessor() override;
  CPowerPointProcessor(const CPowerPointProcessor&) = delete;
  CPowerPointProcessor& operator=(const CPowerPointProcessor&) = delete;

  // One asset with a parameter string; an empty string needs the dialog
  // (`dialog` set, which fails here) or records 51012.
  tResultCode convertAssetInContainer(IAssetAccess* source, const CXString& parameters, IAssetAccess* container,
                                      int dialog, IAssetAccess** result);
  // One asset with a parameter pack (the defaults when it cannot be read).
  tResultCode processAsset(IAssetAccess* source, IPackSDK* parameters, IAssetAccess* container, int* done,
                           IAssetAccess** result);
  // Every asset of the collection in order into one presentation; the
  // progress gets the count and one step per asset, and its failure ends
  // the run. Assets put in before a failure stay.
  tResultCode packageAssets(IAssetAccessCollection2* assets, IPackSDK* parameters, IAssetAccess* container,
                            IProgressSDK* progress, int* flag, IAssetAccess** result);
  // The destination's name (from FileName of the parameter text when one
  // reads, else from `name`), "ppt", "SLD8" and "PPT3" as new texts; every
  // out must be given.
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
                            int flags, IProgressSDK* progress, int* flag, IAssetAccess** result) override;
  ORVAN_END_INTERFACE_PART(IAssetPackaging)

 protected:
  void OnFinalRelease() override;

 private:
  // One asset with read parameters, and the result handed out.
  tResultCode runOne(IAssetAccess* source, const CPowerPointProcParams& params, IAssetAccess* container,
                     IAssetAccess** result);
  // The parameter dialog; there is none in this system.
  static int showParameterDialog(CPowerPointProcParams* params);

  CInterfacePtr<IOptions> m_options;
  CInterfacePtr<IAssetStoreMgr> m_storeMgr;
};

#endif  // PPT_STORE_POWER_POINT_PROCESSOR_H
