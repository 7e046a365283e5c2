// The main asset with the accesses that belong to it
// (CCollectionAssetAccess.h).

#include "CCollectionAssetAccess.h"

#include <cassert>
#include <new>

#include "AssetAccessForwarding.h"
#include "ModuleIdentity.h"
#include "session/ClassLibraryErrors.h"
#include "uerErrors.h"

ORVAN_BEGIN_INTERFACE_MAP(CCollectionAssetAccess, COrvanTarget)
ORVAN_INTERFACE_PART(CCollectionAssetAccess, IID_IAssetAccess, IAssetAccess)
ORVAN_INTERFACE_PART(CCollectionAssetAccess, IID_IAssetAccessCollection, IAssetAccessCollection)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CCollectionAssetAccess, IAssetAccess)
ORVAN_IMPLEMENT_IUNKNOWN(CCollectionAssetAccess, IAssetAccessCollection)

int CCollectionAssetAccess::newObject(IAssetAccess* main, const CStdPtrVector<IAssetAccess*>& list,
                                      IAssetAccess** out) {
  assert(main);
  CCollectionAssetAccess* const made = new (std::nothrow) CCollectionAssetAccess(main);
  if (!made) return uerNoError(kOutOfMemory);
  const int handed =
      made->m_list.addAll(list) && !comFailed(made->ExternalQueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(out)));
  made->ExternalRelease();
  return handed;
}

CCollectionAssetAccess::CCollectionAssetAccess(IAssetAccess* main) : m_main(main) {
  increaseModuleUsage(__FILE__, __LINE__);
}

CCollectionAssetAccess::~CCollectionAssetAccess() { decreaseModuleUsage(__FILE__, __LINE__); }

void CCollectionAssetAccess::OnFinalRelease() {
  m_list.clear();
  m_main = nullptr;
  COrvanTarget::OnFinalRelease();
}

#define COLLECTION_ASSET_PASS(name, parameters, arguments)             \
  tResultCode CCollectionAssetAccess::XIAssetAccess::name parameters { \
    ORVAN_METHOD_PROLOGUE(CCollectionAssetAccess, IAssetAccess);       \
    return pThis->m_main->name arguments;                              \
  }
ASSET_ACCESS_FORWARDED(COLLECTION_ASSET_PASS)
COLLECTION_ASSET_PASS(getNameInContainer, (unsigned short** name), (name))
COLLECTION_ASSET_PASS(showInContainer, (), ())
#undef COLLECTION_ASSET_PASS

int CCollectionAssetAccess::XIAssetAccess::hasDataStream() {
  ORVAN_METHOD_PROLOGUE(CCollectionAssetAccess, IAssetAccess);
  return pThis->m_main->hasDataStream();
}

tResultCode CCollectionAssetAccess::XIAssetAccessCollection::getCount(unsigned int* count) {
  ORVAN_METHOD_PROLOGUE(CCollectionAssetAccess, IAssetAccessCollection);
  *count = pThis->m_list.size();
  return kcomSuccess;
}

tResultCode CCollectionAssetAccess::XIAssetAccessCollection::get(unsigned int index, IAssetAccess** asset) {
  ORVAN_METHOD_PROLOGUE(CCollectionAssetAccess, IAssetAccessCollection);
  *asset = nullptr;
  return index < pThis->m_list.size() && pThis->m_list.get(index, asset) ? kcomSuccess : kcomFailure;
}
