// The command processor and the generic saver (CommandProcessor.h):
// registration, the plug-in answers, and the runs of the configured
// command through CExternalCommands.

#include "CommandProcessor.h"

#include <unistd.h>

#include "CommandProcessorParams.h"
#include "ComponentCategories.h"
#include "IAssetAccess.h"
#include "ModuleIdentity.h"
#include "osFileSpec.h"

namespace {

// Resource ids of the two UI names. getUIName chooses between them by m_saver, and answers
// kcomFailure when the chosen one gives no text, so both have to stay in the module's resource
// file.
constexpr unsigned kProcessorNameString = 101;
constexpr unsigned kSaverNameString = 103;

// One category list serves both registrations below, so a category added here applies to the
// processor and to the saver.
const _GUID kProcessorCategories[] = {CATID_AssetStoreModule};

}  // namespace

// CGenericSaver's map names this class as its base, so the saver answers these interfaces too. The
// reverse does not hold: asking the processor for IAssetAction gives kcomNoInterface.
ORVAN_BEGIN_INTERFACE_MAP(CCommandProcessor, COrvanTarget)
ORVAN_INTERFACE_PART(CCommandProcessor, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CCommandProcessor, IID_IAssetConvert2, IAssetConvert2)
ORVAN_INTERFACE_PART(CCommandProcessor, IID_IAssetConvert3, IAssetConvert3)
ORVAN_INTERFACE_PART(CCommandProcessor, IID_IAssetPackaging, IAssetPackaging)
ORVAN_INTERFACE_PART(CCommandProcessor, IID_IParametersDialog, IParametersDialog)
ORVAN_INTERFACE_PART(CCommandProcessor, IID_IAssetProcessor, IAssetProcessor)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_CREATABLE(CCommandProcessor, CLSID_CommandProcessor, "Orvan.AssetStore.CommandProcessor.1",
                          "Orvan Command Processor", 1, kProcessorCategories)

ORVAN_BEGIN_INTERFACE_MAP(CGenericSaver, CCommandProcessor)
ORVAN_INTERFACE_PART(CGenericSaver, IID_IAssetAction, IAssetAction)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_CREATABLE(CGenericSaver, CLSID_GenericSaver, "Orvan.AssetStore.GenericSaver.1", "Orvan Generic Saver",
                          1, kProcessorCategories)

CCommandProcessor::CCommandProcessor(int saver) : m_saver(saver) { increaseModuleUsage(__FILE__, __LINE__); }

// Balances the increase in the constructor. The default constructor and the saver's both delegate
// to that one constructor, so each object counts once.
CCommandProcessor::~CCommandProcessor() { decreaseModuleUsage(__FILE__, __LINE__); }

// The references to the host's objects go first and the base class runs last; no member is touched
// after that call.
void CCommandProcessor::OnFinalRelease() {
  m_manager = nullptr;
  m_options = nullptr;
  COrvanTarget::OnFinalRelease();
}

// Must succeed before an operation can give a new asset, since newFileAsset needs the manager.
// Clearing m_manager first means that a failed second call does not leave the earlier host's
// manager in use. Without a host the options keep their old value.
tResultCode CCommandProcessor::initialize(IUnknown* host, IOptions* options) {
  m_manager = nullptr;
  if (!host) return kcomFailure;
  m_options = options;
  return host->QueryInterface(IID_IAssetStoreMgr, reinterpret_cast<void**>(&m_manager));
}

// The language is ignored: the text comes from the module's resource file for whatever number is
// passed. On success the caller owns the new string and disposes of it with uStringDispose.
tResultCode CCommandProcessor::getUIName(unsigned, unsigned short** name) {
  CXString text;
  text.loadRsrc(getModuleRsrcFile(), m_saver ? kSaverNameString : kProcessorNameString, 0);
  return !text.isEmpty() && text.getNewUString(name) ? kcomSuccess : kcomFailure;
}

// The reset comes first because initFromPackSDK answers 1 and changes nothing when the pack has no
// 'Parm'. Such a pack, like no pack at all, therefore gives true and settings without a command;
// false is left for a pack that cannot be read.
bool CCommandProcessor::parametersOf(IPackSDK* pack, CCommandProcParams* parameters) {
  parameters->reset();
  return !pack || parameters->initFromPackSDK(pack);
}

// Last step of the conversions and of packaging: turns the path that executeCommand reported into
// the asset handed to the caller.
tResultCode CCommandProcessor::newFileAsset(const CXString& path, IAssetAccess** out) {
  *out = nullptr;
  // A command that exits 0 without writing its output has made nothing.
  osFileSpec file(path);
  // A failure here records no module error, unlike a command that exits with a bad status. The
  // manager is tested too, so an object without one answers kcomFailure instead of calling through
  // a null pointer.
  if (path.isEmpty() || ::access(file.getUTF8String().c_str(), F_OK) != 0 || !m_manager) return kcomFailure;
  // Success with a null asset counts as failure, so a caller that sees kcomSuccess can use *out
  // without testing it.
  return m_manager->createNativeFileAssetAccess(&file, out) == kcomSuccess && *out ? kcomSuccess : kcomFailure;
}

