// The asset wrappers (MultiTypeAsset.h).

#include "assetstoremgr/MultiTypeAsset.h"

#include "ModuleIdentity.h"
#include "common/ComponentCalls.h"
#include "comsComponentsFactory.h"

ORVAN_BEGIN_INTERFACE_MAP(CSingleTypeAsset, COrvanTarget)
ORVAN_INTERFACE_PART(CSingleTypeAsset, IID_IAssetAccess, IAssetAccess)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CSingleTypeAsset, IAssetAccess, queryInterface)

int CSingleTypeAsset::newObject(IAssetAccess* asset, unsigned bufferSize, IAssetAccess** wrapped) {
  CSingleTypeAsset* const made = new (std::nothrow) CSingleTypeAsset;
  if (!made) return uerNoError(kgdbErrOutOfMemory);
  made->initialize(asset, bufferSize);
  const int handed = succeeded(made->ExternalQueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(wrapped)));
  made->ExternalRelease();
  return handed;
}

CSingleTypeAsset::CSingleTypeAsset() : CGDBObject("CSingleTypeAsset") { increaseModuleUsage(__FILE__, __LINE__); }

CSingleTypeAsset::~CSingleTypeAsset() { decreaseModuleUsage(__FILE__, __LINE__); }

void CSingleTypeAsset::initialize(IAssetAccess* asset, unsigned bufferSize) {
  m_asset = asset;
  m_bufferSize = bufferSize;
}

void CSingleTypeAsset::OnFinalRelease() {
  m_sharedStream = nullptr;
  m_asset = nullptr;
  COrvanTarget::OnFinalRelease();
}

tResultCode CSingleTypeAsset::queryInterface(const _GUID& iid, void** out) {
  if (iid == IID_IAssetAccess) return ExternalQueryInterface(iid, out);
  return m_asset->QueryInterface(iid, out);
}

tResultCode CSingleTypeAsset::getDataStream(int mode, IDataStream** stream) {
  if (mode != 0) return m_asset->getDataStream(mode, stream);
  if (!m_sharedStream) {
    const tResultCode opened = m_asset->getDataStream(0, &m_sharedStream);
    if (comFailed(opened)) return opened;
  }
  u64 size = 0;
  const tResultCode sized = m_sharedStream->getSize(&size);
  return comFailed(sized) ? sized : createSubStreamInstance(m_sharedStream, 0, size, stream);
}

tResultCode CSingleTypeAsset::XIAssetAccess::getDataStream(int mode, IDataStream** stream) {
  ORVAN_METHOD_PROLOGUE(CSingleTypeAsset, IAssetAccess);
  return pThis->getDataStream(mode, stream);
}

int CSingleTypeAsset::XIAssetAccess::hasDataStream() {
  ORVAN_METHOD_PROLOGUE(CSingleTypeAsset, IAssetAccess);
  return pThis->m_asset->hasDataStream();
}

// Every other operation is the wrapped access's.
#define SINGLE_TYPE_ASSET_PASS(name, parameters, arguments)      \
  tResultCode CSingleTypeAsset::XIAssetAccess::name parameters { \
    ORVAN_METHOD_PROLOGUE(CSingleTypeAsset, IAssetAccess);       \
    return pThis->m_asset->name arguments;                       \
  }
SINGLE_TYPE_ASSET_PASS(getNameInContainer, (unsigned short** name), (name))
SINGLE_TYPE_ASSET_PASS(getMacFileInfo, (unsigned short** type, unsigned short** creator), (type, creator))
SINGLE_TYPE_ASSET_PASS(getFileNameExtension, (unsigned short** extension), (extension))
SINGLE_TYPE_ASSET_PASS(deleteAsset, (), ())
SINGLE_TYPE_ASSET_PASS(getContainer, (IAssetAccess * *container), (container))
SINGLE_TYPE_ASSET_PASS(openAssetParser, (IAssetParser * *parser), (parser))
SINGLE_TYPE_ASSET_PASS(createRelatedAsset,
                       (_GUID relation, int interactive, IAssetAccess* model, IAssetAccess** related),
                       (relation, interactive, model, related))
SINGLE_TYPE_ASSET_PASS(isSameAsset, (IAssetAccess * other, int* same), (other, same))
SINGLE_TYPE_ASSET_PASS(copyFrom, (IAssetAccess * source), (source))
SINGLE_TYPE_ASSET_PASS(getRsrcStream, (int mode, IDataStream** stream), (mode, stream))
SINGLE_TYPE_ASSET_PASS(getAssetDates, (unsigned int* created, unsigned int* modified), (created, modified))
SINGLE_TYPE_ASSET_PASS(showInContainer, (), ())
SINGLE_TYPE_ASSET_PASS(findRelatedAssetByName,
                       (_GUID relation, unsigned short* name, IAssetAccess* hint, IAssetAccess** related),
                       (relation, name, hint, related))
#undef SINGLE_TYPE_ASSET_PASS
