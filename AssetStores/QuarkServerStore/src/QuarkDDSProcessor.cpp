// CQuarkDDSProcessor (QuarkDDSProcessor.h; registered with the plug-in's
// other components in QuarkServerStoreComponents.cpp): the two ways a
// conversion starts (a parameter text, an options pack), the kinds of
// source and how each reaches the document server, the destination
// description and the plug-in answers.

#include "QuarkDDSProcessor.h"

#include <initializer_list>

#include "CBaseAssetAccess.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "IMultiPageAssetAccess.h"
#include "IQuarkDDSAssetAccess.h"
#include "ModuleIdentity.h"
#include "QXPUtils.h"
#include "QuarkDDSAssetAccess.h"
#include "QuarkDDSDocument.h"
#include "QuarkDDSParameters.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kNameString = 105;

bool failed(tResultCode result) { return comFailed(result); }

// Frees each text and clears its pointer.
void disposeTexts(std::initializer_list<unsigned short**> texts) {
  for (unsigned short** text : texts) {
    uStringDispose(*text);
    *text = nullptr;
  }
}

// The destination name of a source of name `sourceName`.
CXString pdfName(const CXString& sourceName) {
  if (sourceName.endsWith(CXString(".qxp"), kStringCompareIgnoreCase) ||
      sourceName.endsWith(CXString(".qxd"), kStringCompareIgnoreCase)) {
    return sourceName.substring(0, sourceName.length() - 3) + CXString("pdf");
  }
  if (sourceName.endsWith(CXString("."), kStringCompareExact)) return sourceName + CXString("pdf");
  return sourceName + CXString(".pdf");
}

template <class T>
CInterfacePtr<T> queried(IUnknown* object, const _GUID& iid) {
  CInterfacePtr<T> part;
  if (object && failed(object->QueryInterface(iid, reinterpret_cast<void**>(&part)))) part = nullptr;
  return part;
}

// The host of a page of any store (IMultiPageAssetAccess and
// IAssetAccessInAsset) with its page index; false for anything else.
bool pageHost(IAssetAccess* source, CInterfacePtr<IAssetAccess>& host, unsigned* page) {
  const CInterfacePtr<IMultiPageAssetAccess> paged = queried<IMultiPageAssetAccess>(source, IID_IMultiPageAssetAccess);
  const CInterfacePtr<IAssetAccessInAsset> inAsset = queried<IAssetAccessInAsset>(source, IID_IAssetAccessInAsset);
  *page = 0;
  return paged && inAsset && !failed(inAsset->getHostAssetAccess(&host)) && host && !failed(paged->getPageIndex(page));
}

// The project file that a layout or page of the QuarkXPress store was made
// from: the first host up the chain that is no access of that store.
CInterfacePtr<IAssetAccess> projectOf(IAssetAccess* item) {
  CInterfacePtr<IAssetAccess> host(item);
  while (host && queried<IQuarkDDSAssetAccess>(host, IID_IQuarkDDSAssetAccess)) {
    const CInterfacePtr<IAssetAccessInAsset> inAsset = queried<IAssetAccessInAsset>(host, IID_IAssetAccessInAsset);
    CInterfacePtr<IAssetAccess> next;
    if (!inAsset || failed(inAsset->getHostAssetAccess(&next))) return CInterfacePtr<IAssetAccess>();
    host = next;
  }
  return host;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CQuarkDDSProcessor, COrvanTarget)
ORVAN_INTERFACE_PART(CQuarkDDSProcessor, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CQuarkDDSProcessor, IID_IAssetConvert2, IAssetConvert2)
ORVAN_INTERFACE_PART(CQuarkDDSProcessor, IID_IAssetConvert3, IAssetConvert3)
ORVAN_INTERFACE_PART(CQuarkDDSProcessor, IID_IAssetConvert4, IAssetConvert4)
ORVAN_INTERFACE_PART(CQuarkDDSProcessor, IID_IAssetProcessor, IAssetProcessor)
ORVAN_INTERFACE_PART(CQuarkDDSProcessor, IID_IParametersDialog, IParametersDialog)
ORVAN_END_INTERFACE_MAP()

