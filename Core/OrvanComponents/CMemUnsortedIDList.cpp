// The in-memory unsorted record-ID list (CMemUnsortedIDList.h).

#include "CMemUnsortedIDList.h"

#include <algorithm>
#include <new>

#include "CInterfacePtr.h"
#include "FourCharCode.h"
#include "ModuleIdentity.h"
#include "OrvanComponentsErrors.h"
#include "uerErrors.h"

namespace {

// Serves a list of record IDs through two interfaces whose methods find the owning object and work
// on one handle, m_ids. The IUnsortedIDList methods are generated from the operation list, and
// each calls the method of its own name, which turns the outcome into a result code. Packing and
// unpacking both use the key below, so a pack written by getPack can be read again by
// initFromPack.
constexpr u32 kIDsKey = "UIDL"_4cc;

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CMemUnsortedIDList, COrvanTarget)
ORVAN_INTERFACE_PART(CMemUnsortedIDList, IID_IUnsortedIDList, IUnsortedIDList)
ORVAN_INTERFACE_PART(CMemUnsortedIDList, IID_IObjectPack, IObjectPack)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CMemUnsortedIDList, IUnsortedIDList)
ORVAN_IMPLEMENT_IUNKNOWN(CMemUnsortedIDList, IObjectPack)

#define CMEMUNSORTEDIDLIST_FORWARD(name, parameters, arguments)       \
  tResultCode CMemUnsortedIDList::XIUnsortedIDList::name parameters { \
    ORVAN_METHOD_PROLOGUE(CMemUnsortedIDList, IUnsortedIDList);       \
    return pThis->name arguments;                                     \
  }
IUNSORTEDIDLIST_OPERATIONS(CMEMUNSORTEDIDLIST_FORWARD)
#undef CMEMUNSORTEDIDLIST_FORWARD

int32 CMemUnsortedIDList::XIObjectPack::getPack(IPack** pack) {
  ORVAN_METHOD_PROLOGUE(CMemUnsortedIDList, IObjectPack);
  return comResultOf(pThis->m_ids.getPack(kIDsKey, pack));
}

int32 CMemUnsortedIDList::XIObjectPack::initFromPack(IPack* pack) {
  ORVAN_METHOD_PROLOGUE(CMemUnsortedIDList, IObjectPack);
  return comResultOf(pThis->m_ids.initFromPack(pack, kIDsKey));
}

CMemUnsortedIDList* CMemUnsortedIDList::newInstance() { return new (std::nothrow) CMemUnsortedIDList; }

CMemUnsortedIDList::CMemUnsortedIDList() { increaseModuleUsage(__FILE__, __LINE__); }

CMemUnsortedIDList::~CMemUnsortedIDList() { decreaseModuleUsage(__FILE__, __LINE__); }

// With three IDs, position 3 passes only with orEnd, while -1 and 4 fail either way.
int CMemUnsortedIDList::checkPosition(int position, bool orEnd) const {
  const bool inside = position >= 0 && (position < m_ids.count() || (orEnd && position == m_ids.count()));
  return inside ? 1 : uerNoError(kcomsErrInvalidState);
}

tResultCode CMemUnsortedIDList::countIDs(int* count) {
  *count = m_ids.count();
  return kcomSuccess;
}

tResultCode CMemUnsortedIDList::getIDs(int start, int maxCount, int* ids, int* gotCount) {
  // The range is not checked here and the result is success in every case, so a caller has to look
  // at gotCount.
  m_ids.getIDs(start, maxCount, ids, gotCount);
  return kcomSuccess;
}

tResultCode CMemUnsortedIDList::insertID(int id, int position) {
  // A position equal to the count appends. The && keeps a refused position from reaching the
  // handle.
  return comResultOf(checkPosition(position, true) && m_ids.insert(position, &id, 1));
}

tResultCode CMemUnsortedIDList::appendIDs(int* ids, int count) {
  // Null IDs are accepted with a count of 0. A negative count must stop here, as the cast below
  // would turn -1 into 4294967295.
  if (count < 0 || (!ids && count > 0)) return comResultOf(uerNoError(kcomsErrInvalidState));
  return comResultOf(m_ids.insert(m_ids.count(), ids, u32(count)));
}

tResultCode CMemUnsortedIDList::removeID(int position) {
  if (!checkPosition(position, false)) return kcomFailure;
  m_ids.erase(position);
  return kcomSuccess;
}

tResultCode CMemUnsortedIDList::moveID(int from, int to) {
  // The end is refused as a target too: in a list of three, the last place to move to is 2.
  if (!checkPosition(from, false) || !checkPosition(to, false)) return kcomFailure;
  m_ids.move(from, to);
  return kcomSuccess;
}

tResultCode CMemUnsortedIDList::removeAllIDs() { return comResultOf(m_ids.clear()); }

tResultCode CMemUnsortedIDList::copyFrom(IUnknown* other) {
  if (other) {
    // An object that answers both interfaces is copied through IIDList, which is asked for first.
    CInterfacePtr<IIDList> sorted;
    if (!comFailed(other->QueryInterface(IID_IIDList, reinterpret_cast<void**>(&sorted)))) {
      return m_ids.copyFrom(static_cast<IIDList*>(sorted));
    }
    CInterfacePtr<IUnsortedIDList> unsorted;
    if (!comFailed(other->QueryInterface(IID_IUnsortedIDList, reinterpret_cast<void**>(&unsorted)))) {
      return m_ids.copyFrom(static_cast<IUnsortedIDList*>(unsorted));
    }
  }
  // Reached with a null object and with one that answers neither interface.
  return comResultOf(uerNoError(kcomsErrInvalidState));
}

tResultCode CMemUnsortedIDList::hasID(int id, int* present, int* position) {
  // With duplicates the first one counts: in 7, 4, 7 the ID 7 is found at position 0.
  const int32* const found = std::find(m_ids.begin(), m_ids.end(), id);
  *present = found != m_ids.end();
  *position = *present ? int(found - m_ids.begin()) : -1;
  return kcomSuccess;
}
