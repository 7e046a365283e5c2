// CXmlMetaBridge (XmlMetaBridge.h): registration, the settings and the
// side-car's XML form; the side-cars are found, made, read and written by
// the frame (CPackSideCarBridge.h).

#include "XmlMetaBridge.h"

#include "CXString.h"
#include "ComponentCategories.h"
#include "IAssetAccess.h"
#include "ModuleIdentity.h"
#include "OrvanModule.h"
#include "XmdSideCarFormat.h"
#include "uStringUtils.h"

namespace {

constexpr char kViewerFileName[] = "VelmoraXMLMetaViewer.xsl";

const _GUID kBridgeCategories[] = {CATID_AssetStoreModule};

// An XML text a browser opens.
constexpr tPackSideCarKind kXmdSideCars = {".xmd", g_szMetadataXMDFileName, "TEXT", "MSIE", "xmd", false, false};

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

ORVAN_IMPLEMENT_CREATABLE(CXmlMetaBridge, CLSID_XmlMetaBridge, "Orvan.Metadata.XML.1", "Orvan XML Metadata", 1,
                          kBridgeCategories)

CXmlMetaBridge::CXmlMetaBridge() : CPackSideCarBridge(kXmdSideCars) {}

// The write option is read at every use, so that a changed setting takes
// effect without a new initialize; a missing or unreadable one is stored
// back as 0.
void CXmlMetaBridge::loadSettings() {
  m_writeOption = kWriteExisting;
  m_styleSheetPath = viewerBesideModule();
  IOptions* const settings = options();
  if (!settings) return;
  int has = 0;
  int value = 0;
  if (settings->optionHasValue(OID_WriteXMLMetadata, &has) == kcomSuccess && has &&
      settings->getOptionIntegerValue(OID_WriteXMLMetadata, &value) == kcomSuccess) {
    m_writeOption = value;
  } else {
    settings->setOptionIntegerValue(OID_WriteXMLMetadata, kWriteExisting);
  }
  unsigned short* location = nullptr;
  has = 0;
  if (settings->optionHasValue(OID_StyleSheetLocation, &has) == kcomSuccess && has &&
      settings->getOptionStringValue(OID_StyleSheetLocation, &location) == kcomSuccess && location) {
    m_styleSheetPath = CXString(location);
  }
  if (location) uStringDispose(location);
}

int CXmlMetaBridge::writeOption() {
  loadSettings();
  return m_writeOption;
}

tResultCode CXmlMetaBridge::showSetupDialog(int* changed) {
  if (changed) *changed = 0;
  loadSettings();
  return kcomNotImplemented;
}

int CXmlMetaBridge::readSideCarPack(IAssetAccess* sideCar, IPack** pack) { return xmdReadSideCar(sideCar, pack); }

// The settings are loaded by the write option every write asks first.
int CXmlMetaBridge::writeSideCarPack(IPack* pack, IAssetAccess* sideCar) {
  return xmdWriteSideCar(pack, m_styleSheetPath, sideCar);
}
