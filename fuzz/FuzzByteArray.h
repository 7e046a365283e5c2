// A fuzzer's input as the byte array the class library's values read.

#ifndef VELMORA_FUZZ_FUZZ_BYTE_ARRAY_H
#define VELMORA_FUZZ_FUZZ_BYTE_ARRAY_H

#include <cstddef>
#include <cstring>

#include "CStdArray.h"
#include "FuzzCheck.h"

inline void fuzzByteArray(const unsigned char* data, size_t size, CStdArray<unsigned char>* bytes) {
  fuzzCheck(bytes->initialize(u32(size)) == 1);
  if (size) std::memcpy(bytes->elements, data, size);
}

#endif  // VELMORA_FUZZ_FUZZ_BYTE_ARRAY_H
