// CPowerPointProcessor (PowerPointProcessor.h): registration, the three
// ways a run starts (a parameter string, a pack, a collection), the
// destination description and the plug-in answers.

#include "PowerPointProcessor.h"

#include "ComponentCategories.h"
#include "IAssetAccess.h"
#include "IProgressSDK.h"
#include "ModuleIdentity.h"
#include "PptModuleStrings.h"
#include "PresentationBuild.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// Turns source assets into one PowerPoint presentation in a destination container and answers the
// host's plug-in questions about it. A string, a pack or a collection arrives through an interface
// part, which forwards it to a class method that reads the parameters, lets a CPresentationBuild
// convert each source and hands out the finished presentation. The host must call initialize
// first: it fetches the asset store manager that the run methods need, and without it they fail.
// Paths that depend on a parameter dialog fail, because showParameterDialog returns 0.
constexpr unsigned kNameString = 105;

const _GUID kProcessorCategories[] = {CATID_AssetStoreModule};

bool failed(tResultCode result) { return comFailed(result); }

int newText(const CXString& text, unsigned short** out) { return text.getNewUString(out); }

// The source's original name, else its name in its container.
tResultCode sourceName(IAssetAccess* source, CXString* name) {
  // Stays null unless a call hands out a text. The original name is taken only when the interface
  // is there, the call succeeds and a text really came back; if one of these is missing, the
  // container name is used.
  unsigned short* units = nullptr;
  CInterfacePtr<IAssetAccess2> original;
  if (!failed(source->QueryInterface(IID_IAssetAccess2, reinterpret_cast<void**>(&original))) && original &&
      !failed(original->getAssetOriginalName(&units)) && units) {
    *name = CXString(units);
    uStringDispose(units);
    return kcomSuccess;
  }
  // Cleared again so that the fallback does not start with a pointer left by the first attempt.
  units = nullptr;
  const tResultCode result = source->getNameInContainer(&units);
  if (!failed(result)) *name = CXString(units);
  // Reached on failure as well, so a text handed out together with an error code is still freed.
  // The caller gets the code of getNameInContainer unchanged.
  uStringDispose(units);
  return result;
}

}  // namespace

// The interfaces a caller can query for. A new interface needs an entry here, a part in the class
// declaration and its own IUnknown implementation further down.
ORVAN_BEGIN_INTERFACE_MAP(CPowerPointProcessor, COrvanTarget)
ORVAN_INTERFACE_PART(CPowerPointProcessor, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CPowerPointProcessor, IID_IAssetConvert2, IAssetConvert2)
ORVAN_INTERFACE_PART(CPowerPointProcessor, IID_IAssetConvert3, IAssetConvert3)
ORVAN_INTERFACE_PART(CPowerPointProcessor, IID_IAssetConvert4, IAssetConvert4)
ORVAN_INTERFACE_PART(CPowerPointProcessor, IID_IParametersDialog, IParametersDialog)
ORVAN_INTERFACE_PART(CPowerPointProcessor, IID_IAssetProcessor, IAssetProcessor)
ORVAN_INTERFACE_PART(CPowerPointProcessor, IID_IAssetPackaging, IAssetPackaging)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_CREATABLE(CPowerPointProcessor, CLSID_PowerPointProcessor, "Orvan.AssetStore.PowerPointProcessor.1",
                          "Orvan PowerPoint Processor", 1, kProcessorCategories)

CPowerPointProcessor::CPowerPointProcessor() { increaseModuleUsage(__FILE__, __LINE__); }

CPowerPointProcessor::~CPowerPointProcessor() { decreaseModuleUsage(__FILE__, __LINE__); }

// Lets go of the host's options and the store manager before the base class finishes the object,
// so the base call has to stay last.
void CPowerPointProcessor::OnFinalRelease() {
  m_options = nullptr;
  m_storeMgr = nullptr;
  COrvanTarget::OnFinalRelease();
}

// Returning 0 means that no parameters were chosen. Callers put this call in a condition, so 0
// ends their work before they use the settings.
int CPowerPointProcessor::showParameterDialog(CPowerPointProcParams*) { return 0; }

