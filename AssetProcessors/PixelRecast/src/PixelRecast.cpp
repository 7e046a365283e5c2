// The pixel converter component (PixelRecast.h): registration, the
// plug-in module and the dialogs that do not exist; the nested parts
// forward to the object (the remote handlers: PixelRecastRemote.cpp).

#include "PixelRecast.h"

#include "ComponentCategories.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "IPackSDK.h"
#include "ModuleIdentity.h"
#include "Parameters.h"
#include "ViewSettings.h"

namespace {

// Connects the component's interfaces to one CPixelRecast object and manages the host interfaces
// that object holds. A host calls initialize first, which fetches the managers and remote modules
// that the object keeps until its final release. After that, calls arrive at nested parts, which
// find the outer object, turn null texts into empty strings, drop arguments a conversion does not
// use and pass the rest on. Questions with fixed answers, such as the version or whether a dialog
// exists, are answered in the part itself.
constexpr unsigned kNameString = 100;
// Handed to the ORVAN_IMPLEMENT_CREATABLE line together with its length, 1; a category added here
// needs that count raised too.
const _GUID kProcessorCategories[] = {CATID_AssetStoreModule};

// The pack as an IPack; null when it is none.
CInterfacePtr<IPack> fullPackOf(IPackSDK* pack) {
  // The query's reference goes into the smart pointer, which releases it when the last copy goes.
  // A null pack skips the query and gives null.
  CInterfacePtr<IPack> full;
  if (pack) pack->QueryInterface(IID_IPack, reinterpret_cast<void**>(&full));
  return full;
}

}  // namespace

// An interface listed here also needs its nested part in the class and its
// ORVAN_IMPLEMENT_IUNKNOWN line below. The numbered convert interfaces are separate parts, so each
// has its own entry.
ORVAN_BEGIN_INTERFACE_MAP(CPixelRecast, COrvanTarget)
ORVAN_INTERFACE_PART(CPixelRecast, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CPixelRecast, IID_IAssetConvert2, IAssetConvert2)
ORVAN_INTERFACE_PART(CPixelRecast, IID_IAssetConvert3, IAssetConvert3)
ORVAN_INTERFACE_PART(CPixelRecast, IID_IAssetConvert4, IAssetConvert4)
ORVAN_INTERFACE_PART(CPixelRecast, IID_IRemoteHandler, IRemoteHandler)
ORVAN_INTERFACE_PART(CPixelRecast, IID_IRemoteHandler2, IRemoteHandler2)
ORVAN_INTERFACE_PART(CPixelRecast, IID_IParametersDialog, IParametersDialog)
ORVAN_INTERFACE_PART(CPixelRecast, IID_IParametersDialog3, IParametersDialog3)
ORVAN_INTERFACE_PART(CPixelRecast, IID_IAssetProcessor, IAssetProcessor)
ORVAN_INTERFACE_PART(CPixelRecast, IID_IPixelAssetConvert, IPixelAssetConvert)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_CREATABLE(CPixelRecast, CLSID_PixelRecast, "Orvan.AssetStore.PixConvert.1",
                          "Orvan PixelConverter AssetStore", 1, kProcessorCategories)

ORVAN_IMPLEMENT_IUNKNOWN(CPixelRecast, IPlugInModule)
ORVAN_IMPLEMENT_IUNKNOWN(CPixelRecast, IAssetConvert2)
ORVAN_IMPLEMENT_IUNKNOWN(CPixelRecast, IAssetConvert3)
ORVAN_IMPLEMENT_IUNKNOWN(CPixelRecast, IAssetConvert4)
ORVAN_IMPLEMENT_IUNKNOWN(CPixelRecast, IRemoteHandler)
ORVAN_IMPLEMENT_IUNKNOWN(CPixelRecast, IRemoteHandler2)
ORVAN_IMPLEMENT_IUNKNOWN(CPixelRecast, IParametersDialog)
ORVAN_IMPLEMENT_IUNKNOWN(CPixelRecast, IParametersDialog3)
ORVAN_IMPLEMENT_IUNKNOWN(CPixelRecast, IAssetProcessor)
ORVAN_IMPLEMENT_IUNKNOWN(CPixelRecast, IPixelAssetConvert)

CPixelRecast::CPixelRecast() { increaseModuleUsage(__FILE__, __LINE__); }

// Gives back the module use counted in the constructor.
CPixelRecast::~CPixelRecast() { decreaseModuleUsage(__FILE__, __LINE__); }

// Lets go of the host's interfaces while the object is still whole. The base class's call comes
// last because the object may be gone once it returns.
void CPixelRecast::OnFinalRelease() {
  m_options = nullptr;
  m_storeMgr = nullptr;
  m_filterMgr = nullptr;
  m_remoteModule = nullptr;
  m_remoteModule4 = nullptr;
  COrvanTarget::OnFinalRelease();
}

