// CCommandProcessor and CGenericSaver: the two processors of the module
// CommandProcessor, which run the command an administrator configured
// (CommandProcessorParams.h, CExternalCommands.h) on assets. The processor
// converts one asset into a new file of the destination folder
// (IAssetProcessor, IAssetConvert2), or packs a whole collection into one
// file (IAssetPackaging); the saver (IAssetAction) runs the command once
// for every asset of a collection, without output path.
//
// The command line is the administrator's; asset names and paths reach it
// only as separate arguments of the shell (CExternalCommands.h), never as
// shell text. A new file counts only when the command has made it.
//
// Objects keep the host's asset-store manager and options and nothing
// else; the parameters of a call live for that call, so the manager's
// worker threads may call one object at once. Operations answer 0, or
// 0x80000008 (setup: 0x80000001); command failures record the module's
// errors 16 (no shell) and 19 (the command failed).

#ifndef COMMAND_PROCESSOR_H
#define COMMAND_PROCESSOR_H

#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "COrvanTarget.h"
#include "CXString.h"
#include "IAssetAction.h"
#include "IAssetConvert.h"
#include "IAssetProcessor.h"
#include "IAssetStoreMgr.h"
#include "IParametersDialog.h"
#include "IPlugInModule.h"
#include "intf_IOptions.h"

class CCommandProcParams;

// {F755730B-9262-47BF-A12B-B42037507387}
inline constexpr _GUID CLSID_CommandProcessor = {
    0xF755730B, 0x9262, 0x47BF, {0xA1, 0x2B, 0xB4, 0x20, 0x37, 0x50, 0x73, 0x87}};
// {1E3587DE-1068-46EB-A989-7D252208D607}
inline constexpr _GUID CLSID_GenericSaver = {
    0x1E3587DE, 0x1068, 0x46EB, {0xA9, 0x89, 0x7D, 0x25, 0x22, 0x08, 0xD6, 0x07}};

class CCommandProcessor : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CCommandProcessor)
 public:
  CCommandProcessor() : CCommandProcessor(0) {}
  ~CCommandProcessor() override;
  CCommandProcessor(const CCommandProcessor&) = delete;
  CCommandProcessor& operator=(const CCommandProcessor&) = delete;
  void OnFinalRelease() override;

  // ---- IPlugInModule
  // The host is required and must answer IAssetStoreMgr, which is kept
  // with the options; the query's result.
  virtual tResultCode initialize(IUnknown* host, IOptions* options);
  // String 101 (processor) or 103 (saver) of the default language.
  virtual tResultCode getUIName(unsigned language, unsigned short** name);

  // ---- IAssetConvert2: the text's parameters; an empty text fails.
  virtual tResultCode convertAssetInContainer(IAssetAccess* asset, IAssetInformation* info,
                                              unsigned short* parameters, IAssetAccess* destination,
                                              IAssetAccess** converted);
  // ---- IAssetPackaging: the pack's parameters (none: reset ones, which
  // run nothing); the one output file of the collection. *flag 0.
  virtual tResultCode packageAssets(IAssetAccessCollection2* assets, IPackSDK* parameters, IAssetAccess* destination,
                                    int mode, IProgressSDK* progress, int* flag, IAssetAccess** result);
  // ---- IAssetProcessor: the pack's parameters (reset when they cannot be
  // read); *done 1 and the new file.
  virtual tResultCode processAsset(IAssetAccess* asset, IAssetInformation* info, IPackSDK* parameters, int first,
                                   IAssetAccess* destination, int second, int* done, IAssetAccess** result);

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

  // No parameter text to hand out: 0x80000008.
  ORVAN_BEGIN_INTERFACE_PART(IAssetConvert3, IAssetConvert3)
  tResultCode getParameters(unsigned short** parameters) override;
  ORVAN_END_INTERFACE_PART(IAssetConvert3)

  ORVAN_BEGIN_INTERFACE_PART(IAssetPackaging, IAssetPackaging)
  tResultCode packageAssets(IAssetAccessCollection2* assets, IPackSDK* parameters, IAssetAccess* destination, int mode,
                            IProgressSDK* progress, int* flag, IAssetAccess** result) override;
  ORVAN_END_INTERFACE_PART(IAssetPackaging)

  // No dialog: has 0; showing it 0x80000008, both packs unchanged.
  ORVAN_BEGIN_INTERFACE_PART(IParametersDialog, IParametersDialog)
  tResultCode hasParametersDialog(int* has) override;
  tResultCode showParametersDialog(IPackSDK* in, IPackSDK* out) override;
  ORVAN_END_INTERFACE_PART(IParametersDialog)

  ORVAN_BEGIN_INTERFACE_PART(IAssetProcessor, IAssetProcessor)
  tResultCode processAsset(IAssetAccess* source, IAssetInformation* info, IPackSDK* parameters, int first,
                           IAssetAccess* destination, int second, int* flag, IAssetAccess** result) override;
  tResultCode needsAssetAccess(int* needs) override;
  ORVAN_END_INTERFACE_PART(IAssetProcessor)

 protected:
  explicit CCommandProcessor(int saver);
  IAssetStoreMgr* manager() const { return m_manager; }
  // The parameters of an options pack: the pack's when given (false when
  // they cannot be read), reset ones without.
  static bool parametersOf(IPackSDK* pack, CCommandProcParams* parameters);

 private:
  // The one-asset run into `destination`; the file it made as a new asset.
  tResultCode convertSingleAsset(IAssetAccess* asset, const CCommandProcParams& parameters,
                                 IAssetAccess* destination, IAssetAccess** out);
  // The file at `path`, which the command must have made, as a new asset.
  tResultCode newFileAsset(const CXString& path, IAssetAccess** out);

  CInterfacePtr<IAssetStoreMgr> m_manager;
  CInterfacePtr<IOptions> m_options;
  int m_saver = 0;
};

class CGenericSaver final : public CCommandProcessor {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CGenericSaver)
 public:
  CGenericSaver() : CCommandProcessor(1) {}

  // ---- IAssetAction: the command once per asset, in index order, without
  // output; the first failure ends the action (0x80000008). No assets:
  // `output` (when given) is emptied. `output` is never added to.
  tResultCode doAssetAction(IAssetAccessCollection2* assets, IPackSDK* parameters, int showUI,
                            IAssetAccessCollection2* output);

  ORVAN_BEGIN_INTERFACE_PART(IAssetAction, IAssetAction)
  tResultCode doAssetAction(IAssetAccessCollection2* assets, IPackSDK* parameters, int showUI,
                            IAssetAccessCollection2* output) override;
  ORVAN_END_INTERFACE_PART(IAssetAction)
};

#endif  // COMMAND_PROCESSOR_H
