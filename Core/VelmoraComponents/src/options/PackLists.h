// Walking and building the list packs of the role and user-context forms:
// lists of record packs read and written item by item. Each returns 1 on
// success and 0 at the first failing step, with the error on the thread.

#ifndef PACK_LISTS_H
#define PACK_LISTS_H

#include "CInterfacePtr.h"
#include "IPack.h"
#include "common/ComponentCalls.h"
#include "comsComponentsFactory.h"

// Calls `read(item)` for each nested pack of the list pack `list`, in order.
template <class Read>
int forEachListPack(IPack* list, Read read) {
  unsigned count = 0;
  if (!succeeded(list->countItems(&count))) return 0;
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> item;
    if (!succeeded(list->getIndPack(i, &item)) || !read(static_cast<IPack*>(item))) return 0;
  }
  return 1;
}

// A new list pack of `count` items, item `i` made by `write(i, &item)`,
// with one reference for the caller.
template <class Write>
int newListPack(unsigned count, Write write, IPack** out) {
  CInterfacePtr<IPack> list;
  if (!succeeded(createListPackInstance(&list))) return 0;
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> item;
    if (!write(i, &item) || !succeeded(list->appendPack(item))) return 0;
  }
  *out = list.detach();
  return 1;
}

#endif  // PACK_LISTS_H
