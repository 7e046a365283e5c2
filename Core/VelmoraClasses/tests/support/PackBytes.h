// The bytes of a pack object as they stand, for tests that compare packs
// or keep a pack's bytes to compare it later.

#ifndef PACK_BYTES_H
#define PACK_BYTES_H

#include <gtest/gtest.h>

#include <vector>

#include "IPack.h"

inline std::vector<unsigned char> bytesOf(IPack* pack) {
  unsigned size = 0;
  const unsigned char* data = nullptr;
  EXPECT_EQ(kcomSuccess, pack->getSize(&size));
  if (!size) return {};
  EXPECT_EQ(kcomSuccess, pack->getPtr(&data));
  std::vector<unsigned char> bytes(data, data + size);
  pack->releasePtr();
  return bytes;
}

#endif  // PACK_BYTES_H