CQuarkDDSProcessor::CQuarkDDSProcessor() { increaseModuleUsage(__FILE__, __LINE__); }

CQuarkDDSProcessor::~CQuarkDDSProcessor() { decreaseModuleUsage(__FILE__, __LINE__); }

void CQuarkDDSProcessor::OnFinalRelease() {
  m_options = nullptr;
  m_storeMgr = nullptr;
  COrvanTarget::OnFinalRelease();
}

bool CQuarkDDSProcessor::quickTest(IAssetAccess* source) {
  CInterfacePtr<IAssetAccess> host;
  unsigned page = 0;
  if (queried<IQuarkDDSAssetAccess>(source, IID_IQuarkDDSAssetAccess) ||
      (pageHost(source, host, &page) && isQXPAsset(host, 0, nullptr, nullptr)) ||
      isQXPAsset(source, 1, nullptr, nullptr)) {
    return true;
  }
  uerNoError(kQuarkDDSInvalidArgument);
  return false;
}

bool CQuarkDDSProcessor::convertAssetWithQuarkDDS(IAssetAccess* access, unsigned layout, unsigned page,
                                                  const CQuarkDDSParameters& parameters, IDataStream* stream) {
  CQuarkDDSDocument document(m_options);
  CXString query;
  return parameters.getHTMLFormatParameters(&query) && document.initialize(parameters.m_server, access) &&
         document.savePageAsFormat(layout, page, tQuarkDDSOutputFormat(parameters.m_format), query, stream);
}

bool CQuarkDDSProcessor::writeStoreItem(IQuarkDDSAssetAccess* item, IAssetAccess* source,
                                        const CQuarkDDSParameters& parameters, IDataStream* stream) {
  const CInterfacePtr<IMultiPageAssetAccess> paged = queried<IMultiPageAssetAccess>(source, IID_IMultiPageAssetAccess);
  unsigned layout = 0;
  unsigned page = 0;
  CQuarkDDSDocument* document = nullptr;
  if (!paged || failed(item->getLayoutIndex(&layout)) || failed(paged->getPageIndex(&page)) ||
      failed(item->getQuarkDDSDocument(&document)) || !document) {
    return false;
  }
  // A whole layout is asked for as all of its pages.
  if (page == CQuarkDDSAssetAccess::kWholeLayout) page = 0;
  CXString query;
  CXString server;
  const bool written =
      parameters.getHTMLFormatParameters(&query) &&
      document->savePageAsFormat(layout, page, tQuarkDDSOutputFormat(parameters.m_format), query, stream);
  document->getQuarkDDSServer(&server);
  document->ExternalRelease();
  if (written || server.equals(parameters.m_server, kStringCompareIgnoreCase)) return written;
  const CInterfacePtr<IAssetAccess> project = projectOf(source);
  return project && convertAssetWithQuarkDDS(project, layout, page, parameters, stream);
}

bool CQuarkDDSProcessor::writeOutput(IAssetAccess* source, const CQuarkDDSParameters& parameters, IDataStream* stream) {
  const CInterfacePtr<IQuarkDDSAssetAccess> item = queried<IQuarkDDSAssetAccess>(source, IID_IQuarkDDSAssetAccess);
  if (item) return writeStoreItem(item, source, parameters, stream);
  CInterfacePtr<IAssetAccess> host;
  unsigned page = 0;
  if (pageHost(source, host, &page) && isQXPAsset(host, 0, nullptr, nullptr))
    return convertAssetWithQuarkDDS(host, 0, page, parameters, stream);
  return convertAssetWithQuarkDDS(source, 0, 1, parameters, stream);
}

bool CQuarkDDSProcessor::createDestinationAsset(IAssetAccess* source, IAssetAccess* destination,
                                                IAssetAccess** result) {
  *result = nullptr;
  unsigned short* name = nullptr;
  unsigned short* extension = nullptr;
  unsigned short* type = nullptr;
  unsigned short* creator = nullptr;
  CInterfacePtr<IAssetAccess> temporary;
  const bool made = destination && m_storeMgr &&
                    !failed(getDestinationInfo(source, &name, &extension, &type, &creator)) &&
                    !failed(m_storeMgr->createTempAssetAccessFromData(&name, nullptr, nullptr, &type, &creator,
                                                                      &extension, nullptr, nullptr, &temporary)) &&
                    temporary;
  disposeTexts({&name, &extension, &type, &creator});
  if (!made) return false;
  const bool created =
      !failed(destination->createRelatedAsset(ID_AssetRelationContains, 0, temporary, result)) && *result;
  temporary->deleteAsset();
  return created;
}