// Shared end of the string and pack paths. It does not clear the result itself; both callers have
// done so before they get here.
tResultCode CPowerPointProcessor::runOne(IAssetAccess* source, const CPowerPointProcParams& params,
                                         IAssetAccess* container, IAssetAccess** result) {
  if (!source || !container || !m_storeMgr) return kcomFailure;
  CPresentationBuild build(m_storeMgr, params, container);
  CInterfacePtr<IAssetAccess> presentation;
  // handOut runs only after a successful conversion, so a failed one leaves the caller's result
  // null.
  return build.convertSingleAsset(source, &presentation) && build.handOut(presentation, result) ? kcomSuccess
                                                                                                 : kcomFailure;
}

tResultCode CPowerPointProcessor::convertAssetInContainer(IAssetAccess* source, const CXString& parameters,
                                                          IAssetAccess* container, int dialog,
                                                          IAssetAccess** result) {
  // Cleared before anything can fail, so that each failure below leaves a null result and not an
  // old pointer.
  if (result) *result = nullptr;
  if (!result) return kcomFailure;
  CPowerPointProcParams params;
  if (!parameters.isEmpty()) {
    // The 1 asks for the adjustment of insert mode: mode 2 without a usable folder name becomes 1.
    // A text with an unreadable number is refused here, although its other items were applied.
    if (!params.initFromString(parameters, 1)) {
      uerNoError(kpptErrNoParameters);
      return kcomFailure;
    }
  } else if (!dialog) {
    uerNoError(kpptErrNoParameters);
    return kcomFailure;
  } else if (!showParameterDialog(&params)) {
    return kcomFailure;
  }
  return runOne(source, params, container, result);
}

tResultCode CPowerPointProcessor::processAsset(IAssetAccess* source, IPackSDK* parameters, IAssetAccess* container,
                                               int* done, IAssetAccess** result) {
  if (result) *result = nullptr;
  if (!result) return kcomFailure;
  CPowerPointProcParams params;
  // Unlike the string and collection paths, an unreadable pack does not end the run. The reset
  // drops whatever was read before the failure, so the run uses pure defaults and not a mixture.
  if (!params.initFromPackSDK(parameters, 1)) params.reset();
  const tResultCode outcome = runOne(source, params, container, result);
  // `done` is written only on success; after a failure it keeps the value the caller gave it, so
  // the caller must set it beforehand.
  if (!failed(outcome) && done) *done = 1;
  return outcome;
}

// Puts all assets through one build object, which is what brings them together in one
// presentation. The first asset that fails ends the loop, and nothing is handed out.
tResultCode CPowerPointProcessor::packageAssets(IAssetAccessCollection2* assets, IPackSDK* parameters,
                                                IAssetAccess* container, IProgressSDK* progress, int* flag,
                                                IAssetAccess** result) {
  if (result) *result = nullptr;
  int count = 0;
  // The order matters: the collection is checked for null before it is asked for its count. An
  // empty collection is a failure, not an empty presentation.
  if (!result || !assets || !container || !m_storeMgr || failed(assets->getCount(&count)) || count <= 0) {
    return kcomFailure;
  }
  CPowerPointProcParams params;
  // A null pack is allowed and leaves the defaults from the constructor. A pack that is given but
  // cannot be read stops the run, where processAsset would go on with defaults.
  if (parameters && !params.initFromPackSDK(parameters, 1)) {
    uerNoError(kpptErrNoParameters);
    return kcomFailure;
  }
  // Progress is optional. With three assets the maximum is set to 3 and each pass adds 1.
  if (progress && failed(progress->setMaxValue(unsigned(count)))) return kcomFailure;
  CPresentationBuild build(m_storeMgr, params, container);
  CInterfacePtr<IAssetAccess> presentation;
  // The step is added before its asset is converted, so when the second of three assets fails,
  // progress already stands at 2. The same presentation pointer goes into each pass and holds the
  // result for handOut after the loop.
  for (int index = 0; index < count; ++index) {
    CInterfacePtr<IAssetAccess> asset;
    if ((progress && failed(progress->addValue(1))) || failed(assets->get(index, &asset)) || !asset ||
        !build.convertSingleAsset(asset, &presentation)) {
      return kcomFailure;
    }
  }
  // Written once all assets are in, even if handing out then fails; earlier failures leave it
  // untouched.
  if (flag) *flag = 0;
  return build.handOut(presentation, result) ? kcomSuccess : kcomFailure;
}

