// Plain values that the compound-file interfaces hand out: the FILETIME of
// directory entries (100-nanosecond units since 1601-01-01, as its low and
// high 32-bit halves), the element description that `stat` fills, and the
// descriptions of properties and property sets that their enumerators
// deliver.

#ifndef SST_TYPES_H
#define SST_TYPES_H

#include "CXString.h"
#include "OrvanGUID.h"
#include "OrvanTypes.h"

struct tSST_Filetime {
  u32 low = 0;
  u32 high = 0;
};

// Element types of directory entries, as the file holds them.
constexpr u32 kSSTTypeStorage = 1;
constexpr u32 kSSTTypeStream = 2;
constexpr u32 kSSTTypeRoot = 5;

// Open-mode bits of the entry points and of openStream: either of the first
// two makes the storage and its streams writable; the create bit lays a new
// empty file down first.
constexpr u32 kSSTModeWrite = 0x1;
constexpr u32 kSSTModeReadWrite = 0x2;
constexpr u32 kSSTModeCreate = 0x1000;

// What IStructStorage::stat reports; a new record is empty and all zero.
class CStatStg {
 public:
  CXString name;
  u32 type = 0;
  u64 size = 0;
  tSST_Filetime modified;
  tSST_Filetime created;
  tSST_Filetime accessed;
  u32 mode = 0;
  u32 locksSupported = 0;
  _GUID clsid{};
  u32 stateBits = 0;
  u32 reserved = 0;
};

// One property of a property set, as its enumerator lists it.
class CStatPropStg {
 public:
  CXString name;
  u32 propid = 0xFFFFFFFF;
  u32 type = 1;
};

// A property set's description. Nothing fills it: the enumerator of a
// storage's property sets, whose records these are, is not provided.
class CStatPropSetStg {
 public:
  _GUID fmtid{};
  _GUID clsid{};
  u32 flags = 0;
  tSST_Filetime modified;
  tSST_Filetime created;
  tSST_Filetime accessed;
};

#endif  // SST_TYPES_H