// The four host interfaces are dropped before any is asked for, so a failed call never leaves some
// from an earlier host mixed with new ones.
tResultCode CPixelRecast::initialize(IUnknown* host, IOptions* options) {
  m_storeMgr = nullptr;
  m_filterMgr = nullptr;
  m_remoteModule = nullptr;
  m_remoteModule4 = nullptr;
  // The chain stops at the first failure. With a host that has IAssetStoreMgr but no IFilterMgr,
  // m_storeMgr is set and the other three stay null.
  if (!host || host->QueryInterface(IID_IAssetStoreMgr, reinterpret_cast<void**>(&m_storeMgr)) != kcomSuccess ||
      host->QueryInterface(IID_IFilterMgr, reinterpret_cast<void**>(&m_filterMgr)) != kcomSuccess ||
      host->QueryInterface(IID_IRemoteModule, reinterpret_cast<void**>(&m_remoteModule)) != kcomSuccess ||
      host->QueryInterface(IID_IRemoteModule4, reinterpret_cast<void**>(&m_remoteModule4)) != kcomSuccess)
    return kcomFailure;
  // Reached only when all four interfaces were obtained; the options may be null, as they are not
  // tested.
  m_options = options;
  return kcomSuccess;
}

// Both dialog operations end here. Every path returns kcomFailure; the pack is only read, and
// nothing is written back to it.
tResultCode CPixelRecast::showDialog(IPackSDK* out) {
  const CInterfacePtr<IPack> pack = fullPackOf(out);
  CInterfacePtr<IPack> view;
  int hasView = 0;
  // The tests run in order and stop at the first that fails, so the pack is not used when null and
  // 'View' is fetched only after hasKey has found it.
  if (!pack || pack->hasKey("View"_4cc, &hasView) != kcomSuccess || !hasView ||
      pack->getPack("View"_4cc, &view) != kcomSuccess)
    return kcomFailure;
  // Parameters and settings are locals that end with the call, so the parsed values reach nobody.
  // A pack without 'Parm' gives an empty text, which leaves the parameters at their defaults.
  CParameters parameters;
  CViewSettings settings;
  parameters.initFromString(parameterTextOf(pack));
  settings.initFromIPack(view);
  return kcomFailure;
}

// ---- IPlugInModule

tResultCode CPixelRecast::XIPlugInModule::initialize(IUnknown* host, IOptions* options) {
  ORVAN_METHOD_PROLOGUE(CPixelRecast, IPlugInModule);
  return pThis->initialize(host, options);
}
// Needs no outer object, since the name comes from the module's strings, and so works before
// initialize. When there is no text for the language the call fails and *name is not written.
tResultCode CPixelRecast::XIPlugInModule::getUIName(unsigned int language, unsigned short** name) {
  CXString text = getModuleString(kNameString, language);
  return !text.isEmpty() && text.getNewUString(name) ? kcomSuccess : kcomFailure;
}
tResultCode CPixelRecast::XIPlugInModule::getVersion(unsigned int* version) {
  *version = 1;
  return kcomSuccess;
}
// Reports success without showing anything.
tResultCode CPixelRecast::XIPlugInModule::showAboutDialog() { return kcomSuccess; }
// Answers 1 instead of kcomSuccess, and showSetupDialog answers that it is not implemented.
tResultCode CPixelRecast::XIPlugInModule::hasSetup() { return 1; }
tResultCode CPixelRecast::XIPlugInModule::showSetupDialog(int*) { return kcomNotImplemented; }

// ---- IAssetConvert2 to IAssetConvert4

tResultCode CPixelRecast::XIAssetConvert2::convertAssetInContainer(IAssetAccess* asset, IAssetInformation* info,
                                                                   unsigned short* parameters, IAssetAccess* container,
                                                                   IAssetAccess** converted) {
  // This interface has no interactive argument, so 1 is passed. Null parameters become an empty
  // string, which then fails as an interactive call with no dialog to ask, not with error 51012.
  ORVAN_METHOD_PROLOGUE(CPixelRecast, IAssetConvert2);
  return pThis->convertAssetInContainer(asset, info, parameters ? CXString(parameters) : CXString(), container, 1,
                                        converted);
}
// The parameters would come from the dialog, which does not exist.
tResultCode CPixelRecast::XIAssetConvert3::getParameters(unsigned short**) { return kcomFailure; }
tResultCode CPixelRecast::XIAssetConvert4::getDestinationInfo(IAssetAccess* asset, unsigned short* parameters,
                                                              unsigned short** name, unsigned short** extension,
                                                              unsigned short** type, unsigned short** creator) {
  // Null parameters are read as an empty string, so the object's method never meets a null text.
  ORVAN_METHOD_PROLOGUE(CPixelRecast, IAssetConvert4);
  return pThis->getDestinationInfo(asset, parameters ? CXString(parameters) : CXString(), name, extension, type,
                                   creator);
}
tResultCode CPixelRecast::XIAssetConvert4::getDestinationInfoByName(unsigned short* sourceName,
                                                                    unsigned short* parameters, unsigned short** name,
                                                                    unsigned short** extension, unsigned short** type,
                                                                    unsigned short** creator) {
  // Here the source name may be null as well and is then taken as empty. No asset is needed, only
  // its name.
  ORVAN_METHOD_PROLOGUE(CPixelRecast, IAssetConvert4);
  return pThis->getDestinationInfoByName(sourceName ? CXString(sourceName) : CXString(),
                                         parameters ? CXString(parameters) : CXString(), name, extension, type,
                                         creator);
}

