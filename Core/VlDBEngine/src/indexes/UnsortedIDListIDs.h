// The IDs of an unsorted ID list (IIDList.h) as a vector, for the engine's
// passes over what a collection holds.

#ifndef UNSORTED_ID_LIST_IDS_H
#define UNSORTED_ID_LIST_IDS_H

#include <algorithm>
#include <vector>

#include "IIDList.h"

// The IDs of `list`, in its order.
inline int listIDs(IUnsortedIDList* list, std::vector<int32>* ids) {
  int count = 0, got = 0;
  if (comFailed(list->countIDs(&count))) return 0;
  ids->assign(size_t(std::max(count, 0)), 0);
  if (count > 0 && comFailed(list->getIDs(0, count, ids->data(), &got))) return 0;
  ids->resize(size_t(std::max(got, 0)));
  return 1;
}

#endif  // UNSORTED_ID_LIST_IDS_H
