// The order of a string-enumeration field's IDs (StringEnumOrder.h).

#include "items/StringEnumOrder.h"

#include <algorithm>
#include <set>

#include "CInterfacePtr.h"
#include "CPackUtils.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "IStringListTable.h"

namespace {

constexpr u32 kSortTypeKey = "STyp"_4cc;
constexpr u32 kOrdersKey = "Sort"_4cc;

// Whether `a` comes before `b` by name; an unreadable name orders nothing.
bool nameLessThan(IStringListTable* table, unsigned language, int a, int b) {
  CXString first, second;
  int found = 0;
  if (comFailed(table->getEntryByID(a, language, &first, &found)) ||
      comFailed(table->getEntryByID(b, language, &second, &found)))
    return false;
  return first.compareTo(second, language, kStringCompareIgnoreCase) < 0;
}

// The stored order under `key`, or no order (0) when there is none.
int readStoredOrder(IPack* sortOption, u32 key, std::vector<int>* stored, bool* found) {
  *found = false;
  if (!packHasKey(sortOption, kOrdersKey)) return 1;
  CInterfacePtr<IPack> orders;
  if (comFailed(sortOption->getPack(kOrdersKey, &orders))) return 0;
  if (!packHasKey(orders, key)) return 1;
  unsigned count = 0;
  if (comFailed(orders->getLongArray(key, nullptr, &count))) return 0;
  stored->assign(count, 0);
  if (count && comFailed(orders->getLongArray(key, stored->data(), &count))) return 0;
  stored->resize(std::min<size_t>(count, stored->size()));
  *found = true;
  return 1;
}

// The stored order less the IDs gone from the table, then the table's IDs
// it lacks, each once.
std::vector<int> reconcile(const std::vector<int>& stored, const std::vector<int>& tableOrder) {
  const std::set<int> present(tableOrder.begin(), tableOrder.end());
  std::set<int> placed;
  std::vector<int> order;
  for (int id : stored) {
    if (present.count(id) && placed.insert(id).second) order.push_back(id);
  }
  for (int id : tableOrder) {
    if (placed.insert(id).second) order.push_back(id);
  }
  return order;
}

}  // namespace

int getUnsortedStringEnumIDs(IStringListTable* table, std::vector<int>* ids) {
  ids->clear();
  int count = 0;
  if (comFailed(table->countEntries(&count))) return 0;
  for (int index = 0; index < count; ++index) {
    int id = 0, inLanguage = 0;
    CXString text;
    if (comFailed(table->getIndEntry(index, 0, &id, &text, &inLanguage))) return 0;
    ids->push_back(id);
  }
  return 1;
}

int computeStringEnumOrder(IStringListTable* table, IPack* sortOption, unsigned language, std::vector<int>* ids,
                           int32* sortType) {
  *sortType = kStringEnumSortShared;
  if (!getUnsortedStringEnumIDs(table, ids)) return 0;
  int stored = kStringEnumSortShared;
  if (!sortOption || (packHasKey(sortOption, kSortTypeKey) && comFailed(sortOption->getLong(kSortTypeKey, &stored))))
    return sortOption ? 0 : 1;
  if (stored == kStringEnumSortAlphabetical) {
    std::stable_sort(ids->begin(), ids->end(),
                     [&](int a, int b) { return nameLessThan(table, language, a, b); });
    *sortType = stored;
    return 1;
  }
  if (stored != kStringEnumSortShared && stored != kStringEnumSortPerLanguage) return 1;
  std::vector<int> order;
  bool found = false;
  if (!readStoredOrder(sortOption, stored == kStringEnumSortShared ? 0 : language, &order, &found)) return 0;
  if (!found) return 1;
  *ids = reconcile(order, *ids);
  *sortType = stored;
  return 1;
}
