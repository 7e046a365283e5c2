// Helpers on packs: moving them through data streams (IDataStream.h) and
// dumping them, for pack handles (upkPack.h) and pack objects (IPack.h)
// alike, and copying and comparing entries of pack objects.
//
// A stream written here holds exactly one pack, in the big-endian external
// form, and nothing else: the reader takes the stream's whole size as the
// pack's size and assumes the external form.
//
// Every function but the dumps returns 1 on success and 0 on failure,
// recording the error in the calling thread's error state (uerErrors.h).

#ifndef C_PACK_UTILS_H
#define C_PACK_UTILS_H

#include <functional>

#include "OrvanGUID.h"
#include "OrvanTypes.h"

class IDataStream;
class IPack;

class CPackUtils {
 public:
  CPackUtils() = delete;

  // Converts the pack to the external form, sizes the stream to it, writes it
  // from position 0, flushes the stream and converts the pack back, so that
  // the pack ends as it was. Returns 1 when the conversions and all stream
  // calls succeeded. A pack that cannot be converted (upkSwap) is not written.
  static int writePackToDataStream(unsigned char** pack, IDataStream* stream);
  // The same for a pack object, without the flush.
  static int writePackToDataStream(IPack* pack, IDataStream* stream);

  // Reads the whole stream (at least 1 byte, less than 0xFFFFFFFF) into a new
  // pack and converts it to host order. On failure *out is null and the
  // result 0 (error 1003 for a size out of range).
  static int readPackFromDataStream(IDataStream* stream, unsigned char*** out);
  // The same into a new pack object made through the components factory
  // (comsComponentsFactory.h), with one reference for the caller.
  static int readPackFromDataStream(IDataStream* stream, IPack** out);
  // What a stored reference does with its stored bytes: reads the whole
  // stream into a new pack and, when `accept` takes it, disposes of
  // `*held` and holds the new pack there. A pack refused, or a stream that
  // is null or cannot be read, leaves `*held` as it was; 0 then.
  static int replacePackFromDataStream(IDataStream* stream, const std::function<bool(unsigned char**)>& accept,
                                       unsigned char*** held);

  // The debug dump of the pack (dbgDumpPack, dbgDebug.h); a pack object
  // without contents has nothing to dump.
  static void dumpPack(unsigned char** pack);
  static void dumpPack(IPack* pack);
};

// Whether the record pack object holds an item under `key`: 1 or 0. Asking
// first lets callers read optional items without leaving an error behind
// for an absent one.
int packHasKey(IPack* pack, u32 key);

// Copy the value under `sourceKey` of `source` to `targetKey` of `target`
// (putting a record item): as text ('UChr', 'text' or 'Long' items), as a
// 32-bit integer, as a GUID, as an array of 32-bit integers (the widening of
// IPack::getLongArray) or as a nested pack. When the source has no such key,
// the target's key is removed, if it has one, and the result is 1.
int copyStringEntry(IPack* source, u32 sourceKey, IPack* target, u32 targetKey);
int copyInt32Entry(IPack* source, u32 sourceKey, IPack* target, u32 targetKey);
int copyGUIDEntry(IPack* source, u32 sourceKey, IPack* target, u32 targetKey);
int copyInt32ArrayEntry(IPack* source, u32 sourceKey, IPack* target, u32 targetKey);
int copyPackEntry(IPack* source, u32 sourceKey, IPack* target, u32 targetKey);

// In the list pack `entries` of record packs that name a field by its GUID
// under `fieldKey` and may hold its value under `valueKey`: the first entry
// of `field` that holds a value is handed to `take` (which may change it,
// and whose failure fails the call), and *settled becomes a new list of the
// other fields' entries, in their order, with that one last; the other
// entries of `field` are left out, with a value or without. Without an
// entry of `field` that holds a value *settled is null and nothing is
// called.
int settleFieldEntry(IPack* entries, u32 fieldKey, u32 valueKey, const _GUID& field,
                     const std::function<int(IPack* entry)>& take, IPack** settled);

// Whether two record (list) pack objects hold the same items: 1 or 0, with
// no error recorded. Two null packs, or two packs without contents, are
// the same. Records match when every item of the first has an item of the
// same key, type and data in the second, in any order; lists when their
// items match position by position. Nested packs ('reco' and 'list' items)
// are compared by the same rules, other items by their bytes. A damaged pack
// is the same as no other. The third argument has no effect.
int isSameRecordPack(IPack* first, IPack* second, int unused = 0);
int isSameListPack(IPack* first, IPack* second, int unused = 0);

#endif  // C_PACK_UTILS_H