// Predicts what a run would produce without converting anything. It is static and needs no store
// manager, so it also works before initialize.
tResultCode CPowerPointProcessor::getDestinationInfoByName(const CXString& name, const CXString& parameters,
                                                           unsigned short** destination, unsigned short** extension,
                                                           unsigned short** type, unsigned short** creator) {
  if (!destination || !extension || !type || !creator) return kcomFailure;
  *destination = *extension = *type = *creator = nullptr;
  CXString fileName = name;
  CPowerPointProcParams params;
  // Parameters that read completely replace the asset's name with their own file name. An empty or
  // unreadable text keeps the asset's name and is not an error here.
  if (!parameters.isEmpty() && params.initFromString(parameters, 1)) fileName = params.m_fileName;
  // The chain stops at the first text that cannot be made, leaving the later outs null.
  if (newText(CPresentationBuild::buildPPTName(fileName), destination) && newText(CXString("ppt"), extension) &&
      newText(CXString("SLD8"), type) && newText(CXString("PPT3"), creator)) {
    return kcomSuccess;
  }
  // Gives back the texts already made, so the caller gets all four or none. If making the type
  // fails, for example, the name and extension are freed here and the creator is still null.
  for (unsigned short** out : {destination, extension, type, creator}) {
    uStringDispose(*out);
    *out = nullptr;
  }
  return kcomFailure;
}

// Finds the outer object from the interface part and returns the result of its method. It expands
// to more than one statement, so it must be the whole body of a method and not the branch of an
// unbraced if.
#define POWER_POINT_PROCESSOR_CALL(Part, call)       \
  ORVAN_METHOD_PROLOGUE(CPowerPointProcessor, Part); \
  return pThis->call

ORVAN_IMPLEMENT_IUNKNOWN(CPowerPointProcessor, IPlugInModule)
ORVAN_IMPLEMENT_IUNKNOWN(CPowerPointProcessor, IAssetConvert2)
ORVAN_IMPLEMENT_IUNKNOWN(CPowerPointProcessor, IAssetConvert3)
ORVAN_IMPLEMENT_IUNKNOWN(CPowerPointProcessor, IAssetConvert4)
ORVAN_IMPLEMENT_IUNKNOWN(CPowerPointProcessor, IParametersDialog)
ORVAN_IMPLEMENT_IUNKNOWN(CPowerPointProcessor, IAssetProcessor)
ORVAN_IMPLEMENT_IUNKNOWN(CPowerPointProcessor, IAssetPackaging)

tResultCode CPowerPointProcessor::XIPlugInModule::initialize(IUnknown* host, IOptions* options) {
  ORVAN_METHOD_PROLOGUE(CPowerPointProcessor, IPlugInModule);
  // Dropped first, so that a failed second initialize does not leave the previous host's manager
  // in use.
  pThis->m_storeMgr = nullptr;
  if (!host) return kcomNotImplemented;
  const tResultCode result = host->QueryInterface(IID_IAssetStoreMgr, reinterpret_cast<void**>(&pThis->m_storeMgr));
  if (failed(result)) return result;
  // Stored only after the manager was obtained; on failure the options stay as they were.
  pThis->m_options = options;
  return kcomSuccess;
}
tResultCode CPowerPointProcessor::XIPlugInModule::getUIName(unsigned int, unsigned short** name) {
  // The language argument is ignored. A missing module string, which shows as an empty text, is
  // reported as a failure.
  const CXString text = pptModuleString(kNameString);
  return !text.isEmpty() && text.getNewUString(name) ? kcomSuccess : kcomFailure;
}
tResultCode CPowerPointProcessor::XIPlugInModule::getVersion(unsigned int* version) {
  *version = 1;
  return kcomSuccess;
}
tResultCode CPowerPointProcessor::XIPlugInModule::showAboutDialog() { return kcomSuccess; }
// No setup: the answer "no".
tResultCode CPowerPointProcessor::XIPlugInModule::hasSetup() { return 1; }
tResultCode CPowerPointProcessor::XIPlugInModule::showSetupDialog(int*) { return kcomNotImplemented; }

