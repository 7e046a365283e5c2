// The watermark processor component (WatermarkStamper.h): registration,
// the plug-in module, the dialogs that do not exist and the nested parts,
// which forward to the object; the run itself is in
// WatermarkStamperRoad.cpp.

#include "WatermarkStamper.h"

#include "ComponentCategories.h"
#include "ModuleIdentity.h"

namespace {

// Resource number of the display name, which getUIName looks up through getModuleString in the
// caller's language.
constexpr unsigned kNameString = 100;
const _GUID kProcessorCategories[] = {CATID_AssetStoreModule};

// Turns a null text from the interface into an empty string, so the object's own methods take a
// CXString and need no null case for it.
CXString textOf(const unsigned short* units) { return units ? CXString(units) : CXString(); }

}  // namespace

// Each entry ties an interface ID to the nested part that answers it. An interface added here also
// needs its part in the class declaration and an ORVAN_IMPLEMENT_IUNKNOWN line below.
ORVAN_BEGIN_INTERFACE_MAP(CWatermarkStamper, COrvanTarget)
ORVAN_INTERFACE_PART(CWatermarkStamper, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CWatermarkStamper, IID_IAssetConvert2, IAssetConvert2)
ORVAN_INTERFACE_PART(CWatermarkStamper, IID_IAssetConvert3, IAssetConvert3)
ORVAN_INTERFACE_PART(CWatermarkStamper, IID_IAssetConvert4, IAssetConvert4)
ORVAN_INTERFACE_PART(CWatermarkStamper, IID_IParametersDialog, IParametersDialog)
ORVAN_INTERFACE_PART(CWatermarkStamper, IID_IAssetProcessor, IAssetProcessor)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_CREATABLE(CWatermarkStamper, CLSID_WatermarkStamper, "Orvan.AssetStore.WatermarkStamper.1",
                          "Watermark Asset Processor", 1, kProcessorCategories)

ORVAN_IMPLEMENT_IUNKNOWN(CWatermarkStamper, IPlugInModule)
ORVAN_IMPLEMENT_IUNKNOWN(CWatermarkStamper, IAssetConvert2)
ORVAN_IMPLEMENT_IUNKNOWN(CWatermarkStamper, IAssetConvert3)
ORVAN_IMPLEMENT_IUNKNOWN(CWatermarkStamper, IAssetConvert4)
ORVAN_IMPLEMENT_IUNKNOWN(CWatermarkStamper, IParametersDialog)
ORVAN_IMPLEMENT_IUNKNOWN(CWatermarkStamper, IAssetProcessor)

CWatermarkStamper::CWatermarkStamper() { increaseModuleUsage(__FILE__, __LINE__); }

// Balances the count raised in the constructor; each object holds exactly one module usage for its
// lifetime.
CWatermarkStamper::~CWatermarkStamper() { decreaseModuleUsage(__FILE__, __LINE__); }

// Both host references are dropped before the base class does its final handling. That call stays
// last, so no member is touched after it.
void CWatermarkStamper::OnFinalRelease() {
  m_options = nullptr;
  m_storeMgr = nullptr;
  COrvanTarget::OnFinalRelease();
}

tResultCode CWatermarkStamper::initialize(IUnknown* host, IOptions* options) {
  // The options are kept even when the host turns out to have no manager and the call fails.
  m_options = options;
  // Clears the manager of an earlier call first, so a failed second call cannot leave the old one
  // in use. processAssetInContainer refuses to run while m_storeMgr is null.
  m_storeMgr = nullptr;
  if (!host || host->QueryInterface(IID_IAssetStoreMgr, reinterpret_cast<void**>(&m_storeMgr)) != kcomSuccess) {
    m_storeMgr = nullptr;
    return kcomFailure;
  }
  return kcomSuccess;
}

bool CWatermarkStamper::showParameterDialog(const watermark::CParameters&, watermark::CParameters*) { return false; }

// ---- IPlugInModule

