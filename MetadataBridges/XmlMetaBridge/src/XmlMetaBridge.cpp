// CXmlMetaBridge (XmlMetaBridge.h): registration, initialisation, the
// settings and the external-metadata questions; the rest of the plug-in
// module and the refused store operations are the frame's
// (CMetadataBridgeFrame.h). The side-cars are found, made, read and written in
// XmlMetaBridgeSideCars.cpp; the nested parts are in XmlMetaBridgeParts.cpp.

#include "XmlMetaBridge.h"

#include <new>

#include "CXString.h"
#include "ComponentCategories.h"
#include "IAssetAccess.h"
#include "ModuleIdentity.h"
#include "OrvanModule.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

constexpr int kErrorOutOfMemory = 1000;
constexpr char kViewerFileName[] = "VelmoraXMLMetaViewer.xsl";

const _GUID kBridgeCategories[] = {CATID_AssetStoreModule};

// The viewer style sheet installed beside the module; empty when the
// module's location is unknown.
CXString viewerBesideModule() {
  CXString module;
  if (!getModuleFileSpec(&module) || module.isEmpty()) return CXString();
  const std::string path = module.getUTF8String();
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return CXString();
  return CXString((path.substr(0, slash + 1) + kViewerFileName).c_str());
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CXmlMetaBridge, CMetadataBridgeFrame)
ORVAN_INTERFACE_PART(CXmlMetaBridge, IID_IAssetMetadata2, IAssetMetadata2)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_CREATABLE(CXmlMetaBridge, CLSID_XmlMetaBridge, "Orvan.Metadata.XML.1", "Orvan XML Metadata", 1,
                          kBridgeCategories)

CXmlMetaBridge::CXmlMetaBridge() = default;

CXmlMetaBridge::~CXmlMetaBridge() { exitMembers(); }

void CXmlMetaBridge::OnFinalRelease() {
  exitMembers();
  COrvanTarget::OnFinalRelease();
}

void CXmlMetaBridge::exitMembers() {
  delete m_utils;
  m_utils = nullptr;
  m_assetStoreMgr = nullptr;
  m_options = nullptr;
}

// The write option is read at every use, so that a changed setting takes
// effect without a new initialize; a missing or unreadable one is stored
// back as 0.
void CXmlMetaBridge::loadSettings() {
  m_writeOption = kWriteExisting;
  m_styleSheetPath = viewerBesideModule();
  if (!m_options) return;
  int has = 0;
  int value = 0;
  if (m_options->optionHasValue(OID_WriteXMLMetadata, &has) == kcomSuccess && has &&
      m_options->getOptionIntegerValue(OID_WriteXMLMetadata, &value) == kcomSuccess) {
    m_writeOption = value;
  } else {
    m_options->setOptionIntegerValue(OID_WriteXMLMetadata, kWriteExisting);
  }
  unsigned short* location = nullptr;
  has = 0;
  if (m_options->optionHasValue(OID_StyleSheetLocation, &has) == kcomSuccess && has &&
      m_options->getOptionStringValue(OID_StyleSheetLocation, &location) == kcomSuccess && location) {
    m_styleSheetPath = CXString(location);
  }
  if (location) uStringDispose(location);
}

// ---- IPlugInModule

tResultCode CXmlMetaBridge::initialize(IUnknown* host, IOptions* options) {
  exitMembers();
  if (!host || host->QueryInterface(IID_IAssetStoreMgr, reinterpret_cast<void**>(&m_assetStoreMgr)) != kcomSuccess ||
      !m_assetStoreMgr) {
    m_assetStoreMgr = nullptr;
    return kcomFailure;
  }
  m_utils = new (std::nothrow) CMetadataPackUtils;
  if (!m_utils) {
    exitMembers();
    uerNoError(kErrorOutOfMemory);
    return kcomFailure;
  }
  m_options = options;
  return kcomSuccess;
}

tResultCode CXmlMetaBridge::showSetupDialog(int* changed) {
  if (changed) *changed = 0;
  loadSettings();
  return kcomNotImplemented;
}

// ---- IExternalMetadata

tResultCode CXmlMetaBridge::getExternalMetadata(IAssetAccess* asset, int create, IAssetAccess** sideCar) {
  *sideCar = nullptr;
  int found = 0;
  {
    CuerSilentScope silent;
    found = getMetadataAsset(asset, sideCar);
  }
  if (!found && create) found = createMetadataAsset(asset, sideCar);
  return comResultOf(found);
}
