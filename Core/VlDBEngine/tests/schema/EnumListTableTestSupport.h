// A table's browsing parts as a sort index sees them, with the value list
// of one string-enumeration field that an open catalog's layout would give
// (a catalog that is not open has none): the value IDs in order, their
// names and the list's sort type. It can also report another index type
// for every field, or lack its private part.

#ifndef VLDBENGINE_TESTS_ENUM_LIST_TABLE_TEST_SUPPORT_H
#define VLDBENGINE_TESTS_ENUM_LIST_TABLE_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "CInterfacePtr.h"
#include "ITable.h"

// The private operations other than the sort information.
#define ENUM_LIST_PRIVATE_OPERATIONS(X)                                                         \
  X(search_alreadyLocked, (IQuery * query, IIDList * found), (query, found))                    \
  X(findAll_alreadyLocked, (IIDList * found), (found))                                          \
  X(getRecord_alreadyLocked, (int id, IIDList* fields, IRecord** record, int searchInProgress), \
    (id, fields, record, searchInProgress))                                                     \
  X(createResult, (CSingleCondition & condition, CSingleResult * result), (condition, result))  \
  X(migrate_alreadyLocked, (IProgress * progress), (progress))

class EnumListTable : public ITableBrowsing, public ITableBrowsingPrivate {
 public:
  // Over the table's own parts, giving `order` as the value list of field
  // `field`.
  EnumListTable(ITableBrowsing* browsing, ITableBrowsingPrivate* part, unsigned field, std::vector<int> order)
      : enumField(field), enumOrder(std::move(order)), m_browsing(browsing), m_private(part) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid == IID_ITableBrowsing) *out = static_cast<ITableBrowsing*>(this);
    if (iid == IID_ITableBrowsingPrivate && withPrivate) *out = static_cast<ITableBrowsingPrivate*>(this);
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }

#define ENUM_LIST_FORWARD_BROWSING(name, parameters, arguments) \
  tResultCode name parameters override { return m_browsing->name arguments; }
  ITABLEBROWSING_OPERATIONS(ENUM_LIST_FORWARD_BROWSING)
#undef ENUM_LIST_FORWARD_BROWSING
#define ENUM_LIST_FORWARD_PRIVATE(name, parameters, arguments) \
  tResultCode name parameters override { return m_private->name arguments; }
  ENUM_LIST_PRIVATE_OPERATIONS(ENUM_LIST_FORWARD_PRIVATE)
#undef ENUM_LIST_FORWARD_PRIVATE

  tResultCode getSortIndexInfo_alreadyLocked(unsigned fieldID, tFieldType* type, tSortIndexType* sortType,
                                             tStringEnumSortType* enumSortType, CStdVector<int>* valueIDs,
                                             CStdMap<int, CXString>* valueNames) override {
    const tResultCode result =
        m_private->getSortIndexInfo_alreadyLocked(fieldID, type, sortType, enumSortType, valueIDs, valueNames);
    if (reportedType) *sortType = tSortIndexType(reportedType);
    if (fieldID != enumField) return result;
    if (valueIDs) {
      valueIDs->clear();
      valueIDs->addAll(enumOrder.data(), unsigned(enumOrder.size()));
    }
    if (enumSortType) *enumSortType = listSortType;
    if (valueNames) {
      valueNames->clear();
      for (const auto& [id, name] : names) valueNames->put(id, CXString(name.c_str()));
    }
    return result;
  }

  unsigned enumField;
  std::vector<int> enumOrder;
  std::map<int, std::string> names;
  tStringEnumSortType listSortType = 0;
  int reportedType = 0;
  int withPrivate = 1;

 private:
  CInterfacePtr<ITableBrowsing> m_browsing;
  CInterfacePtr<ITableBrowsingPrivate> m_private;
};

#endif  // VLDBENGINE_TESTS_ENUM_LIST_TABLE_TEST_SUPPORT_H
