// The record pack (upkPack.h) a plug-in keeps as the binary value of one of
// its options (intf_IOptions.h): written in stream byte order, and the
// stored bytes, in either byte order, read back into a pack in host order. Header-only, so that the plug-ins
// reading their settings this way need no library of their own for it.

#ifndef STORED_OPTION_PACK_H
#define STORED_OPTION_PACK_H

#include <vector>

#include "CPackOwner.h"
#include "FourCharCode.h"
#include "intf_IOptions.h"
#include "ommMemory.h"
#include "ummHandles.h"
#include "upkPack.h"

// Reads the value of option `id` into `pack` (which is emptied first).
// *present tells whether the option has a value at all. 1 with a record
// pack; 0, with `pack` empty, when there is no value, it cannot be read or
// its bytes are no record pack. Records no error of its own; the caller
// silences those of the option store where a missing value is usual.
inline int readOptionRecordPack(IOptions* options, const _GUID& id, CPackOwner* pack, bool* present) {
  pack->reset();
  int has = 0;
  unsigned size = 0, got = 0;
  *present = options->optionHasValue(id, &has) == kcomSuccess && has;
  if (!*present || options->getOptionBinaryValueSize(id, &size) != kcomSuccess || size == 0) return 0;
  std::vector<unsigned char> bytes(size);
  unsigned char otherOrder = 0;
  unsigned char** handle = nullptr;
  if (options->getOptionBinaryValue(id, bytes.data(), size, &got) != kcomSuccess || got != size ||
      !upkDetect(bytes.data(), size, &otherOrder) || !ummNewHdlFromPtr(bytes.data(), size, &handle)) {
    return 0;
  }
  pack->reset(handle);
  u32 type = 0;
  if ((!otherOrder || upkSwap(pack->pack, 1)) && upkGetType(pack->pack, &type) && type == "reco"_4cc) return 1;
  pack->reset();
  return 0;
}

// Stores `pack` as the value of option `id` in stream byte order, which
// leaves the pack itself swapped. 1 when stored.
inline int writeOptionRecordPack(IOptions* options, const _GUID& id, unsigned char** pack) {
  if (!upkSwap(pack, 0)) return 0;
  const CommHdlLock bytes(pack);
  return options->setOptionBinaryValue(id, bytes.data(), ommGetHdlSize(pack)) == kcomSuccess;
}

#endif  // STORED_OPTION_PACK_H
