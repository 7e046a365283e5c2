// CZipPacker: the processor plug-in that packs one asset, a collection of
// assets or folders with all they hold into a ZIP file in a destination
// folder (CZipEntryEncoder.h writes the entries). An archive of the chosen
// name already there is extended: the new archive is built whole in a
// temporary copy and copied over it only once complete, so a failure or a
// cancel leaves it byte for byte as it was. A newly made archive is
// deleted on failure or cancel, a reused empty file cut back to 0 bytes;
// a cancel is then success with the cancelled flag and no archive.

#ifndef ZIP_PACKER_H
#define ZIP_PACKER_H

#include <mutex>

#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "COrvanTarget.h"
#include "CXString.h"
#include "IAssetConvert.h"
#include "IAssetProcessor.h"
#include "IAssetStoreMgr.h"
#include "IParametersDialog.h"
#include "IPlugInModule.h"
#include "ZipPackerParams.h"

class IProgressSDK;

// Recorded when a packing run fails.
constexpr int kzipErrPackingFailed = 13;

class CZipPacker : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CZipPacker)
 public:
  CZipPacker();
  ~CZipPacker() override;
  CZipPacker(const CZipPacker&) = delete;
  CZipPacker& operator=(const CZipPacker&) = delete;

  // Packs `source` (an asset or an IAssetAccessCollection2) into
  // `destination` with the parameter text; kcomSuccess or kcomFailure.
  tResultCode convert(IUnknown* source, IAssetInformation* info, const CXString& parameters,
                      IAssetAccess* destination, int* created, IAssetAccess** archive, IProgressSDK* progress,
                      int* cancelled);
  // The archive's name, "zip", "ZIP " and "SITx" as new texts.
  tResultCode destinationInfo(const CXString& assetName, const CXString& parameters, unsigned short** name,
                              unsigned short** extension, unsigned short** type, unsigned short** creator);
  // The parameter text of a pack ('Parm'; the defaults when empty); 0 when
  // the pack cannot be read.
  static int parametersOf(IPackSDK* pack, CXString* out);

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

  ORVAN_BEGIN_INTERFACE_PART(IAssetPackaging, IAssetPackaging)
  tResultCode packageAssets(IAssetAccessCollection2* assets, IPackSDK* parameters, IAssetAccess* destination,
                            int mode, IProgressSDK* progress, int* cancelled, IAssetAccess** archive) override;
  ORVAN_END_INTERFACE_PART(IAssetPackaging)

  ORVAN_BEGIN_INTERFACE_PART(IParametersDialog, IParametersDialog)
  tResultCode hasParametersDialog(int* has) override;
  tResultCode showParametersDialog(IPackSDK* in, IPackSDK* out) override;
  ORVAN_END_INTERFACE_PART(IParametersDialog)

  ORVAN_BEGIN_INTERFACE_PART(IAssetProcessor, IAssetProcessor)
  tResultCode processAsset(IAssetAccess* source, IAssetInformation* info, IPackSDK* parameters, int first,
                           IAssetAccess* destination, int quiet, int* created, IAssetAccess** archive) override;
  tResultCode needsAssetAccess(int* needs) override;
  ORVAN_END_INTERFACE_PART(IAssetProcessor)

 private:
  CInterfacePtr<IAssetStoreMgr> m_storeMgr;
  std::mutex m_lock;
};

#endif  // ZIP_PACKER_H