tResultCode CQuarkDDSProcessor::convertAssetInContainer(IAssetAccess* source, const CXString& parameters,
                                                        IAssetAccess* destination, int interactive,
                                                        IAssetAccess** result) {
  if (result) *result = nullptr;
  if (!result || !source || !quickTest(source)) return kcomFailure;
  if (parameters.isEmpty()) {
    // The parameters would be asked for in a dialog, which this system
    // lacks; without interaction the text is simply missing.
    if (!interactive) uerNoError(kQuarkDDSInvalidArgument);
    return kcomFailure;
  }
  CQuarkDDSParameters settings;
  CInterfacePtr<IAssetAccess> created;
  if (!settings.initFromString(parameters) || !createDestinationAsset(source, destination, &created))
    return kcomFailure;
  bool written = false;
  {
    CInterfacePtr<IDataStream> stream;
    written = !failed(created->getDataStream(1, &stream)) && stream && writeOutput(source, settings, stream);
  }
  if (!written) {
    // A failed conversion leaves nothing behind in the destination.
    created->deleteAsset();
    return kcomFailure;
  }
  *result = created.detach();
  return kcomSuccess;
}

tResultCode CQuarkDDSProcessor::processAsset(IAssetAccess* source, IPackSDK* options, IAssetAccess* destination,
                                             int interactive, int* done, IAssetAccess** result) {
  if (result) *result = nullptr;
  CQuarkDDSParameters settings;
  unsigned short* text = nullptr;
  if (!result || !settings.initFromPackSDK(options) || !settings.getAsUString(&text)) return kcomFailure;
  const tResultCode outcome = convertAssetInContainer(source, CXString(text), destination, interactive, result);
  uStringDispose(text);
  if (failed(outcome)) return kcomFailure;
  if (done) *done = 1;
  return kcomSuccess;
}

tResultCode CQuarkDDSProcessor::getDestinationInfo(IAssetAccess* source, unsigned short** name,
                                                   unsigned short** extension, unsigned short** type,
                                                   unsigned short** creator) {
  unsigned short* sourceName = nullptr;
  if (failed(CBaseAssetAccess::getAssetName(source, &sourceName)) || !sourceName) {
    uStringDispose(sourceName);
    return kcomFailure;
  }
  const CXString text(sourceName);
  uStringDispose(sourceName);
  return getDestinationInfoByName(text, name, extension, type, creator);
}

tResultCode CQuarkDDSProcessor::getDestinationInfoByName(const CXString& sourceName, unsigned short** name,
                                                         unsigned short** extension, unsigned short** type,
                                                         unsigned short** creator) {
  if (!name || !extension || !type || !creator) return kcomFailure;
  *name = *extension = *type = *creator = nullptr;
  if (pdfName(sourceName).getNewUString(name) && CXString("pdf").getNewUString(extension) &&
      CXString("PDF ").getNewUString(type) && CXString("CARO").getNewUString(creator)) {
    return kcomSuccess;
  }
  disposeTexts({name, extension, type, creator});
  return kcomFailure;
}

#define QUARK_DDS_PROCESSOR_CALL(Part, call)       \
  ORVAN_METHOD_PROLOGUE(CQuarkDDSProcessor, Part); \
  return pThis->call

ORVAN_IMPLEMENT_IUNKNOWN(CQuarkDDSProcessor, IPlugInModule)
ORVAN_IMPLEMENT_IUNKNOWN(CQuarkDDSProcessor, IAssetConvert2)
ORVAN_IMPLEMENT_IUNKNOWN(CQuarkDDSProcessor, IAssetConvert3)
ORVAN_IMPLEMENT_IUNKNOWN(CQuarkDDSProcessor, IAssetConvert4)
ORVAN_IMPLEMENT_IUNKNOWN(CQuarkDDSProcessor, IAssetProcessor)
ORVAN_IMPLEMENT_IUNKNOWN(CQuarkDDSProcessor, IParametersDialog)

