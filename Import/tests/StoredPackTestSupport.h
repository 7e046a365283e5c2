// What the tests of stored references share: the keys of a record pack in
// its stream form, in stored order, and a pack in stream form made of
// items given by key, type and bytes, so that a test can hand a store
// packs that no reference of it would write.

#ifndef IMPORT_TESTS_STORED_PACK_TEST_SUPPORT_H
#define IMPORT_TESTS_STORED_PACK_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "CPackUtils.h"
#include "TestStreams.h"
#include "upkPack.h"

// One item: key, then item type and data bytes.
typedef std::vector<std::pair<u32, std::pair<u32, std::string>>> tStoredPackItems;

// The stored pack of `bytes`: its keys in order; none when it is no pack.
inline std::vector<std::string> keysOf(const std::string& bytes) {
  MemoryStream stream;
  stream.bytes = bytes;
  unsigned char** pack = nullptr;
  std::vector<std::string> keys;
  if (!CPackUtils::readPackFromDataStream(&stream, &pack)) return keys;
  for (u32 index = 0;; ++index) {
    u32 key = 0;
    if (!upkRecGetIndKey(pack, index, &key)) break;
    keys.push_back({char(key >> 24), char(key >> 16), char(key >> 8), char(key)});
  }
  upkDispose(pack);
  return keys;
}

// A pack of the given items in stream form.
inline std::string packOf(const tStoredPackItems& items) {
  unsigned char** pack = nullptr;
  EXPECT_TRUE(upkNewRec(&pack));
  for (const auto& [key, typed] : items) {
    EXPECT_TRUE(upkRecPutPtr(pack, key, typed.first, typed.second.data(), u32(typed.second.size())));
  }
  MemoryStream stream;
  EXPECT_TRUE(CPackUtils::writePackToDataStream(pack, &stream));
  upkDispose(pack);
  return stream.bytes;
}

#endif  // IMPORT_TESTS_STORED_PACK_TEST_SUPPORT_H