// Shared by processAsset and convertAssetInContainer, which differ only in where the parameters
// come from. For plain.tif and a command ending in "$INPUT" $OUTPUT.png, executeCommand reports
// plain.png in the destination folder, and that path becomes the asset.
tResultCode CCommandProcessor::convertSingleAsset(IAssetAccess* asset, const CCommandProcParams& parameters,
                                                  IAssetAccess* destination, IAssetAccess** out) {
  CXString output;
  if (!parameters.commands().executeCommand(m_manager, asset, destination, &output)) return kcomFailure;
  return newFileAsset(output, out);
}

// The information object and both numbers are unused; pack, asset and destination decide the run.
tResultCode CCommandProcessor::processAsset(IAssetAccess* asset, IAssetInformation*, IPackSDK* pack, int,
                                            IAssetAccess* destination, int, int* done, IAssetAccess** result) {
  *result = nullptr;
  CCommandProcParams parameters;
  // Unreadable options are treated like options without a command: the settings go back to reset
  // ones and the run below fails. packageAssets gives up before the run instead.
  if (!parametersOf(pack, &parameters)) parameters.reset();
  if (convertSingleAsset(asset, parameters, destination, result) != kcomSuccess) return kcomFailure;
  // Written on success only, so after a failure the caller still finds its own value.
  if (done) *done = 1;
  return kcomSuccess;
}

tResultCode CCommandProcessor::convertAssetInContainer(IAssetAccess* asset, IAssetInformation*,
                                                       unsigned short* text, IAssetAccess* destination,
                                                       IAssetAccess** converted) {
  *converted = nullptr;
  const CXString parametersText(text);
  // Only a missing or empty text is refused here. A text of blanks passes, names no command when
  // parsed, and fails in the run.
  if (!text || parametersText.isEmpty()) return kcomFailure;
  CCommandProcParams parameters;
  // The result can be ignored because initFromString answers 1 for every text. In "CmdLin=copy.sh
  // $INPUT $OUTPUT=fixed.out" only the first "=" separates key and value, so "$OUTPUT=fixed.out"
  // reaches the command whole.
  parameters.initFromString(parametersText);
  return convertSingleAsset(asset, parameters, destination, converted);
}

tResultCode CCommandProcessor::packageAssets(IAssetAccessCollection2* assets, IPackSDK* pack,
                                             IAssetAccess* destination, int, IProgressSDK* progress, int* flag,
                                             IAssetAccess** result) {
  *result = nullptr;
  CCommandProcParams parameters;
  CXString output;
  // The order of the three tests is the order of work: read the options, run the command once for
  // the whole collection, then wrap the file it made. The first failure skips the rest, and *flag
  // then keeps the caller's value.
  if (!parametersOf(pack, &parameters) ||
      !parameters.commands().executeCommand(m_manager, assets, destination, progress, &output) ||
      newFileAsset(output, result) != kcomSuccess) {
    return kcomFailure;
  }
  if (flag) *flag = 0;
  return kcomSuccess;
}

// Runs on the calling thread, one asset after another, and makes no new assets.
tResultCode CGenericSaver::doAssetAction(IAssetAccessCollection2* assets, IPackSDK* pack, int,
                                         IAssetAccessCollection2* output) {
  int count = 0;
  if (!assets || assets->getCount(&count) != kcomSuccess) return kcomFailure;
  // Decided before the options are read, so an empty collection succeeds even with options that
  // cannot be read.
  if (count <= 0) return !output || output->removeAll() == kcomSuccess ? kcomSuccess : kcomFailure;
  CCommandProcParams parameters;
  if (!parametersOf(pack, &parameters)) return kcomFailure;
  // Nothing is undone on failure: with assets a, stop, c and a command that fails on stop, a has
  // been handled, c is not started, and the answer is kcomFailure.
  for (int index = 0; index < count; ++index) {
    // Declared inside the loop so that each turn starts with an empty pointer and releases its
    // asset before the next one.
    CInterfacePtr<IAssetAccess> asset;
    // Without a destination, $OUTPUT reaches the command as an empty argument when quoted, and no
    // path is asked back. No file is looked for afterwards, so the command's own success decides.
    if (assets->get(index, &asset) != kcomSuccess || !asset ||
        !parameters.commands().executeCommand(manager(), asset, nullptr, nullptr)) {
      return kcomFailure;
    }
  }
  return kcomSuccess;
}

// ---- The nested parts hand every call to the class.

