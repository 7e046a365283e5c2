// The B-tree index of 32-bit keys (BTreeIntegerIndex.h).

#include "indexes/BTreeIntegerIndex.h"

ORVAN_BEGIN_INTERFACE_MAP(CBTreeIntegerIndex, COrvanTarget)
ORVAN_INTERFACE_PART(CBTreeIntegerIndex, IID_IIntegerIndex, IIntegerIndex)
ORVAN_INTERFACE_PART(CBTreeIntegerIndex, IID_IAdvancedIndex, IAdvancedIndex)
ORVAN_INTERFACE_PART(CBTreeIntegerIndex, IID_IIntegerEqualRun, IIntegerEqualRun)
ORVAN_INTERFACE_PART(CBTreeIntegerIndex, IID_IIndexRecordIDs, IIndexRecordIDs)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CBTreeIntegerIndex, IIntegerIndex)
ORVAN_IMPLEMENT_IUNKNOWN(CBTreeIntegerIndex, IAdvancedIndex)
ORVAN_IMPLEMENT_IUNKNOWN(CBTreeIntegerIndex, IIntegerEqualRun)
ORVAN_IMPLEMENT_IUNKNOWN(CBTreeIntegerIndex, IIndexRecordIDs)

#define CBTREEINTEGERINDEX_FORWARD(Part, name, parameters, arguments) \
  tResultCode CBTreeIntegerIndex::X##Part::name parameters {          \
    ORVAN_METHOD_PROLOGUE(CBTreeIntegerIndex, Part);                  \
    return comResultOf(pThis->name arguments);                        \
  }
#define CBTREEINTEGERINDEX_FORWARD_INDEX(name, parameters, arguments) \
  CBTREEINTEGERINDEX_FORWARD(IIntegerIndex, name, parameters, arguments)
#define CBTREEINTEGERINDEX_FORWARD_ADVANCED(name, parameters, arguments) \
  CBTREEINTEGERINDEX_FORWARD(IAdvancedIndex, name, parameters, arguments)
IINTEGERINDEX_OPERATIONS(CBTREEINTEGERINDEX_FORWARD_INDEX)
IADVANCEDINDEX_OPERATIONS(CBTREEINTEGERINDEX_FORWARD_ADVANCED)
CBTREEINTEGERINDEX_FORWARD(IIntegerEqualRun, findEqualRun, (u32 key, int* first, int* last, int* lastID),
                           (key, first, last, lastID))
CBTREEINTEGERINDEX_FORWARD(IIndexRecordIDs, getRecordIDsUnordered, (std::vector<int>* ids, int* complete),
                           (ids, complete))
#undef CBTREEINTEGERINDEX_FORWARD_INDEX
#undef CBTREEINTEGERINDEX_FORWARD_ADVANCED
#undef CBTREEINTEGERINDEX_FORWARD

void CBTreeIntegerIndex::OnFinalRelease() {
  releaseFile();
  COrvanTarget::OnFinalRelease();
}

int CBTreeIntegerIndex::deleteByKey(u32 key, IIDList*) {
  int exact = 0, first = 0, last = 0;
  if (!findGreaterEqual(key, &exact, &first, nullptr)) return 0;
  if (!exact) return 1;
  if (!findLessEqual(key, nullptr, &last, nullptr)) return 0;
  for (int position = last; position >= first; --position) {
    if (!dbtDeleteIndEntry(&m_tree, position)) return 0;
  }
  return 1;
}

int CBTreeIntegerIndex::deleteKeysAndSingleValue(IIDList* keys, int recordID) { return forEachKey(keys, recordID, 0); }

int CBTreeIntegerIndex::addKeysAndSingleValue(IIDList* keys, int recordID) { return forEachKey(keys, recordID, 1); }

int CBTreeIntegerIndex::forEachKey(IIDList* keys, int recordID, int add) {
  int count = 0, got = 0;
  if (comFailed(keys->countIDs(&count))) return 0;
  if (count <= 0) return 1;
  std::unique_ptr<int[]> all(new (std::nothrow) int[unsigned(count)]);
  if (!all) return uerNoError(kdbeErrOutOfMemory);
  if (comFailed(keys->getIDs(0, count, all.get(), &got))) return 0;
  for (int i = 0; i < got; ++i) {
    const u32 key = u32(all[i]);
    if (!(add ? addEntry(key, recordID, nullptr) : deleteEntry(key, recordID, nullptr))) return 0;
  }
  return 1;
}