tResultCode CPowerPointProcessor::XIAssetConvert2::convertAssetInContainer(IAssetAccess* asset, IAssetInformation*,
                                                                           unsigned short* parameters,
                                                                           IAssetAccess* container,
                                                                           IAssetAccess** converted) {
  // Passes 1 for `dialog`, so an empty parameter text takes the dialog branch and not the one that
  // records an error. The asset information is not used.
  POWER_POINT_PROCESSOR_CALL(IAssetConvert2,
                             convertAssetInContainer(asset, CXString(parameters), container, 1, converted));
}

// The parameters are chosen in the dialog, which this system lacks.
tResultCode CPowerPointProcessor::XIAssetConvert3::getParameters(unsigned short** parameters) {
  CPowerPointProcParams params;
  if (parameters) *parameters = nullptr;
  return parameters && CPowerPointProcessor::showParameterDialog(&params) && params.getAsUString(parameters)
             ? kcomSuccess
             : kcomFailure;
}

tResultCode CPowerPointProcessor::XIAssetConvert4::getDestinationInfo(IAssetAccess* asset, unsigned short* parameters,
                                                                      unsigned short** name,
                                                                      unsigned short** extension,
                                                                      unsigned short** type,
                                                                      unsigned short** creator) {
  // The asset serves only to find a name; the rest is the by-name variant. A failure to get the
  // name returns that call's own code, not the general one.
  if (!asset) return kcomFailure;
  CXString assetName;
  const tResultCode result = sourceName(asset, &assetName);
  if (failed(result)) return result;
  return CPowerPointProcessor::getDestinationInfoByName(assetName, CXString(parameters), name, extension, type,
                                                        creator);
}
tResultCode CPowerPointProcessor::XIAssetConvert4::getDestinationInfoByName(unsigned short* assetName,
                                                                            unsigned short* parameters,
                                                                            unsigned short** name,
                                                                            unsigned short** extension,
                                                                            unsigned short** type,
                                                                            unsigned short** creator) {
  return CPowerPointProcessor::getDestinationInfoByName(CXString(assetName), CXString(parameters), name, extension,
                                                        type, creator);
}

tResultCode CPowerPointProcessor::XIParametersDialog::hasParametersDialog(int* has) {
  *has = 0;
  return kcomSuccess;
}
tResultCode CPowerPointProcessor::XIParametersDialog::showParametersDialog(IPackSDK* in, IPackSDK* out) {
  CPowerPointProcParams params;
  // Here the pack is read with 0, so the insert mode stays as stored and is not adjusted. The
  // output pack is written only if the dialog was confirmed, which keeps it unchanged while there
  // is none.
  return params.initFromPackSDK(in, 0) && CPowerPointProcessor::showParameterDialog(&params) &&
                 params.saveToPackSDK(out)
             ? kcomSuccess
             : kcomFailure;
}

tResultCode CPowerPointProcessor::XIAssetProcessor::processAsset(IAssetAccess* source, IAssetInformation*,
                                                                 IPackSDK* parameters, int, IAssetAccess* container,
                                                                 int, int* done, IAssetAccess** result) {
  // The asset information and both plain integers are dropped; only the pack steers the run.
  POWER_POINT_PROCESSOR_CALL(IAssetProcessor, processAsset(source, parameters, container, done, result));
}
tResultCode CPowerPointProcessor::XIAssetProcessor::needsAssetAccess(int* needs) {
  *needs = 1;
  return kcomSuccess;
}

tResultCode CPowerPointProcessor::XIAssetPackaging::packageAssets(IAssetAccessCollection2* assets,
                                                                  IPackSDK* parameters, IAssetAccess* container, int,
                                                                  IProgressSDK* progress, int* flag,
                                                                  IAssetAccess** result) {
  // The unnamed integer is dropped and `container` moves ahead of `progress`, so the argument
  // order differs from the interface's.
  POWER_POINT_PROCESSOR_CALL(IAssetPackaging, packageAssets(assets, parameters, container, progress, flag, result));
}

#undef POWER_POINT_PROCESSOR_CALL
