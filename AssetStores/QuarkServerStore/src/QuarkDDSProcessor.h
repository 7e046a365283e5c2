// CQuarkDDSProcessor ("Orvan.AssetStore.QuarkDDSProcessor.1", of
// CATID_AssetStoreModule): the processor that has a QuarkXPress document
// server render a project, one of its layouts or one of its pages as a PDF
// file, placed as a new asset in a destination container. The settings
// (QuarkDDSParameters.h) come as a parameter text or as an options pack.
// A layout or page of the QuarkXPress store is rendered by the document
// its store already placed on the server; anything else is uploaded for
// the one conversion (QuarkDDSDocument.h) and deleted again afterwards.
// There is no parameter dialog in this system: what needs one fails.
//
// Results are result codes: 0, or 0x80000008 for a failed run, which
// leaves nothing in the destination. No locks: each call works on objects
// of its own.

#ifndef QUARK_SERVER_STORE_QUARK_DDS_PROCESSOR_H
#define QUARK_SERVER_STORE_QUARK_DDS_PROCESSOR_H

#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "COrvanTarget.h"
#include "CXString.h"
#include "IAssetConvert.h"
#include "IAssetProcessor.h"
#include "IAssetStoreMgr.h"
#include "IParametersDialog.h"
#include "IPlugInModule.h"
#include "intf_IOptions.h"

class CQuarkDDSParameters;
class IDataStream;
class IQuarkDDSAssetAccess;

// {C24344DC-660D-4902-8274-F3093F19B271}
inline constexpr _GUID CLSID_QuarkDDSProcessor = {
    0xC24344DC, 0x660D, 0x4902, {0x82, 0x74, 0xF3, 0x09, 0x3F, 0x19, 0xB2, 0x71}};

class CQuarkDDSProcessor : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CQuarkDDSProcessor)
 public:
  CQuarkDDSProcessor();
  ~CQuarkDDSProcessor() override;
  CQuarkDDSProcessor(const CQuarkDDSProcessor&) = delete;
  CQuarkDDSProcessor& operator=(const CQuarkDDSProcessor&) = delete;

  // Whether `source` can be rendered: a layout or page of the QuarkXPress
  // store, a page of another store whose host is a QuarkXPress project, or
  // a project file. Anything else raises 51012.
  static bool quickTest(IAssetAccess* source);

  // The source rendered into a new PDF asset of `destination`. An empty
  // parameter text needs the dialog (`interactive` set, which fails here)
  // or raises 51012.
  tResultCode convertAssetInContainer(IAssetAccess* source, const CXString& parameters, IAssetAccess* destination,
                                      int interactive, IAssetAccess** result);
  // The same with the settings of an options pack (null: the defaults,
  // which name no server); *done (may be null) becomes 1 on success.
  tResultCode processAsset(IAssetAccess* source, IPackSDK* options, IAssetAccess* destination, int interactive,
                           int* done, IAssetAccess** result);

  // The destination of any source is PDF: the source's name with ".qxp" or
  // ".qxd" (any case) turned into ".pdf", else with ".pdf" appended (only
  // "pdf" after a final "."), "pdf", "PDF " and "CARO", as new texts.
  // Every out must be given; on failure none is left.
  static tResultCode getDestinationInfo(IAssetAccess* source, unsigned short** name, unsigned short** extension,
                                        unsigned short** type, unsigned short** creator);
  static tResultCode getDestinationInfoByName(const CXString& sourceName, unsigned short** name,
                                              unsigned short** extension, unsigned short** type,
                                              unsigned short** creator);

  // A new, empty PDF asset for `source` inside `destination`, made after a
  // temporary asset of the store manager that is deleted again.
  bool createDestinationAsset(IAssetAccess* source, IAssetAccess* destination, IAssetAccess** result);
  // Uploads the project `access` to the parameters' server for this call
  // only and writes the server's rendering of layout `layout` and page
  // `page` (0: none named) into `stream`.
  bool convertAssetWithQuarkDDS(IAssetAccess* access, unsigned layout, unsigned page,
                                const CQuarkDDSParameters& parameters, IDataStream* stream);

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
                                 unsigned short** extension, unsigned short** type, unsigned short** creator) override;
  tResultCode getDestinationInfoByName(unsigned short* assetName, unsigned short* parameters, unsigned short** name,
                                       unsigned short** extension, unsigned short** type,
                                       unsigned short** creator) override;
  ORVAN_END_INTERFACE_PART(IAssetConvert4)

  ORVAN_BEGIN_INTERFACE_PART(IAssetProcessor, IAssetProcessor)
  tResultCode processAsset(IAssetAccess* source, IAssetInformation* info, IPackSDK* parameters, int flags,
                           IAssetAccess* container, int interactive, int* done, IAssetAccess** result) override;
  tResultCode needsAssetAccess(int* needs) override;
  ORVAN_END_INTERFACE_PART(IAssetProcessor)

  ORVAN_BEGIN_INTERFACE_PART(IParametersDialog, IParametersDialog)
  tResultCode hasParametersDialog(int* has) override;
  tResultCode showParametersDialog(IPackSDK* in, IPackSDK* out) override;
  ORVAN_END_INTERFACE_PART(IParametersDialog)

 protected:
  void OnFinalRelease() override;

 private:
  // The rendering of `source` (which passed quickTest) into `stream`, by
  // the kind of source.
  bool writeOutput(IAssetAccess* source, const CQuarkDDSParameters& parameters, IDataStream* stream);
  // A layout or page of the QuarkXPress store, rendered by the document its
  // store placed on the server. When that fails and the parameters name
  // another server, the project the item was made from is uploaded there
  // for this call.
  bool writeStoreItem(IQuarkDDSAssetAccess* item, IAssetAccess* source, const CQuarkDDSParameters& parameters,
                      IDataStream* stream);

  CInterfacePtr<IOptions> m_options;
  CInterfacePtr<IAssetStoreMgr> m_storeMgr;
};

#endif  // QUARK_SERVER_STORE_QUARK_DDS_PROCESSOR_H
