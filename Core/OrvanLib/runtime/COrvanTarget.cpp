// The base of every component object (COrvanTarget.h): the atomic reference
// count and the walk of the interface-map chain.

#include "COrvanTarget.h"

#include <cassert>

const tInterfaceEntry COrvanTarget::_interfaceEntries[] = {{nullptr, -1}};
const tInterfaceMap COrvanTarget::interfaceMap = {nullptr, COrvanTarget::_interfaceEntries};

const tInterfaceMap* COrvanTarget::GetInterfaceMap() const { return &COrvanTarget::interfaceMap; }

COrvanTarget::~COrvanTarget() = default;

void COrvanTarget::OnFinalRelease() { delete this; }

void* COrvanTarget::GetInterface(const _GUID& iid) {
  char* const object = reinterpret_cast<char*>(this);
  for (const tInterfaceMap* map = GetInterfaceMap(); map; map = map->baseMap) {
    for (const tInterfaceEntry* entry = map->entries; entry->iid; ++entry) {
      if (*entry->iid == iid) return object + entry->offset;
    }
  }
  if (iid == IID_IUnknown) {
    for (const tInterfaceMap* map = GetInterfaceMap(); map; map = map->baseMap) {
      if (map->entries[0].iid) return object + map->entries[0].offset;
    }
  }
  return nullptr;
}

tResultCode COrvanTarget::ExternalQueryInterface(const _GUID& iid, void** out) {
  assert(out);
  *out = GetInterface(iid);
  if (!*out) return kcomNoInterface;
  ExternalAddRef();
  return kcomSuccess;
}

u32 COrvanTarget::ExternalAddRef() { return u32(m_refCount.fetch_add(1) + 1); }

u32 COrvanTarget::ExternalRelease() {
  const int32 count = m_refCount.fetch_sub(1) - 1;
  if (count == 0) OnFinalRelease();
  return u32(count);
}
