// COpenXMLPresentationProcessor (OpenXMLPresentationProcessor.h):
// registration, the three ways a run starts (a parameter string, a pack, a
// collection), the destination description and the plug-in answers.

#include "OpenXMLPresentationProcessor.h"

#include "ComponentCategories.h"
#include "IAssetAccess.h"
#include "IAssetStore.h"
#include "IProgressSDK.h"
#include "InterfaceQueries.h"
#include "ModuleIdentity.h"
#include "OfficeOpenXMLDocumentRead.h"
#include "OoxmlModuleStrings.h"
#include "OpenXMLPresentationBuild.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// Id of the display name in the module's string table. getUIName fails when the text under this id
// comes back empty.
constexpr unsigned kNameString = 104;

// The category the class is registered under; it is passed to ORVAN_IMPLEMENT_CREATABLE below
// together with the class id and the program name.
const _GUID kProcessorCategories[] = {CATID_AssetStoreModule};

bool failed(tResultCode result) { return comFailed(result); }

}  // namespace

// The interfaces a caller can ask this object for. Each one named here also has a nested part in
// the class declaration and an ORVAN_IMPLEMENT_IUNKNOWN line further down, so a new interface has
// to be added in all three places.
ORVAN_BEGIN_INTERFACE_MAP(COpenXMLPresentationProcessor, COrvanTarget)
ORVAN_INTERFACE_PART(COpenXMLPresentationProcessor, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(COpenXMLPresentationProcessor, IID_IAssetConvert2, IAssetConvert2)
ORVAN_INTERFACE_PART(COpenXMLPresentationProcessor, IID_IAssetConvert3, IAssetConvert3)
ORVAN_INTERFACE_PART(COpenXMLPresentationProcessor, IID_IAssetConvert4, IAssetConvert4)
ORVAN_INTERFACE_PART(COpenXMLPresentationProcessor, IID_IParametersDialog, IParametersDialog)
ORVAN_INTERFACE_PART(COpenXMLPresentationProcessor, IID_IAssetProcessor, IAssetProcessor)
ORVAN_INTERFACE_PART(COpenXMLPresentationProcessor, IID_IAssetPackaging, IAssetPackaging)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_CREATABLE(COpenXMLPresentationProcessor, CLSID_OpenXMLPresentationProcessor,
                          "Orvan.AssetStore.OpenXMLPresentationProcessor.1", "Orvan OpenXML Presentation Processor", 1,
                          kProcessorCategories)

COpenXMLPresentationProcessor::COpenXMLPresentationProcessor() : m_zipLock(4000) {
  // Counts one use of the module for each live processor. The destructor takes it back, so the two
  // calls must stay paired.
  increaseModuleUsage(__FILE__, __LINE__);
}

COpenXMLPresentationProcessor::~COpenXMLPresentationProcessor() { decreaseModuleUsage(__FILE__, __LINE__); }

// Lets go of the held interfaces first and calls the base last, so that no member is touched once
// the base has taken over the end of the object.
void COpenXMLPresentationProcessor::OnFinalRelease() {
  m_options = nullptr;
  m_storeMgr = nullptr;
  m_zip = nullptr;
  COrvanTarget::OnFinalRelease();
}

// Passes the cached pointer m_zip together with the lock that goes with it. It needs m_storeMgr,
// so both callers check that pointer before they come here.
CInterfacePtr<IArchiveAssetStore> COpenXMLPresentationProcessor::archiveStore() {
  return fetchArchiveStore(m_storeMgr, m_zip, &m_zipLock);
}

// Shared by the string route and the pack route, which differ in how they fill `params` and in
// `inContainer` (1 for the string, 0 for the pack). On failure *result may be left unwritten, so
// both callers set it to null beforehand.
tResultCode COpenXMLPresentationProcessor::runOne(IAssetAccess* source, const COpenXMLPresentationProcParams& params,
                                                  int inContainer, IAssetAccess* container, IAssetAccess** result) {
  // m_storeMgr is set by initialize, so a processor that was never initialized fails here instead
  // of reaching the build with a null manager.
  if (!source || !container || !m_storeMgr) return kcomFailure;
  COpenXMLPresentationBuild build(m_storeMgr, archiveStore(), params, container);
  CInterfacePtr<IAssetAccess> destination;
  if (!build.convertSingleAsset(source, inContainer, &destination)) {
    // A run can stop for two reasons, and the build tells them apart: a route that is not offered
    // gives kcomNotImplemented, anything else the general failure.
    return build.notOffered() ? kcomNotImplemented : kcomFailure;
  }
  // The run yields its own destination asset; resultAsset turns that into what the caller
  // receives, and a failure there fails the call although the conversion itself went through.
  return build.resultAsset(destination, result) ? kcomSuccess : kcomFailure;
}

tResultCode COpenXMLPresentationProcessor::convertAssetInContainer(IAssetAccess* source, const CXString& parameters,
                                                                   IAssetAccess* container, IAssetAccess** result) {
  if (!result) return kcomFailure;
  *result = nullptr;
  COpenXMLPresentationProcParams params;
  // A bad string ends the call here, unlike in processAsset, which falls back to the defaults.
  // Validation is on, so a media folder request without a usable folder name is dropped.
  if (parameters.isEmpty() || !params.initFromString(parameters, 1)) return kcomFailure;
  return runOne(source, params, 1, container, result);
}

tResultCode COpenXMLPresentationProcessor::processAsset(IAssetAccess* source, IPackSDK* parameters,
                                                        IAssetAccess* container, int* done, IAssetAccess** result) {
  if (!result) return kcomFailure;
  *result = nullptr;
  COpenXMLPresentationProcParams params;
  // A pack that fails halfway can leave some fields already filled, so they are reset to have the
  // run use pure defaults and not a mixture. A null pack counts as read and gives the defaults as
  // well.
  if (!params.initFromPackSDK(parameters, 1)) params.reset();
  const tResultCode outcome = runOne(source, params, 0, container, result);
  // `done` is optional and is written on success; after a failure it keeps the value the caller
  // gave it.
  if (!failed(outcome) && done) *done = 1;
  return outcome;
}

tResultCode COpenXMLPresentationProcessor::packageAssets(IAssetAccessCollection2* assets, IPackSDK* parameters,
                                                         IAssetAccess* container, IProgressSDK* progress, int* done,
                                                         IAssetAccess** result) {
  if (!result) return kcomFailure;
  *result = nullptr;
  int count = 0;
  // The order matters: the count is asked for after `assets` is known to be there, and an empty
  // collection fails because there would be no presentation to hand back.
  if (!assets || !container || !m_storeMgr || failed(assets->getCount(&count)) || count <= 0) return kcomFailure;
  COpenXMLPresentationProcParams params;
  // Without a pack the parameters stay as constructed. A pack that is given but cannot be read
  // fails the call, where processAsset would go on with the defaults.
  if (parameters && !params.initFromPackSDK(parameters, 1)) return kcomFailure;
  // The range is the number of assets, matched by one addValue(1) in each turn of the loop. With 3
  // assets the maximum is 3 and the third step reaches it.
  if (progress && failed(progress->setMaxValue(unsigned(count)))) return kcomFailure;
  // One build for the whole collection: the further assets of every
  // asset's run belong to the one result.
  COpenXMLPresentationBuild build(m_storeMgr, archiveStore(), params, container);
  CInterfacePtr<IAssetAccess> presentation;
  // Each turn feeds one asset to the same build and clears `presentation` first, so after the loop
  // it holds what the last asset's run returned.
  for (int index = 0; index < count; ++index) {
    CInterfacePtr<IAssetAccess> asset;
    presentation = nullptr;
    // The progress step comes first, so when it fails the next asset is not even fetched. A
    // successful get that yields no asset also counts as a failure.
    if ((progress && failed(progress->addValue(1))) || failed(assets->get(index, &asset)) || !asset) {
      return kcomFailure;
    }
    if (!build.convertSingleAsset(asset, 0, &presentation)) {
      return build.notOffered() ? kcomNotImplemented : kcomFailure;
    }
  }
  if (!build.resultAsset(presentation, result)) return kcomFailure;
  if (done) *done = 0;
  return kcomSuccess;
}

// Works out the name without running a conversion. It is static and uses no member, so the
// IAssetConvert4 part can call it without reaching for the outer object, and before initialize.
tResultCode COpenXMLPresentationProcessor::getDestinationInfoByName(const CXString& name, const CXString& parameters,
                                                                    unsigned short** destination,
                                                                    unsigned short** extension,
                                                                    unsigned short** type, unsigned short** creator) {
  // The four outs are checked together before any is written, so a missing one leaves the others
  // untouched.
  if (!destination || !extension || !type || !creator) return kcomFailure;
  *destination = *extension = *type = *creator = nullptr;
  COpenXMLPresentationProcParams params;
  u8 output = 0;
  if (!parameters.isEmpty()) {
    // The result is not checked: items read before an unreadable one still shape the name and the
    // extension.
    params.initFromString(parameters, 1);
    output = params.effectiveOutput();
  } else {
    params.m_fileName = name;
    // For "deck.ppsx" the dot is at 4 and the length is 9, so substring(5, 4) gives "ppsx". A dot
    // at 0, as in ".ppsx", gives no suffix, and the output stays 0.
    const int32 dot = name.lastIndexOf('.');
    const CXString suffix = dot >= 1 ? name.substring(u32(dot) + 1, name.length() - u32(dot) - 1) : CXString();
    output = suffix == CXString("ppsx")                               ? COpenXMLPresentationProcParams::kOutputSlideShow
             : name.endsWith(CXString(".zip"), kStringCompareExact) ? COpenXMLPresentationProcParams::kOutputZip
                                                                      : 0;
  }
  // ZIP is tested first, so an output that carries both the ZIP and the slide show bit is reported
  // as "zip". With neither bit it is "pptx".
  const char* const kind = (output & COpenXMLPresentationProcParams::kOutputZip)         ? "zip"
                           : (output & COpenXMLPresentationProcParams::kOutputSlideShow) ? "ppsx"
                                                                                         : "pptx";
  // The texts are made one after another and the chain stops at the first failure. Outs it did not
  // reach are still null from the reset above.
  if (COpenXMLPresentationBuild::buildDstName(params.m_fileName, output).getNewUString(destination) &&
      CXString(kind).getNewUString(extension) && CXString().getNewUString(type) &&
      CXString().getNewUString(creator)) {
    return kcomSuccess;
  }
  // The caller gets four texts or none: those already made are disposed of and their pointers
  // cleared, so nobody frees them twice.
  for (unsigned short** out : {destination, extension, type, creator}) {
    uStringDispose(*out);
    *out = nullptr;
  }
  return kcomFailure;
}

// For part methods that merely forward to a method of the outer class: the prologue supplies
// `pThis`, the outer object, and the call's result is returned unchanged.
#define OPEN_XML_PROCESSOR_CALL(Part, call)                   \
  ORVAN_METHOD_PROLOGUE(COpenXMLPresentationProcessor, Part); \
  return pThis->call

ORVAN_IMPLEMENT_IUNKNOWN(COpenXMLPresentationProcessor, IPlugInModule)
ORVAN_IMPLEMENT_IUNKNOWN(COpenXMLPresentationProcessor, IAssetConvert2)
ORVAN_IMPLEMENT_IUNKNOWN(COpenXMLPresentationProcessor, IAssetConvert3)
ORVAN_IMPLEMENT_IUNKNOWN(COpenXMLPresentationProcessor, IAssetConvert4)
ORVAN_IMPLEMENT_IUNKNOWN(COpenXMLPresentationProcessor, IParametersDialog)
ORVAN_IMPLEMENT_IUNKNOWN(COpenXMLPresentationProcessor, IAssetProcessor)
ORVAN_IMPLEMENT_IUNKNOWN(COpenXMLPresentationProcessor, IAssetPackaging)

tResultCode COpenXMLPresentationProcessor::XIPlugInModule::initialize(IUnknown* host, IOptions* options) {
  ORVAN_METHOD_PROLOGUE(COpenXMLPresentationProcessor, IPlugInModule);
  if (!host) return kcomFailure;
  CInterfacePtr<IAssetStoreMgr> manager;
  // The manager is taken into a local first, so a host without this interface leaves the members
  // as they were, and its own result code goes back to the caller.
  const tResultCode result = host->QueryInterface(IID_IAssetStoreMgr, reinterpret_cast<void**>(&manager));
  if (failed(result)) return result;
  pThis->m_storeMgr = manager;
  pThis->m_options = options;
  return kcomSuccess;
}
tResultCode COpenXMLPresentationProcessor::XIPlugInModule::getUIName(unsigned int, unsigned short** name) {
  if (!name) return kcomFailure;
  *name = nullptr;
  const CXString text = ooxmlModuleString(kNameString);
  // The language argument is ignored. An empty text counts as a failure, so a caller never gets
  // success with a blank name.
  return !text.isEmpty() && text.getNewUString(name) ? kcomSuccess : kcomFailure;
}
tResultCode COpenXMLPresentationProcessor::XIPlugInModule::getVersion(unsigned int* version) {
  if (!version) return kcomFailure;
  *version = 1;
  return kcomSuccess;
}
tResultCode COpenXMLPresentationProcessor::XIPlugInModule::showAboutDialog() { return kcomSuccess; }
// No setup: the answer "no".
tResultCode COpenXMLPresentationProcessor::XIPlugInModule::hasSetup() { return 1; }
tResultCode COpenXMLPresentationProcessor::XIPlugInModule::showSetupDialog(int*) { return kcomNotImplemented; }

tResultCode COpenXMLPresentationProcessor::XIAssetConvert2::convertAssetInContainer(IAssetAccess* asset,
                                                                                    IAssetInformation*,
                                                                                    unsigned short* parameters,
                                                                                    IAssetAccess* container,
                                                                                    IAssetAccess** converted) {
  // The asset information is not used; the raw parameter units are wrapped in a CXString for the
  // outer method, which refuses an empty one.
  OPEN_XML_PROCESSOR_CALL(IAssetConvert2, convertAssetInContainer(asset, CXString(parameters), container, converted));
}

// No default parameter string is offered.
tResultCode COpenXMLPresentationProcessor::XIAssetConvert3::getParameters(unsigned short** parameters) {
  // The out is cleared although the call fails, so the caller does not hold a stale pointer.
  if (parameters) *parameters = nullptr;
  return kcomFailure;
}

// Asks the asset for its name and goes on as getDestinationInfoByName does. The asset is required
// even when a parameter string is given and its name ends up unused.
tResultCode COpenXMLPresentationProcessor::XIAssetConvert4::getDestinationInfo(
    IAssetAccess* asset, unsigned short* parameters, unsigned short** name, unsigned short** extension,
    unsigned short** type, unsigned short** creator) {
  unsigned short* units = nullptr;
  if (!asset || failed(asset->getNameInContainer(&units)) || !units) {
    uStringDispose(units);
    return kcomFailure;
  }
  const CXString assetName(units);
  // The units belong to this method once the asset has handed them out. They are given back after
  // assetName is built from them and before the returns that follow.
  uStringDispose(units);
  // The outer class must be spelled out: this part has a method of the same name, which an
  // unqualified call would find instead.
  return COpenXMLPresentationProcessor::getDestinationInfoByName(assetName, CXString(parameters), name, extension,
                                                                 type, creator);
}
tResultCode COpenXMLPresentationProcessor::XIAssetConvert4::getDestinationInfoByName(
    unsigned short* assetName, unsigned short* parameters, unsigned short** name, unsigned short** extension,
    unsigned short** type, unsigned short** creator) {
  return COpenXMLPresentationProcessor::getDestinationInfoByName(CXString(assetName), CXString(parameters), name,
                                                                 extension, type, creator);
}

tResultCode COpenXMLPresentationProcessor::XIParametersDialog::hasParametersDialog(int* has) {
  if (has) *has = 0;
  return kcomSuccess;
}
// There is no dialog: the parameters are read and the call fails.
tResultCode COpenXMLPresentationProcessor::XIParametersDialog::showParametersDialog(IPackSDK* in, IPackSDK*) {
  COpenXMLPresentationProcParams params;
  params.initFromPackSDK(in, 0);
  return kcomFailure;
}

tResultCode COpenXMLPresentationProcessor::XIAssetProcessor::processAsset(IAssetAccess* source, IAssetInformation*,
                                                                          IPackSDK* parameters, int,
                                                                          IAssetAccess* container, int, int* done,
                                                                          IAssetAccess** result) {
  // The asset information and the two integers are dropped here; the outer method has no use for
  // them.
  OPEN_XML_PROCESSOR_CALL(IAssetProcessor, processAsset(source, parameters, container, done, result));
}
tResultCode COpenXMLPresentationProcessor::XIAssetProcessor::needsAssetAccess(int* needs) {
  if (!needs) return kcomFailure;
  *needs = 1;
  return kcomSuccess;
}

tResultCode COpenXMLPresentationProcessor::XIAssetPackaging::packageAssets(IAssetAccessCollection2* assets,
                                                                           IPackSDK* parameters,
                                                                           IAssetAccess* container, int,
                                                                           IProgressSDK* progress, int* done,
                                                                           IAssetAccess** result) {
  OPEN_XML_PROCESSOR_CALL(IAssetPackaging, packageAssets(assets, parameters, container, progress, done, result));
}

#undef OPEN_XML_PROCESSOR_CALL