tResultCode CWatermarkStamper::XIPlugInModule::initialize(IUnknown* host, IOptions* options) {
  // The prologue supplies pThis, the object around this nested part. Methods below that need
  // nothing from the object leave it out.
  ORVAN_METHOD_PROLOGUE(CWatermarkStamper, IPlugInModule);
  return pThis->initialize(host, options);
}
tResultCode CWatermarkStamper::XIPlugInModule::getUIName(unsigned int language, unsigned short** name) {
  CXString text = getModuleString(kNameString, language);
  // A language without a name fails before *name is written. On success the caller receives a new
  // string.
  return !text.isEmpty() && text.getNewUString(name) ? kcomSuccess : kcomFailure;
}
tResultCode CWatermarkStamper::XIPlugInModule::getVersion(unsigned int* version) {
  *version = 1;
  return kcomSuccess;
}
tResultCode CWatermarkStamper::XIPlugInModule::showAboutDialog() { return kcomSuccess; }
// Answers 1, which is neither kcomSuccess nor kcomFailure, so a caller comparing with kcomSuccess
// sees no success. It goes with showSetupDialog, which is not implemented.
tResultCode CWatermarkStamper::XIPlugInModule::hasSetup() { return 1; }
tResultCode CWatermarkStamper::XIPlugInModule::showSetupDialog(int*) { return kcomNotImplemented; }

// ---- IAssetConvert2 to IAssetConvert4

tResultCode CWatermarkStamper::XIAssetConvert2::convertAssetInContainer(IAssetAccess* asset, IAssetInformation* info,
                                                                        unsigned short* parameters,
                                                                        IAssetAccess* container,
                                                                        IAssetAccess** converted) {
  ORVAN_METHOD_PROLOGUE(CWatermarkStamper, IAssetConvert2);
  // A null parameter string arrives as an empty one, which the object's method answers with
  // kcomFailure.
  return pThis->convertAssetInContainer(asset, info, textOf(parameters), container, converted);
}
// The parameters would come from the dialog, which does not exist; the
// stored ones are read all the same.
tResultCode CWatermarkStamper::XIAssetConvert3::getParameters(unsigned short**) {
  ORVAN_METHOD_PROLOGUE(CWatermarkStamper, IAssetConvert3);
  watermark::CParameters last(pThis->m_storeMgr);
  pThis->loadOptionsFromPrefs(&last);
  // Every call ends here and the output pointer is never written, so a caller must not read it.
  return kcomFailure;
}
tResultCode CWatermarkStamper::XIAssetConvert4::getDestinationInfo(IAssetAccess* asset, unsigned short*,
                                                                   unsigned short** name, unsigned short** extension,
                                                                   unsigned short** type, unsigned short** creator) {
  ORVAN_METHOD_PROLOGUE(CWatermarkStamper, IAssetConvert4);
  // The parameter string has no influence: name, extension, type and creator all come from the
  // source asset.
  return pThis->getDestinationInfo(asset, name, extension, type, creator);
}
tResultCode CWatermarkStamper::XIAssetConvert4::getDestinationInfoByName(unsigned short* sourceName, unsigned short*,
                                                                         unsigned short** name,
                                                                         unsigned short** extension,
                                                                         unsigned short** type,
                                                                         unsigned short** creator) {
  // With only a name there is no asset to ask for the Macintosh type and creator, so both are
  // passed as empty texts. The method called is static and needs no initialized object.
  return CWatermarkStamper::getDestinationInfoByName(textOf(sourceName), CXString(), CXString(), name, extension,
                                                     type, creator);
}

// ---- IParametersDialog

tResultCode CWatermarkStamper::XIParametersDialog::hasParametersDialog(int* has) {
  *has = 0;
  return kcomSuccess;
}
tResultCode CWatermarkStamper::XIParametersDialog::showParametersDialog(IPackSDK* in, IPackSDK*) {
  ORVAN_METHOD_PROLOGUE(CWatermarkStamper, IParametersDialog);
  // The pack is read through the manager, as in a real run, but nothing is written to the output
  // pack.
  const watermark::CParameters current(pThis->m_storeMgr, in);
  watermark::CParameters chosen(pThis->m_storeMgr);
  pThis->showParameterDialog(current, &chosen);
  // Answers failure whatever the dialog call returned, in line with hasParametersDialog, which
  // reports 0.
  return kcomFailure;
}

// ---- IAssetProcessor

// The unread flag and the interactive flag change nothing in a run.
tResultCode CWatermarkStamper::XIAssetProcessor::processAsset(IAssetAccess* source, IAssetInformation* info,
                                                              IPackSDK* parameters, int, IAssetAccess* destination,
                                                              int, int* done, IAssetAccess** result) {
  ORVAN_METHOD_PROLOGUE(CWatermarkStamper, IAssetProcessor);
  // *done is set by the object's method on success only; this part does not preset it.
  return pThis->processAsset(source, info, parameters, destination, done, result);
}
tResultCode CWatermarkStamper::XIAssetProcessor::needsAssetAccess(int* needs) {
  *needs = 1;
  // Access is needed for every run, because processAssetInContainer decodes the source itself and
  // refuses a null source or container.
  return kcomSuccess;
}
