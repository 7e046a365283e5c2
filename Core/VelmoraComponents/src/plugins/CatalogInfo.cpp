// The description of a plug-in call's catalog (CatalogInfo.h).

#include "plugins/CatalogInfo.h"

#include <algorithm>
#include <cstring>

#include "IPersistence.h"
#include "ModuleIdentity.h"
#include "common/ComponentCalls.h"
#include "common/VelmoraComponentsErrors.h"
#include "uerErrors.h"

// Describes a catalog to a plug-in by its name and by a flat block of bytes that refers to it. The
// block is made on first request by makeReference, which both reference getters call, and is then
// kept until the object goes.
ORVAN_BEGIN_INTERFACE_MAP(CCatalogInfo, COrvanTarget)
ORVAN_INTERFACE_PART(CCatalogInfo, IID_ICatalogInfo, ICatalogInfo)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CCatalogInfo, ICatalogInfo, query)

CCatalogInfo::CCatalogInfo() { increaseModuleUsage(__FILE__, __LINE__); }

CCatalogInfo::~CCatalogInfo() {
  // m_referenceBytes is set only while the pointer is held, so it tells whether there is one to
  // release.
  if (m_referenceBytes) m_reference->releasePtr();
  decreaseModuleUsage(__FILE__, __LINE__);
}

int CCatalogInfo::initialize(IDatabase* catalog) {
  m_catalog = catalog;
  return 1;
}

tResultCode CCatalogInfo::query(const _GUID& iid, void** out) {
  // This interface is answered by the catalog itself, with a reference added for the caller.
  if (iid == IID_IDatabase && m_catalog) {
    m_catalog->AddRef();
    *out = static_cast<IDatabase*>(m_catalog);
    return kcomSuccess;
  }
  return ExternalQueryInterface(iid, out);
}

int CCatalogInfo::makeReference() {
  // The lock lets just one of several simultaneous calls build the block.
  const std::lock_guard<std::mutex> locked(m_referenceLock);
  if (m_referenceBytes) return 1;
  CInterfacePtr<IPersistence> persistent;
  CInterfacePtr<IPack> reference;
  if (!m_catalog || !interfaceOf(m_catalog, IID_IPersistence, &persistent)) return uerNoError(kgdbErrNoUpdateSource);
  if (comFailed(persistent->saveToPack(&reference)) || !reference || comFailed(reference->swap(1)) ||
      comFailed(reference->getSize(&m_referenceSize)) || comFailed(reference->getPtr(&m_referenceBytes))) {
    // Clearing the pointer marks the block as not made, so the next call tries again.
    m_referenceBytes = nullptr;
    return 0;
  }
  m_reference = reference;
  return 1;
}

tResultCode CCatalogInfo::XICatalogInfo::getName(unsigned short** name) {
  ORVAN_METHOD_PROLOGUE(CCatalogInfo, ICatalogInfo);
  CXString text;
  return comResultOf(name && pThis->m_catalog && succeeded(pThis->m_catalog->getName(&text)) &&
                     text.getNewUString(name));
}

tResultCode CCatalogInfo::XICatalogInfo::getCatalogRefSize(unsigned* size) {
  ORVAN_METHOD_PROLOGUE(CCatalogInfo, ICatalogInfo);
  if (!size || !pThis->makeReference()) return kcomFailure;
  *size = pThis->m_referenceSize;
  return kcomSuccess;
}

tResultCode CCatalogInfo::XICatalogInfo::getCatalogRef(void* buffer, unsigned size) {
  ORVAN_METHOD_PROLOGUE(CCatalogInfo, ICatalogInfo);
  if (!buffer || !pThis->makeReference()) return kcomFailure;
  // A smaller buffer gets only the beginning: with size 10 and a block of 24 bytes, 10 are copied
  // and the call still succeeds.
  std::memcpy(buffer, pThis->m_referenceBytes, std::min(size, pThis->m_referenceSize));
  return kcomSuccess;
}
