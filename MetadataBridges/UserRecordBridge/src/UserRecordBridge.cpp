// The user-record bridge (UserRecordBridge.h): registration and the walk
// over a record's child elements; the record's root and the fields of its
// elements are those the user-record filter reads (UserRecordUtils.h).

#include "UserRecordBridge.h"

#include "AssetInformationText.h"
#include "CInterfacePtr.h"
#include "CMetadataBridgeFrame.h"
#include "CMetadataPackUtils.h"
#include "CXString.h"
#include "ComponentCategories.h"
#include "IDOMElement.h"
#include "IPack.h"
#include "ModuleIdentity.h"
#include "UserRecordUtils.h"
#include "comsComponentsFactory.h"

namespace {

constexpr unsigned kNameString = 100;
constexpr int kCompact = 1;

const _GUID kBridgeCategories[] = {CATID_AssetStoreModule};

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CUserRecordBridge, COrvanTarget)
ORVAN_INTERFACE_PART(CUserRecordBridge, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CUserRecordBridge, IID_IAssetMetadata, IAssetMetadata)
ORVAN_END_INTERFACE_MAP()

CUserRecordBridge::CUserRecordBridge() { increaseModuleUsage(__FILE__, __LINE__); }

CUserRecordBridge::~CUserRecordBridge() { decreaseModuleUsage(__FILE__, __LINE__); }

// ---- IPlugInModule

tResultCode CUserRecordBridge::initialize(IUnknown*, IOptions*) { return kcomSuccess; }

tResultCode CUserRecordBridge::getUIName(unsigned language, unsigned short** name) {
  CXString text = getModuleString(kNameString, language);
  return text.getNewUString(name) ? kcomSuccess : kcomFailure;
}

tResultCode CUserRecordBridge::getVersion(unsigned* version) {
  *version = 1;
  return kcomSuccess;
}

tResultCode CUserRecordBridge::showAboutDialog() { return kcomSuccess; }

tResultCode CUserRecordBridge::hasSetup() { return 1; }

tResultCode CUserRecordBridge::showSetupDialog(int* changed) {
  if (changed) *changed = 0;
  return kcomSuccess;
}

// ---- IAssetMetadata

tResultCode CUserRecordBridge::readAssetInformation(IAssetAccess* asset, void*, unsigned, int,
                                                    IAssetInformation* info) {
  CInterfacePtr<IDOMElement> root;
  if (!asset || !info || !xusrGetRecordRoot(asset, kCompact, &root)) return kcomSuccess;
  CInterfacePtr<IDOMNode> node;
  for (root->getFirstChild(&node); node;) {
    tDOMNodeType type{};
    if (node->getNodeType(&type) == kcomSuccess && type == kDOMElementNode) readEntry(node, info);
    CInterfacePtr<IDOMNode> next;
    if (node->getNextSibling(&next) != kcomSuccess) break;
    node = next;
  }
  return kcomSuccess;
}

void CUserRecordBridge::readEntry(IDOMNode* element, IAssetInformation* info) {
  CXString name, text;
  if (element->getNodeName(&name) != kcomSuccess) return;
  if (const _GUID* field = xusrFieldOfElement(name)) {
    if (xusrGetChildText(element, &text)) setFieldStringValue(info, *field, text);
    return;
  }
  CInterfacePtr<IPack> record;
  if (createRecPackInstance(&record) != kcomSuccess || !record || record->loadFromDOMNode(element) != kcomSuccess)
    return;
  CMetadataPackUtils().readRecordFieldValues(record, info);
}

tResultCode CUserRecordBridge::writeAssetInformation(void*, unsigned, int, IAssetInformation*, IAssetAccess*) {
  return kcomNotImplemented;
}

// ---- The nested parts

ORVAN_IMPLEMENT_IUNKNOWN(CUserRecordBridge, IPlugInModule)
ORVAN_IMPLEMENT_IUNKNOWN(CUserRecordBridge, IAssetMetadata)

#define BRIDGE_FORWARD(Part, Name, Parameters, Arguments) \
  METADATA_BRIDGE_FORWARD(CUserRecordBridge, Part, Name, Parameters, Arguments)

BRIDGE_FORWARD(IPlugInModule, initialize, (IUnknown * host, IOptions* options), (host, options))
BRIDGE_FORWARD(IPlugInModule, getUIName, (unsigned int language, unsigned short** name), (language, name))
BRIDGE_FORWARD(IPlugInModule, getVersion, (unsigned int* version), (version))
BRIDGE_FORWARD(IPlugInModule, showAboutDialog, (), ())
BRIDGE_FORWARD(IPlugInModule, hasSetup, (), ())
BRIDGE_FORWARD(IPlugInModule, showSetupDialog, (int* changed), (changed))

BRIDGE_FORWARD(IAssetMetadata, readAssetInformation,
               (IAssetAccess * access, void* context, unsigned int length, int mode, IAssetInformation* info),
               (access, context, length, mode, info))
BRIDGE_FORWARD(IAssetMetadata, writeAssetInformation,
               (void* context, unsigned int length, int mode, IAssetInformation* info, IAssetAccess* access),
               (context, length, mode, info, access))

ORVAN_IMPLEMENT_CREATABLE(CUserRecordBridge, CUserRecordBridge::guid, "Orvan.Metadata.XUSR.1",
                          "Orvan XUSR MetadataBridge", 1, kBridgeCategories)
