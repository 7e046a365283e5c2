// Record-ID lists in tests: lists made through the components factory
// from IDs, and the IDs a list holds.

#ifndef ORVANCOMPONENTS_TESTS_ID_LIST_TEST_SUPPORT_H
#define ORVANCOMPONENTS_TESTS_ID_LIST_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <vector>

#include "CInterfacePtr.h"
#include "IIDList.h"
#include "comsComponentsFactory.h"

typedef std::vector<int> tIDs;
typedef CInterfacePtr<IIDList> tListRef;
typedef CInterfacePtr<IUnsortedIDList> tUnsortedRef;

// A sorted list made from `ids`.
inline tListRef sortedList(tIDs ids) {
  tListRef list;
  EXPECT_EQ(kcomSuccess, createMemIDListInstanceFromIDs(ids.data(), unsigned(ids.size()), &list));
  return list;
}

// An unsorted list holding `ids` in their order.
inline tUnsortedRef unsortedList(tIDs ids) {
  tUnsortedRef list;
  EXPECT_EQ(kcomSuccess, createUnsortedMemIDListInstance(&list));
  EXPECT_EQ(kcomSuccess, list->appendIDs(ids.data(), int(ids.size())));
  return list;
}

// The IDs of a list (IIDList or IUnsortedIDList, or a smart pointer to
// one), read at once.
template <class List>
tIDs idsOf(const List& list) {
  int count = -1, got = -1;
  EXPECT_EQ(kcomSuccess, list->countIDs(&count));
  tIDs ids(size_t(count > 0 ? count : 0));
  EXPECT_EQ(kcomSuccess, list->getIDs(0, count, ids.data(), &got));
  EXPECT_EQ(count, got);
  return ids;
}

#endif  // ORVANCOMPONENTS_TESTS_ID_LIST_TEST_SUPPORT_H
