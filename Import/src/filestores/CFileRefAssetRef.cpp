// CFileRefAssetRef (CFileRefAssetRef.h): the pack of a file-reference
// store's reference, its stream form through CPackUtils and its display
// texts.

#include "CFileRefAssetRef.h"

#include "CPackUtils.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "IAssetStore.h"
#include "ModuleIdentity.h"
#include "osFileSpec.h"
#include "uStringUtils.h"
#include "uerErrors.h"
#include "upkPack.h"

namespace {

constexpr unsigned kLabelString = 103;

// The module's own error in place of the pack layer's, which says nothing
// of the reference.
tResultCode noReference() {
  uerResetError();
  uerNoError(kFileRefErrorNoReference);
  return kcomFailure;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CFileRefAssetRef, COrvanTarget)
ORVAN_INTERFACE_PART(CFileRefAssetRef, IID_IAssetRef, IAssetRef)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CFileRefAssetRef, IAssetRef)

CFileRefAssetRef::CFileRefAssetRef(IAssetStoreMgr* manager, CFileSharingInfo* sharing)
    : m_manager(manager), m_sharing(sharing) {
  increaseModuleUsage(__FILE__, __LINE__);
}

CFileRefAssetRef::~CFileRefAssetRef() {
  upkDispose(m_pack);
  decreaseModuleUsage(__FILE__, __LINE__);
}

void CFileRefAssetRef::OnFinalRelease() {
  m_manager = nullptr;
  COrvanTarget::OnFinalRelease();
}

void CFileRefAssetRef::replacePack(unsigned char** pack) {
  if (pack == m_pack) return;
  upkDispose(m_pack);
  m_pack = pack;
}

tResultCode CFileRefAssetRef::saveToStream(IDataStream* stream) {
  if (!m_pack || !stream || !CPackUtils::writePackToDataStream(m_pack, stream)) return noReference();
  return kcomSuccess;
}

tResultCode CFileRefAssetRef::loadFromStream(IDataStream* stream) {
  unsigned char** pack = nullptr;
  if (!stream || !CPackUtils::readPackFromDataStream(stream, &pack)) return noReference();
  replacePack(pack);
  return kcomSuccess;
}

tResultCode CFileRefAssetRef::getDisplayString(unsigned short** label, unsigned short** text) {
  *label = nullptr;
  *text = nullptr;
  if (!m_pack) return noReference();
  CXString shown;
  if (!displayText(&shown)) return kcomFailure;
  CXString labelText;
  labelText.loadRsrc(getModuleRsrcFile(), kLabelString, 0);
  if (!labelText.getNewUString(label)) return kcomFailure;
  if (!shown.getNewUString(text)) {
    uStringDispose(*label);
    *label = nullptr;
    return kcomFailure;
  }
  return kcomSuccess;
}

tResultCode CFileRefAssetRef::getAccess(IAssetAccess** out) {
  *out = nullptr;
  if (!m_pack) {
    noReference();
    return kFileRefNotResolved;
  }
  return resolve(out);
}

tResultCode CFileRefAssetRef::nativeAccess(const char* path, IAssetAccess** out) const {
  if (!m_manager) return kFileRefNotResolved;
  osFileSpec file(path);
  CInterfacePtr<IAssetAccess> made;
  if (m_manager->createNativeFileAssetAccess(&file, &made) != kcomSuccess || !made) return kFileRefNotResolved;
  *out = made.detach();
  return kcomSuccess;
}

tResultCode CFileRefAssetRef::XIAssetRef::isSameAsset(IAssetRef*, tAssetResolvingMode, int*) {
  return kcomNotImplemented;
}
tResultCode CFileRefAssetRef::XIAssetRef::getAssetStoreCLSID(_GUID* classID) {
  ORVAN_METHOD_PROLOGUE(CFileRefAssetRef, IAssetRef);
  *classID = pThis->storeClassID();
  return kcomSuccess;
}
tResultCode CFileRefAssetRef::XIAssetRef::saveToStream(IDataStream* stream) {
  ORVAN_METHOD_PROLOGUE(CFileRefAssetRef, IAssetRef);
  return pThis->saveToStream(stream);
}
tResultCode CFileRefAssetRef::XIAssetRef::loadFromStream(IDataStream* stream) {
  ORVAN_METHOD_PROLOGUE(CFileRefAssetRef, IAssetRef);
  return pThis->loadFromStream(stream);
}
tResultCode CFileRefAssetRef::XIAssetRef::getDisplayString(unsigned short** first, unsigned short** second) {
  ORVAN_METHOD_PROLOGUE(CFileRefAssetRef, IAssetRef);
  return pThis->getDisplayString(first, second);
}
// The mode and the related access are not used: a reference names one file.
tResultCode CFileRefAssetRef::XIAssetRef::getAccess(int, IAssetAccess*, IAssetAccess** access) {
  ORVAN_METHOD_PROLOGUE(CFileRefAssetRef, IAssetRef);
  return pThis->getAccess(access);
}
