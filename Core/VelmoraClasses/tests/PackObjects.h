// New empty pack objects of the components factory, for tests that build
// trees of options.

#ifndef VELMORA_CLASSES_TESTS_PACK_OBJECTS_H
#define VELMORA_CLASSES_TESTS_PACK_OBJECTS_H

#include <gtest/gtest.h>

#include "CInterfacePtr.h"
#include "IPack.h"
#include "comsComponentsFactory.h"

inline CInterfacePtr<IPack> newRec() {
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&pack));
  return pack;
}

inline CInterfacePtr<IPack> newList() {
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(kcomSuccess, createListPackInstance(&pack));
  return pack;
}

#endif  // VELMORA_CLASSES_TESTS_PACK_OBJECTS_H
