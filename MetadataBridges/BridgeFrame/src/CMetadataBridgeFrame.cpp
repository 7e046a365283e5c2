// CMetadataBridgeFrame (CMetadataBridgeFrame.h): the plug-in module, the
// refused store operations and the side-car question every metadata bridge
// shares, and the nested parts of the four interfaces.

#include "CMetadataBridgeFrame.h"

#include "CXString.h"
#include "ModuleIdentity.h"
#include "uerErrors.h"

namespace {

constexpr int kErrorIsSideCar = 8;

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CMetadataBridgeFrame, COrvanTarget)
ORVAN_INTERFACE_PART(CMetadataBridgeFrame, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CMetadataBridgeFrame, IID_IAssetStore, IAssetStore)
ORVAN_INTERFACE_PART(CMetadataBridgeFrame, IID_IAssetMetadata, IAssetMetadata)
ORVAN_INTERFACE_PART(CMetadataBridgeFrame, IID_IExternalMetadata, IExternalMetadata)
ORVAN_END_INTERFACE_MAP()

CMetadataBridgeFrame::CMetadataBridgeFrame(unsigned nameString) : m_nameString(nameString) {
  increaseModuleUsage(__FILE__, __LINE__);
}

CMetadataBridgeFrame::~CMetadataBridgeFrame() { decreaseModuleUsage(__FILE__, __LINE__); }

// ---- IPlugInModule

tResultCode CMetadataBridgeFrame::getUIName(unsigned language, unsigned short** name) {
  CXString text = getModuleString(m_nameString, language);
  return text.getNewUString(name) ? kcomSuccess : kcomFailure;
}

tResultCode CMetadataBridgeFrame::getVersion(unsigned* version) {
  *version = 1;
  return kcomSuccess;
}

tResultCode CMetadataBridgeFrame::showAboutDialog() { return kcomSuccess; }

tResultCode CMetadataBridgeFrame::hasSetup() { return 1; }

tResultCode CMetadataBridgeFrame::showSetupDialog(int* changed) {
  if (changed) *changed = 0;
  return kcomNotImplemented;
}

// ---- IAssetStore: a side-car of the bridge is never cataloged as an asset;
// every other question is not the bridge's.

tResultCode CMetadataBridgeFrame::readAssetInformation(IAssetAccess* asset, IAssetInformation*) {
  if (!isMetadataAsset(asset)) return kcomSuccess;
  uerNoError(kErrorIsSideCar);
  return kcomFailure;
}

tResultCode CMetadataBridgeFrame::canBrowseForAsset(unsigned) { return 1; }
tResultCode CMetadataBridgeFrame::canBrowseForMultipleAssets(unsigned) { return 1; }
tResultCode CMetadataBridgeFrame::canCreateAssetRef() { return 1; }

tResultCode CMetadataBridgeFrame::canConvertToAssetAccessCollection(IUnknown*, int* can) {
  *can = 0;
  return kcomSuccess;
}

tResultCode CMetadataBridgeFrame::countSupportedRelations(unsigned*) { return kcomNotImplemented; }
tResultCode CMetadataBridgeFrame::getIndSupportedRelation(unsigned, _GUID*) { return kcomNotImplemented; }
tResultCode CMetadataBridgeFrame::getRelationNames(_GUID, unsigned, unsigned short**, unsigned short**) {
  return kcomNotImplemented;
}
tResultCode CMetadataBridgeFrame::createAssetRef(IAssetAccess*, IAssetRef**) { return kcomNotImplemented; }
tResultCode CMetadataBridgeFrame::createAssetRefFromStream(IDataStream*, IAssetRef**) { return kcomNotImplemented; }
tResultCode CMetadataBridgeFrame::createAssetAccess(_GUID, unsigned, IAssetAccess**) { return kcomNotImplemented; }
tResultCode CMetadataBridgeFrame::browseForAsset(unsigned, unsigned short*, IAssetAccess**) {
  return kcomNotImplemented;
}
tResultCode CMetadataBridgeFrame::browseForMultipleAssets(unsigned, unsigned short*, IAssetAccessCollection**) {
  return kcomNotImplemented;
}
tResultCode CMetadataBridgeFrame::createTempAssetAccess(IAssetAccess*, _GUID, IAssetAccess**) {
  return kcomNotImplemented;
}
tResultCode CMetadataBridgeFrame::convertToAssetAccessCollection(IUnknown*, IAssetAccessCollection**) {
  return kcomNotImplemented;
}
tResultCode CMetadataBridgeFrame::writeAssetInformation(IAssetInformation*, IAssetAccess*) {
  return kcomNotImplemented;
}

