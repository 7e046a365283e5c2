// The in-memory sorted record-ID list (CMemIDList.h).

#include "CMemIDList.h"

#include <algorithm>
#include <new>

#include "FourCharCode.h"
#include "ModuleIdentity.h"
#include "OrvanComponentsErrors.h"
#include "idlPieces.h"
#include "uerErrors.h"

namespace {

constexpr u32 kIDsKey = "IDLi"_4cc;
// How many IDs of another list are read at a time.
constexpr int kPieceSize = 512;

// Searches the ascending IDs for `id`: 1 when present, and in *position
// the index of the first equal ID, else where it would be inserted.
int search(const CIDHandle& ids, int id, int* position) {
  const int32* const found = std::lower_bound(ids.begin(), ids.end(), id);
  *position = int(found - ids.begin());
  return found != ids.end() && *found == id;
}

// Inserts `id` into the ascending IDs unless present; *wasPresent and
// *position (either may be null) receive the search's answers.
int addSorted(CIDHandle& ids, int id, int* wasPresent, int* position) {
  int at = 0;
  const int present = search(ids, id, &at);
  if (wasPresent) *wasPresent = present;
  if (position) *position = at;
  return present || ids.insert(at, &id, 1);
}

// Calls `handle(id)`, a result code, for each ID of `other`, read in pieces
// of kPieceSize, until a step fails; the result of the last step.
template <class Handle>
tResultCode forEachIDOf(IIDList* other, Handle handle) {
  int piece[kPieceSize];
  return idlForEachPiece(other, piece, kPieceSize, [&](const int* ids, int n, int) {
    tResultCode result = kcomSuccess;
    for (int i = 0; !comFailed(result) && i < n; ++i) result = handle(ids[i]);
    return result;
  });
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CMemIDList, COrvanTarget)
ORVAN_INTERFACE_PART(CMemIDList, IID_IIDList, IIDList)
ORVAN_INTERFACE_PART(CMemIDList, IID_IObjectPack, IObjectPack)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CMemIDList, IIDList)
ORVAN_IMPLEMENT_IUNKNOWN(CMemIDList, IObjectPack)

#define CMEMIDLIST_FORWARD(name, parameters, arguments) \
  tResultCode CMemIDList::XIIDList::name parameters {   \
    ORVAN_METHOD_PROLOGUE(CMemIDList, IIDList);         \
    return pThis->name arguments;                       \
  }
IIDLIST_OPERATIONS(CMEMIDLIST_FORWARD)
#undef CMEMIDLIST_FORWARD

int32 CMemIDList::XIObjectPack::getPack(IPack** pack) {
  ORVAN_METHOD_PROLOGUE(CMemIDList, IObjectPack);
  return comResultOf(pThis->m_ids.getPack(kIDsKey, pack));
}

int32 CMemIDList::XIObjectPack::initFromPack(IPack* pack) {
  ORVAN_METHOD_PROLOGUE(CMemIDList, IObjectPack);
  if (!pThis->m_ids.initFromPack(pack, kIDsKey)) return kcomFailure;
  pThis->m_ids.sortAscending();
  return kcomSuccess;
}

CMemIDList* CMemIDList::newInstance() { return new (std::nothrow) CMemIDList; }

CMemIDList::CMemIDList() { increaseModuleUsage(__FILE__, __LINE__); }

CMemIDList::~CMemIDList() { decreaseModuleUsage(__FILE__, __LINE__); }

int CMemIDList::initFromIDs(const int* ids, unsigned count) {
  CIDHandle copy;
  if (!copy.insert(0, ids, count)) return 0;
  copy.sortAscending();
  m_ids.swap(copy);
  return 1;
}

tResultCode CMemIDList::countIDs(int* count) {
  *count = m_ids.count();
  return kcomSuccess;
}

tResultCode CMemIDList::getIDs(int start, int maxCount, int* ids, int* gotCount) {
  m_ids.getIDs(start, maxCount, ids, gotCount);
  return kcomSuccess;
}

tResultCode CMemIDList::removeID(int id, int* wasPresent, int* position) {
  int at = 0;
  const int present = search(m_ids, id, &at);
  if (present) m_ids.erase(at);
  if (wasPresent) *wasPresent = present;
  if (position) *position = at;
  return kcomSuccess;
}

tResultCode CMemIDList::addID(int id, int* wasPresent, int* position) {
  return comResultOf(addSorted(m_ids, id, wasPresent, position));
}

tResultCode CMemIDList::hasID(int id, int* present, int* position) {
  int at = 0;
  *present = search(m_ids, id, &at);
  if (position) *position = at;
  return kcomSuccess;
}

tResultCode CMemIDList::intersect(IIDList* other) {
  if (!other) return comResultOf(uerNoError(kcomsErrInvalidArgument));
  CIDHandle kept;
  const tResultCode result = forEachIDOf(other, [&](int id) {
    int at = 0;
    return comResultOf(!search(m_ids, id, &at) || addSorted(kept, id, nullptr, nullptr));
  });
  if (!comFailed(result)) m_ids.swap(kept);
  return result;
}

tResultCode CMemIDList::subtract(IIDList* other) {
  if (!other) return comResultOf(uerNoError(kcomsErrInvalidArgument));
  // Reading this list in pieces while removing from it would skip IDs.
  if (isSelf(other)) return removeAllIDs();
  return forEachIDOf(other, [&](int id) { return removeID(id, nullptr, nullptr); });
}

tResultCode CMemIDList::merge(IIDList* other) {
  if (!other) return comResultOf(uerNoError(kcomsErrInvalidArgument));
  return forEachIDOf(other, [&](int id) { return addID(id, nullptr, nullptr); });
}

tResultCode CMemIDList::removeAllIDs() { return comResultOf(m_ids.clear()); }

tResultCode CMemIDList::copyFrom(IIDList* other) {
  if (!other) return comResultOf(uerNoError(kcomsErrInvalidArgument));
  const tResultCode result = m_ids.copyFrom(other);
  m_ids.sortAscending();
  return result;
}
