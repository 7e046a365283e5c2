// CIWorkPackRef (IWorkPackRef.h): the pack through the base library's
// packs and their stream form (CPackUtils).

#include "IWorkPackRef.h"

#include "CPackUtils.h"
#include "IDataStream.h"
#include "IWorkModuleStrings.h"
#include "ModuleIdentity.h"
#include "uStringUtils.h"
#include "upkPack.h"

CIWorkPackRef::CIWorkPackRef() { increaseModuleUsage(__FILE__, __LINE__); }

CIWorkPackRef::~CIWorkPackRef() {
  upkDispose(m_pack);
  decreaseModuleUsage(__FILE__, __LINE__);
}

void CIWorkPackRef::OnFinalRelease() {
  upkDispose(m_pack);
  m_pack = nullptr;
  COrvanTarget::OnFinalRelease();
}

void CIWorkPackRef::setPack(unsigned char** pack) {
  upkDispose(m_pack);
  m_pack = pack;
}

bool CIWorkPackRef::hasKeys(unsigned char** pack, std::initializer_list<u32> keys) {
  if (!pack) return false;
  for (const u32 key : keys) {
    unsigned char has = 0;
    if (!upkRecHasKey(pack, key, &has) || !has) return false;
  }
  return true;
}

CXString CIWorkPackRef::text(u32 key) const {
  CXString value;
  if (!hasKeys(m_pack, {key}) || !upkRecGetCXString(m_pack, key, &value)) return CXString();
  return value;
}

unsigned CIWorkPackRef::number(u32 key) const {
  int32 value = 0;
  if (!hasKeys(m_pack, {key}) || !upkRecGetLong(m_pack, key, &value)) return 0;
  return unsigned(value);
}

int CIWorkPackRef::handOut(bool made, IAssetRef** out) {
  made = made && ExternalQueryInterface(IID_IAssetRef, reinterpret_cast<void**>(out)) == kcomSuccess;
  ExternalRelease();
  return made ? 1 : 0;
}

tResultCode CIWorkPackRef::saveToStream(IDataStream* stream) {
  return m_pack && stream && CPackUtils::writePackToDataStream(m_pack, stream) ? kcomSuccess : kcomFailure;
}

tResultCode CIWorkPackRef::loadFromStream(IDataStream* stream) {
  return stream && CPackUtils::replacePackFromDataStream(
                       stream, [this](unsigned char** pack) { return accepts(pack); }, &m_pack)
             ? kcomSuccess
             : kcomFailure;
}

tResultCode CIWorkPackRef::getDisplayString(unsigned short** kind, unsigned short** second) {
  if (!kind || !second) return kcomFailure;
  *kind = nullptr;
  *second = nullptr;
  if (!m_pack || iworkHandOutText(iworkModuleString(displayKind()), kind) != kcomSuccess) return kcomFailure;
  if (iworkHandOutText(displayText(), second) == kcomSuccess) return kcomSuccess;
  uStringDispose(*kind);
  *kind = nullptr;
  return kcomFailure;
}

tResultCode CIWorkPackRef::getAccess(IAssetAccess* container, IAssetAccess** out) {
  if (!out) return kcomFailure;
  *out = nullptr;
  return m_pack && container ? resolve(container, out) : kcomFailure;
}

// ---- The interface part

ORVAN_IMPLEMENT_IUNKNOWN(CIWorkPackRef, IAssetRef)

tResultCode CIWorkPackRef::XIAssetRef::isSameAsset(IAssetRef*, tAssetResolvingMode, int*) {
  return kcomNotImplemented;
}
tResultCode CIWorkPackRef::XIAssetRef::getAssetStoreCLSID(_GUID* classID) {
  ORVAN_METHOD_PROLOGUE(CIWorkPackRef, IAssetRef);
  if (!classID) return kcomFailure;
  *classID = pThis->storeClassID();
  return kcomSuccess;
}
tResultCode CIWorkPackRef::XIAssetRef::saveToStream(IDataStream* stream) {
  ORVAN_METHOD_PROLOGUE(CIWorkPackRef, IAssetRef);
  return pThis->saveToStream(stream);
}
tResultCode CIWorkPackRef::XIAssetRef::loadFromStream(IDataStream* stream) {
  ORVAN_METHOD_PROLOGUE(CIWorkPackRef, IAssetRef);
  return pThis->loadFromStream(stream);
}
tResultCode CIWorkPackRef::XIAssetRef::getDisplayString(unsigned short** first, unsigned short** second) {
  ORVAN_METHOD_PROLOGUE(CIWorkPackRef, IAssetRef);
  return pThis->getDisplayString(first, second);
}
tResultCode CIWorkPackRef::XIAssetRef::getAccess(int, IAssetAccess* hint, IAssetAccess** access) {
  ORVAN_METHOD_PROLOGUE(CIWorkPackRef, IAssetRef);
  return pThis->getAccess(hint, access);
}
