// The iterator of a string enumeration's sort index
// (EnumSortIndexIterator.h).

#include "tables/EnumSortIndexIterator.h"

#include "ModuleIdentity.h"

CEnumSortIndexIterator::CEnumSortIndexIterator(IIntegerIndex* index, const CStdVector<int>& enumOrder,
                                               const CStdMap<int, unsigned int>& enumCounts)
    : m_index(index), m_order(enumOrder), m_counts(enumCounts) {
  increaseModuleUsage(__FILE__, __LINE__);
}

CEnumSortIndexIterator::~CEnumSortIndexIterator() { decreaseModuleUsage(__FILE__, __LINE__); }

int CEnumSortIndexIterator::currentValue() const {
  int value = 0;
  m_order.get(m_valuePosition, &value);
  return value;
}

int CEnumSortIndexIterator::readBlock() {
  unsigned count = 0;
  m_counts.get(currentValue(), &count);
  m_block.assign(count, 0);
  m_blockPosition = 0;
  if (count == 0) return 1;
  int first = 0;
  int got = int(count);
  return !comFailed(m_index->findGreaterEqual(u32(currentValue()), nullptr, &first, nullptr)) &&
         !comFailed(m_index->getValues(first, &got, m_block.data())) && got == int(count);
}

int CEnumSortIndexIterator::advance() {
  while (m_blockPosition >= m_block.size()) {
    if (m_started) ++m_valuePosition;
    m_started = 1;
    if (m_valuePosition >= m_order.size()) return 1;
    if (!readBlock()) return 0;
  }
  return 1;
}

int CEnumSortIndexIterator::hasNext(int* more) {
  *more = 0;
  if (!advance()) return 0;
  *more = m_blockPosition < m_block.size() ? 1 : 0;
  return 1;
}

int CEnumSortIndexIterator::next(tAnyIndexKey* key, int* recordID) {
  if (!advance() || m_blockPosition >= m_block.size()) return 0;
  key->keyType = kAnyIndexKeySigned32;
  key->integerKey = u32(currentValue());
  *recordID = m_block[m_blockPosition++];
  return 1;
}

ORVAN_BEGIN_INTERFACE_MAP(CEnumSortIndexIterator, COrvanTarget)
ORVAN_INTERFACE_PART(CEnumSortIndexIterator, IID_IIndexIterator, IIndexIterator)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CEnumSortIndexIterator, IIndexIterator)

#define CENUMSORTINDEXITERATOR_FORWARD(name, parameters, arguments)      \
  tResultCode CEnumSortIndexIterator::XIIndexIterator::name parameters { \
    ORVAN_METHOD_PROLOGUE(CEnumSortIndexIterator, IIndexIterator);       \
    return comResultOf(pThis->name arguments);                           \
  }
IINDEXITERATOR_OPERATIONS(CENUMSORTINDEXITERATOR_FORWARD)
#undef CENUMSORTINDEXITERATOR_FORWARD