tResultCode CQuarkDDSProcessor::XIPlugInModule::initialize(IUnknown* host, IOptions* options) {
  ORVAN_METHOD_PROLOGUE(CQuarkDDSProcessor, IPlugInModule);
  pThis->m_storeMgr = nullptr;
  if (!host) return kcomFailure;
  const tResultCode result = host->QueryInterface(IID_IAssetStoreMgr, reinterpret_cast<void**>(&pThis->m_storeMgr));
  if (failed(result)) {
    pThis->m_storeMgr = nullptr;
    return result;
  }
  pThis->m_options = options;
  return result;
}
tResultCode CQuarkDDSProcessor::XIPlugInModule::getUIName(unsigned int language, unsigned short** name) {
  if (!name) return kcomFailure;
  *name = nullptr;
  const CXString text = getModuleString(kNameString, language);
  return !text.isEmpty() && text.getNewUString(name) ? kcomSuccess : kcomFailure;
}
tResultCode CQuarkDDSProcessor::XIPlugInModule::getVersion(unsigned int* version) {
  *version = 1;
  return kcomSuccess;
}
tResultCode CQuarkDDSProcessor::XIPlugInModule::showAboutDialog() { return kcomSuccess; }
// No setup: the answer "no".
tResultCode CQuarkDDSProcessor::XIPlugInModule::hasSetup() { return 1; }
tResultCode CQuarkDDSProcessor::XIPlugInModule::showSetupDialog(int*) { return kcomNotImplemented; }

tResultCode CQuarkDDSProcessor::XIAssetConvert2::convertAssetInContainer(IAssetAccess* asset, IAssetInformation*,
                                                                         unsigned short* parameters,
                                                                         IAssetAccess* container,
                                                                         IAssetAccess** converted) {
  QUARK_DDS_PROCESSOR_CALL(IAssetConvert2,
                           convertAssetInContainer(asset, CXString(parameters), container, 1, converted));
}

// The parameters would be chosen in a dialog, which this system lacks.
tResultCode CQuarkDDSProcessor::XIAssetConvert3::getParameters(unsigned short** parameters) {
  if (parameters) *parameters = nullptr;
  return kcomFailure;
}

// The output is PDF whatever the parameters say.
tResultCode CQuarkDDSProcessor::XIAssetConvert4::getDestinationInfo(IAssetAccess* asset, unsigned short*,
                                                                    unsigned short** name, unsigned short** extension,
                                                                    unsigned short** type, unsigned short** creator) {
  return CQuarkDDSProcessor::getDestinationInfo(asset, name, extension, type, creator);
}
tResultCode CQuarkDDSProcessor::XIAssetConvert4::getDestinationInfoByName(unsigned short* assetName, unsigned short*,
                                                                          unsigned short** name,
                                                                          unsigned short** extension,
                                                                          unsigned short** type,
                                                                          unsigned short** creator) {
  return CQuarkDDSProcessor::getDestinationInfoByName(CXString(assetName), name, extension, type, creator);
}

tResultCode CQuarkDDSProcessor::XIAssetProcessor::processAsset(IAssetAccess* source, IAssetInformation*,
                                                               IPackSDK* parameters, int, IAssetAccess* container,
                                                               int interactive, int* done, IAssetAccess** result) {
  QUARK_DDS_PROCESSOR_CALL(IAssetProcessor, processAsset(source, parameters, container, interactive, done, result));
}
tResultCode CQuarkDDSProcessor::XIAssetProcessor::needsAssetAccess(int* needs) {
  *needs = 1;
  return kcomSuccess;
}

tResultCode CQuarkDDSProcessor::XIParametersDialog::hasParametersDialog(int* has) {
  *has = 0;
  return kcomSuccess;
}
tResultCode CQuarkDDSProcessor::XIParametersDialog::showParametersDialog(IPackSDK*, IPackSDK*) {
  return kcomNotImplemented;
}

#undef QUARK_DDS_PROCESSOR_CALL
