// CMacBinaryAssetRef (MacBinaryAssetRef.h): the reference pack through the
// base library's packs and their stream form (CPackUtils), resolved to a
// CMacBinaryAssetAccess.

#include "MacBinaryAssetRef.h"

#include "CPackUtils.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "MacBinaryAssetAccess.h"
#include "MacBinaryStore.h"
#include "ModuleIdentity.h"
#include "uStringUtils.h"
#include "upkPack.h"

namespace {

// Keeps the contained file's name in a nested record pack, which initialize builds, loadFromStream
// replaces and saveToStream writes out. getDisplayString reads the name back, while getAccess only
// checks for the 'MacB' part and opens the file from the container it is given. The object owns
// the raw handle m_pack until its final release.
constexpr u32 kMacBinaryKey = "MacB"_4cc;
constexpr u32 kFileNameKey = "FNam"_4cc;
constexpr unsigned kFileLabelString = 103;

}  // namespace

CXString macBinaryFileLabel() {
  CXString label;
  label.loadRsrc(getModuleRsrcFile(), kFileLabelString, 0);
  return label;
}

ORVAN_BEGIN_INTERFACE_MAP(CMacBinaryAssetRef, COrvanTarget)
ORVAN_INTERFACE_PART(CMacBinaryAssetRef, IID_IAssetRef, IAssetRef)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CMacBinaryAssetRef, IAssetRef)

CMacBinaryAssetRef::CMacBinaryAssetRef() { increaseModuleUsage(__FILE__, __LINE__); }

CMacBinaryAssetRef::~CMacBinaryAssetRef() { decreaseModuleUsage(__FILE__, __LINE__); }

// The pack is disposed before the base class takes over, so no member is touched after that call;
// the destructor does not free it.
void CMacBinaryAssetRef::OnFinalRelease() {
  upkDispose(m_pack);
  m_pack = nullptr;
  COrvanTarget::OnFinalRelease();
}

// Needs both answers: the lookup itself must succeed and it must report the key. loadFromStream
// passes this function on as the test for an incoming pack.
bool CMacBinaryAssetRef::hasMacBinaryPart(unsigned char** pack) {
  unsigned char has = 0;
  return upkRecHasKey(pack, kMacBinaryKey, &has) && has;
}

tResultCode CMacBinaryAssetRef::initialize(const unsigned short* name) {
  upkDispose(m_pack);
  m_pack = nullptr;
  if (!name) return kcomSuccess;
  unsigned char** part = nullptr;
  unsigned char** pack = nullptr;
  const bool built = upkNewRec(&part) && upkRecPutUString(part, kFileNameKey, name) && upkNewRec(&pack) &&
                     upkRecPutPack(pack, kMacBinaryKey, part);
  // The inner record is released on both paths, the outer one only on failure, since on success
  // m_pack takes it over.
  upkDispose(part);
  if (!built) {
    upkDispose(pack);
    return kcomFailure;
  }
  m_pack = pack;
  return kcomSuccess;
}

tResultCode CMacBinaryAssetRef::saveToStream(IDataStream* stream) {
  return m_pack && stream && CPackUtils::writePackToDataStream(m_pack, stream) ? kcomSuccess : kcomFailure;
}

tResultCode CMacBinaryAssetRef::loadFromStream(IDataStream* stream) {
  return CPackUtils::replacePackFromDataStream(stream, hasMacBinaryPart, &m_pack) ? kcomSuccess : kcomFailure;
}

tResultCode CMacBinaryAssetRef::getDisplayString(unsigned short** kind, unsigned short** name) {
  *kind = nullptr;
  *name = nullptr;
  unsigned char** part = nullptr;
  const bool found =
      m_pack && upkRecGetPack(m_pack, kMacBinaryKey, &part) && upkRecGetUString(part, kFileNameKey, name);
  upkDispose(part);
  // The label comes last; if it fails, the name already fetched is disposed below, so a failing
  // call leaves the caller no name to free.
  if (found && macBinaryFileLabel().getNewUString(kind)) return kcomSuccess;
  uStringDispose(*name);
  *name = nullptr;
  return kcomFailure;
}

tResultCode CMacBinaryAssetRef::getAccess(IAssetAccess* container, IAssetAccess** access) {
  *access = nullptr;
  // The stored name is not compared with the file's, so a reference still resolves when the
  // contained file is named differently.
  if (!container || !m_pack || !hasMacBinaryPart(m_pack)) return kcomFailure;
  return CMacBinaryAssetAccess::createMacBinaryAccess(container, access);
}

// Leaves the result flag unwritten, so a caller must look at the return code first.
tResultCode CMacBinaryAssetRef::XIAssetRef::isSameAsset(IAssetRef*, tAssetResolvingMode, int*) {
  return kcomNotImplemented;
}
tResultCode CMacBinaryAssetRef::XIAssetRef::getAssetStoreCLSID(_GUID* classID) {
  *classID = CLSID_MacBinaryStore;
  return kcomSuccess;
}
tResultCode CMacBinaryAssetRef::XIAssetRef::saveToStream(IDataStream* stream) {
  ORVAN_METHOD_PROLOGUE(CMacBinaryAssetRef, IAssetRef);
  return pThis->saveToStream(stream);
}
tResultCode CMacBinaryAssetRef::XIAssetRef::loadFromStream(IDataStream* stream) {
  ORVAN_METHOD_PROLOGUE(CMacBinaryAssetRef, IAssetRef);
  return pThis->loadFromStream(stream);
}
tResultCode CMacBinaryAssetRef::XIAssetRef::getDisplayString(unsigned short** first, unsigned short** second) {
  ORVAN_METHOD_PROLOGUE(CMacBinaryAssetRef, IAssetRef);
  return pThis->getDisplayString(first, second);
}
// The hint serves as the container, so a null hint fails; the leading int is dropped.
tResultCode CMacBinaryAssetRef::XIAssetRef::getAccess(int, IAssetAccess* hint, IAssetAccess** access) {
  ORVAN_METHOD_PROLOGUE(CMacBinaryAssetRef, IAssetRef);
  return pThis->getAccess(hint, access);
}
