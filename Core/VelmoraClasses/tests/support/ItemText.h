// An item's field as text, for comparing in tests of the class library and
// of the programs that use it.

#ifndef VELMORA_CLASSES_TESTS_ITEM_TEXT_H
#define VELMORA_CLASSES_TESTS_ITEM_TEXT_H

#include <gtest/gtest.h>

#include <string>

#include "CItem.h"
#include "CXString.h"
#include "TestErrors.h"

// The item's text of `field`, "<none>" when it has no value.
inline std::string textIn(CItem* item, const _GUID& field) {
  int has = 0;
  CXString text;
  EXPECT_EQ(1, item->hasValue(field, &has)) << takeError();
  if (!has) return "<none>";
  EXPECT_EQ(1, item->getStringValue(field, &text)) << takeError();
  return text.getUTF8String();
}

#endif  // VELMORA_CLASSES_TESTS_ITEM_TEXT_H