// ---- IRemoteHandler, IRemoteHandler2

// The server's name and the write flag say nothing to a conversion.
tResultCode CPixelRecast::XIRemoteHandler::handleMessage(_GUID moduleClassID, unsigned short*, IDataStream* request,
                                                         IDataStream* answer) {
  // The class ID is passed on because the object takes only requests meant for its own class.
  ORVAN_METHOD_PROLOGUE(CPixelRecast, IRemoteHandler);
  return pThis->handleMessage(moduleClassID, request, answer);
}
tResultCode CPixelRecast::XIRemoteHandler2::handleOpenDataStream(_GUID moduleClassID, unsigned short*,
                                                                 IDataStream* request, int, IDataStream** stream) {
  ORVAN_METHOD_PROLOGUE(CPixelRecast, IRemoteHandler2);
  // Refused before any work is done: a conversion whose stream could not be handed over would be
  // wasted.
  if (!stream) return kcomFailure;
  return pThis->handleOpenDataStream(moduleClassID, request, stream);
}

// ---- IParametersDialog, IParametersDialog3

tResultCode CPixelRecast::XIParametersDialog::hasParametersDialog(int* has) {
  *has = 0;
  // The question itself succeeds; the answer no lies in *has. A caller that asks first will not go
  // on to showParametersDialog.
  return kcomSuccess;
}
// The input pack is ignored; what showDialog parses is taken from the output pack.
tResultCode CPixelRecast::XIParametersDialog::showParametersDialog(IPackSDK*, IPackSDK* out) {
  ORVAN_METHOD_PROLOGUE(CPixelRecast, IParametersDialog);
  return pThis->showDialog(out);
}
tResultCode CPixelRecast::XIParametersDialog3::hasCustomizedDialog(int* has) {
  *has = 0;
  return kcomSuccess;
}
// Behaves like showParametersDialog; the title is dropped along with the input pack.
tResultCode CPixelRecast::XIParametersDialog3::showCustomizedDialog(IPackSDK*, IPackSDK* out, unsigned short*) {
  ORVAN_METHOD_PROLOGUE(CPixelRecast, IParametersDialog3);
  return pThis->showDialog(out);
}

// ---- IAssetProcessor

tResultCode CPixelRecast::XIAssetProcessor::processAsset(IAssetAccess* source, IAssetInformation* info,
                                                         IPackSDK* parameters, int, IAssetAccess* destination,
                                                         int interactive, int* done, IAssetAccess** result) {
  // The unnamed integer is dropped. The destination is the container in which the new asset is
  // made, not an asset to be overwritten.
  ORVAN_METHOD_PROLOGUE(CPixelRecast, IAssetProcessor);
  return pThis->processAsset(source, info, parameters, destination, interactive, done, result);
}
tResultCode CPixelRecast::XIAssetProcessor::needsAssetAccess(int* needs) {
  *needs = 1;
  return kcomSuccess;
}

// ---- IPixelAssetConvert

tResultCode CPixelRecast::XIPixelAssetConvert::writePixmapToAsset(IICCPixmap* pixmap, IAssetInformation* information,
                                                                  IDataStream* iptc, IDataStream* xmp,
                                                                  const CXString& parameters,
                                                                  IAssetAccess* destination) {
  // The pixmap goes on as a plain IUnknown, because the object's method also takes an IPixmap.
  ORVAN_METHOD_PROLOGUE(CPixelRecast, IPixelAssetConvert);
  return pThis->writePixmapToAsset(pixmap, information, iptc, xmp, parameters, destination);
}
tResultCode CPixelRecast::XIPixelAssetConvert::writePixmapToStream(IICCPixmap* pixmap, IAssetInformation* information,
                                                                   IDataStream* iptc, IDataStream* xmp,
                                                                   const CXString& parameters,
                                                                   IDataStream* destination) {
  // Differs from writePixmapToAsset only in its target, a stream of the caller's, which is written
  // from position 0 and cut to the new length.
  ORVAN_METHOD_PROLOGUE(CPixelRecast, IPixelAssetConvert);
  return pThis->writePixmapToStream(pixmap, information, iptc, xmp, parameters, destination);
}
tResultCode CPixelRecast::XIPixelAssetConvert::createDestinationAsset(IAssetAccess* source, const CXString& parameters,
                                                                      IAssetAccess* container, IAssetAccess** out) {
  // Only makes the empty asset and converts nothing; its data can be written afterwards through
  // writePixmapToAsset.
  ORVAN_METHOD_PROLOGUE(CPixelRecast, IPixelAssetConvert);
  return pThis->createDestinationAsset(source, parameters, container, out);
}