// ---- IExternalMetadata

tResultCode CMetadataBridgeFrame::isExternalMetadata(IAssetAccess* asset, int* is) {
  *is = isMetadataAsset(asset);
  return kcomSuccess;
}

// ---- The nested parts

ORVAN_IMPLEMENT_IUNKNOWN(CMetadataBridgeFrame, IPlugInModule)
ORVAN_IMPLEMENT_IUNKNOWN(CMetadataBridgeFrame, IAssetStore)
ORVAN_IMPLEMENT_IUNKNOWN(CMetadataBridgeFrame, IAssetMetadata)
ORVAN_IMPLEMENT_IUNKNOWN(CMetadataBridgeFrame, IExternalMetadata)

#define FRAME_FORWARD(Part, Name, Parameters, Arguments) \
  METADATA_BRIDGE_FORWARD(CMetadataBridgeFrame, Part, Name, Parameters, Arguments)

FRAME_FORWARD(IPlugInModule, initialize, (IUnknown * host, IOptions* options), (host, options))
FRAME_FORWARD(IPlugInModule, getUIName, (unsigned int language, unsigned short** name), (language, name))
FRAME_FORWARD(IPlugInModule, getVersion, (unsigned int* version), (version))
FRAME_FORWARD(IPlugInModule, showAboutDialog, (), ())
FRAME_FORWARD(IPlugInModule, hasSetup, (), ())
FRAME_FORWARD(IPlugInModule, showSetupDialog, (int* changed), (changed))

FRAME_FORWARD(IAssetStore, countSupportedRelations, (unsigned int* count), (count))
FRAME_FORWARD(IAssetStore, getIndSupportedRelation, (unsigned int index, _GUID* relation), (index, relation))
FRAME_FORWARD(IAssetStore, getRelationNames,
              (_GUID relation, unsigned int language, unsigned short** name, unsigned short** inverse),
              (relation, language, name, inverse))
FRAME_FORWARD(IAssetStore, readAssetInformation, (IAssetAccess * access, IAssetInformation* info), (access, info))
FRAME_FORWARD(IAssetStore, createAssetRef, (IAssetAccess * access, IAssetRef** ref), (access, ref))
FRAME_FORWARD(IAssetStore, createAssetRefFromStream, (IDataStream * stream, IAssetRef** ref), (stream, ref))
FRAME_FORWARD(IAssetStore, createAssetAccess, (_GUID kind, unsigned int flags, IAssetAccess** access),
              (kind, flags, access))
FRAME_FORWARD(IAssetStore, browseForAsset, (unsigned int flags, unsigned short* prompt, IAssetAccess** access),
              (flags, prompt, access))
FRAME_FORWARD(IAssetStore, browseForMultipleAssets,
              (unsigned int flags, unsigned short* prompt, IAssetAccessCollection** assets), (flags, prompt, assets))
FRAME_FORWARD(IAssetStore, canBrowseForAsset, (unsigned int flags), (flags))
FRAME_FORWARD(IAssetStore, canBrowseForMultipleAssets, (unsigned int flags), (flags))
FRAME_FORWARD(IAssetStore, createTempAssetAccess, (IAssetAccess * source, _GUID kind, IAssetAccess** temporary),
              (source, kind, temporary))
FRAME_FORWARD(IAssetStore, canCreateAssetRef, (), ())
FRAME_FORWARD(IAssetStore, canConvertToAssetAccessCollection, (IUnknown * object, int* can), (object, can))
FRAME_FORWARD(IAssetStore, convertToAssetAccessCollection, (IUnknown * object, IAssetAccessCollection** assets),
              (object, assets))
FRAME_FORWARD(IAssetStore, writeAssetInformation, (IAssetInformation * info, IAssetAccess* access), (info, access))

FRAME_FORWARD(IAssetMetadata, readAssetInformation,
              (IAssetAccess * access, void* context, unsigned int length, int mode, IAssetInformation* info),
              (access, context, length, mode, info))
FRAME_FORWARD(IAssetMetadata, writeAssetInformation,
              (void* context, unsigned int length, int mode, IAssetInformation* info, IAssetAccess* access),
              (context, length, mode, info, access))

FRAME_FORWARD(IExternalMetadata, isExternalMetadata, (IAssetAccess * asset, int* is), (asset, is))
FRAME_FORWARD(IExternalMetadata, getExternalMetadata, (IAssetAccess * asset, int create, IAssetAccess** sideCar),
              (asset, create, sideCar))
