// The pack forms of queries and ID lists in tests: an object's pack through
// IObjectPack, reading one back, the keys of a record in stored order, and
// packs written byte by byte.

#ifndef ORVANCOMPONENTS_TESTS_OBJECT_PACK_TEST_SUPPORT_H
#define ORVANCOMPONENTS_TESTS_OBJECT_PACK_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "IObjectPack.h"
#include "IPack.h"
#include "OrvanComponentsTestSupport.h"
#include "PackItemsDump.h"
#include "comsComponentsFactory.h"

// `object` as IObjectPack.
inline CInterfacePtr<IObjectPack> objectPackOf(IUnknown* object) {
  CInterfacePtr<IObjectPack> objectPack;
  EXPECT_EQ(kcomSuccess, object->QueryInterface(IID_IObjectPack, reinterpret_cast<void**>(&objectPack)));
  return objectPack;
}

// The pack `object` gives.
inline tPackRef packOf(IUnknown* object) {
  tPackRef pack;
  EXPECT_EQ(kcomSuccess, objectPackOf(object)->getPack(&pack));
  return pack;
}

// `object`'s initFromPack.
inline tResultCode loadPack(IUnknown* object, IPack* pack) { return objectPackOf(object)->initFromPack(pack); }

// The keys of a record pack, in stored order.
inline std::vector<std::string> keysOf(IPack* record) {
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, record->countItems(&count));
  std::vector<std::string> keys;
  for (unsigned i = 0; i < count; ++i) {
    unsigned key = 0;
    EXPECT_EQ(kcomSuccess, record->getIndKey(i, &key));
    keys.push_back(packdump::codeText(key));
  }
  return keys;
}

// A pack of `type` holding the given 32-bit words (host order) behind its
// type word.
inline tPackRef packOfWords(unsigned type, const std::vector<u32>& words) {
  tPackRef pack;
  EXPECT_EQ(kcomSuccess, createPackInstanceByPointer(type, reinterpret_cast<const unsigned char*>(words.data()),
                                                     int(words.size() * sizeof(u32)), &pack));
  return pack;
}

#endif  // ORVANCOMPONENTS_TESTS_OBJECT_PACK_TEST_SUPPORT_H
