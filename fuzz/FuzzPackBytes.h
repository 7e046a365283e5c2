// What the fuzz targets that deliver packs share: the pack of one message
// of their input.

#ifndef VELMORA_FUZZ_FUZZ_PACK_BYTES_H
#define VELMORA_FUZZ_FUZZ_PACK_BYTES_H

#include <cstddef>

#include "CInterfacePtr.h"
#include "FuzzCheck.h"
#include "IPack.h"
#include "comsComponentsFactory.h"

// The pack read from `length` bytes, null for none or unreadable bytes.
inline CInterfacePtr<IPack> fuzzPackOf(const unsigned char* bytes, size_t length) {
  CInterfacePtr<IPack> pack;
  if (!length) return pack;
  fuzzCheck(createPackInstance(&pack) == 0);
  if (pack->readFromBuffer(bytes, unsigned(length)) != 0) pack = nullptr;
  return pack;
}

#endif  // VELMORA_FUZZ_FUZZ_PACK_BYTES_H