#define COMMAND_PROCESSOR_CALL(Part, call)           \
  ORVAN_METHOD_PROLOGUE(CCommandProcessor, Part);    \
  return pThis->call

// A new interface needs its nested part in the class, an entry in the interface map and a line
// here.
ORVAN_IMPLEMENT_IUNKNOWN(CCommandProcessor, IPlugInModule)
ORVAN_IMPLEMENT_IUNKNOWN(CCommandProcessor, IAssetConvert2)
ORVAN_IMPLEMENT_IUNKNOWN(CCommandProcessor, IAssetConvert3)
ORVAN_IMPLEMENT_IUNKNOWN(CCommandProcessor, IAssetPackaging)
ORVAN_IMPLEMENT_IUNKNOWN(CCommandProcessor, IParametersDialog)
ORVAN_IMPLEMENT_IUNKNOWN(CCommandProcessor, IAssetProcessor)
ORVAN_IMPLEMENT_IUNKNOWN(CGenericSaver, IAssetAction)

tResultCode CCommandProcessor::XIPlugInModule::initialize(IUnknown* host, IOptions* options) {
  // The macro expands to two statements, the prologue that supplies pThis and the return, so it
  // has to be the whole body of a braced method.
  COMMAND_PROCESSOR_CALL(IPlugInModule, initialize(host, options));
}
tResultCode CCommandProcessor::XIPlugInModule::getUIName(unsigned int language, unsigned short** name) {
  COMMAND_PROCESSOR_CALL(IPlugInModule, getUIName(language, name));
}
// The saver inherits this part, so both classes report version 1.
tResultCode CCommandProcessor::XIPlugInModule::getVersion(unsigned int* version) {
  *version = 1;
  return kcomSuccess;
}
tResultCode CCommandProcessor::XIPlugInModule::showAboutDialog() { return kcomSuccess; }
// No setup: the answer "no".
tResultCode CCommandProcessor::XIPlugInModule::hasSetup() { return 1; }
// Leaves the caller's number unwritten, in keeping with hasSetup's "no".
tResultCode CCommandProcessor::XIPlugInModule::showSetupDialog(int*) { return kcomNotImplemented; }

tResultCode CCommandProcessor::XIAssetConvert2::convertAssetInContainer(IAssetAccess* asset, IAssetInformation* info,
                                                                        unsigned short* parameters,
                                                                        IAssetAccess* container,
                                                                        IAssetAccess** converted) {
  // What the interface calls the container is the class's destination, the folder for the new
  // file.
  COMMAND_PROCESSOR_CALL(IAssetConvert2, convertAssetInContainer(asset, info, parameters, container, converted));
}

// The pointer is cleared although the call fails, so the caller has nothing to dispose of.
tResultCode CCommandProcessor::XIAssetConvert3::getParameters(unsigned short** parameters) {
  *parameters = nullptr;
  return kcomFailure;
}

tResultCode CCommandProcessor::XIAssetPackaging::packageAssets(IAssetAccessCollection2* assets, IPackSDK* parameters,
                                                               IAssetAccess* destination, int mode,
                                                               IProgressSDK* progress, int* flag,
                                                               IAssetAccess** result) {
  COMMAND_PROCESSOR_CALL(IAssetPackaging, packageAssets(assets, parameters, destination, mode, progress, flag, result));
}

// Belongs together with showParametersDialog, which fails: a real dialog would need both answers
// changed.
tResultCode CCommandProcessor::XIParametersDialog::hasParametersDialog(int* has) {
  *has = 0;
  return kcomSuccess;
}
tResultCode CCommandProcessor::XIParametersDialog::showParametersDialog(IPackSDK*, IPackSDK*) { return kcomFailure; }

tResultCode CCommandProcessor::XIAssetProcessor::processAsset(IAssetAccess* source, IAssetInformation* info,
                                                              IPackSDK* parameters, int first,
                                                              IAssetAccess* destination, int second, int* flag,
                                                              IAssetAccess** result) {
  // The interface's flag is the class's done, set to 1 on success.
  COMMAND_PROCESSOR_CALL(IAssetProcessor,
                         processAsset(source, info, parameters, first, destination, second, flag, result));
}
tResultCode CCommandProcessor::XIAssetProcessor::needsAssetAccess(int* needs) {
  if (!needs) return kcomFailure;
  *needs = 1;
  return kcomSuccess;
}

tResultCode CGenericSaver::XIAssetAction::doAssetAction(IAssetAccessCollection2* assets, IPackSDK* parameters,
                                                        int showUI, IAssetAccessCollection2* output) {
  // COMMAND_PROCESSOR_CALL is bound to CCommandProcessor, which has no doAssetAction, so the
  // prologue is written out here with CGenericSaver.
  ORVAN_METHOD_PROLOGUE(CGenericSaver, IAssetAction);
  return pThis->doAssetAction(assets, parameters, showUI, output);
}
