// Packs: the system's serialised container, held in memory handles
// (ommMemory.h). The layout, the item types, the validity rules and the
// byte-order conversion are described in Core/OrvanLib/doc/pack_format.md.
//
// A pack handle holds a typed block in host byte order: a type word, then
// data of that type. Record packs ("reco"_4cc) hold items under unique keys,
// list packs ("list"_4cc) items by position (0-based); a block of any other
// type holds the data of a single item. Keys and types are four-character
// codes (FourCharCode.h). Whoever creates a pack owns it and frees it with
// upkDispose; every function that hands out a new pack or handle gives its
// ownership to the caller.
//
// Packs arrive from files and the network: every function checks each item
// it meets against the pack's bytes and never reads outside them.
//
// Functions return 1 on success and 0 on failure, recording the error in the
// calling thread's error state (uerErrors.h):
// - 1003: misuse of the format or a damaged pack: a handle that is not a pack
//   of the needed kind (fewer than 4 bytes, a record or list of fewer than 8,
//   or another type), an index at or beyond the count, a missing key where
//   the item is required, a destination too small, an item that does not lie
//   within the pack, nesting deeper than kupkMaxNesting. When a key or an
//   item type is at fault, the parameter is its key text (upkKeyText).
// - 1000: out of memory, or a pack that would outgrow kommMaxHandleSize.
// - 1004: a locked pack that would have to move (list growth, deletes).
// A failed operation leaves the pack unchanged.
//
// No locking: a pack is used by one thread at a time. Functions that hold a
// pointer into a pack lock its handle meanwhile and restore the lock state
// they found.

#ifndef UPK_PACK_H
#define UPK_PACK_H

#include "FourCharCode.h"
#include "OrvanGUID.h"
#include "OrvanTypes.h"

class CXString;
struct uisString255;

// Packs nest at most this many levels below the outermost one. Deeper packs
// are taken as damaged, so that no walk over a hostile pack can exhaust the
// stack.
constexpr u32 kupkMaxNesting = 128;

// Called once per item by upkRecEnumerate and upkListEnumerate with the key
// (records) or the index (lists), the item type, and the item's data and its
// size; for a nested pack ('reco' and 'list' items) the address of the item's
// type word and the data size plus 4, so that the procedure receives a whole
// pack. `refCon` is the caller's; clearing *more, or returning 0, ends the
// walk.
typedef int (*upkEnumerateProc)(u32 keyOrIndex, u32 type, u32 size, const void* data, void* refCon,
                                unsigned char* more);

extern "C" {

// The key text form of a code, used as the parameter of error 1003: the four
// characters from the most significant byte on, between single quotes, each
// byte below 32 written as \x and two lower-case hexadecimal digits (bytes
// from 128 on become the characters of the same number).
void upkKeyText(u32 key, CXString* out);

// ---- Creating and inspecting

int upkNewRec(unsigned char*** out);
int upkNewList(unsigned char*** out);
// A typed block of `type` holding a copy of `size` bytes.
int upkNewFromPtr(u32 type, const void* data, u32 size, unsigned char*** out);
int upkNewFromHdl(u32 type, unsigned char** data, unsigned char*** out);
// Frees the pack; null is allowed. Returns 1.
int upkDispose(unsigned char** pack);

int upkGetType(unsigned char** pack, u32* type);
// The size of the data behind the type word. On error *size is the raw
// handle size.
int upkGetSize(unsigned char** pack, u32* size);
// Copies the data behind the type word when *size is at least its size, and
// sets *size and *type.
int upkGetPtr(unsigned char** pack, u32* type, void* destination, u32* size);
int upkGetHdl(unsigned char** pack, u32* type, unsigned char*** out);
// The count word of a record or list pack.
int upkCountItems(unsigned char** pack, u32* count);

// ---- Record packs
//
// Storing under a key replaces the item of that key: in place when the data
// size is unchanged, otherwise the item moves behind all others. A put
// succeeds on a locked pack, whose data may then move; the lock state is
// restored. `data` may point into the pack itself.

int upkRecPutPtr(unsigned char** pack, u32 key, u32 type, const void* data, u32 size);
int upkRecPutHdl(unsigned char** pack, u32 key, u32 type, unsigned char** data);
// A nested pack: item type = its type word, data = the bytes behind it.
int upkRecPutPack(unsigned char** pack, u32 key, unsigned char** nested);
// The same from a pack's bytes, `size` counting the type word (at least 4).
int upkRecPutPackPtr(unsigned char** pack, u32 key, const void* nested, u32 size);
// 'Bool': one byte, the low byte of `value`.
int upkRecPutBool(unsigned char** pack, u32 key, int value);
int upkRecPutLong(unsigned char** pack, u32 key, int32 value);
int upkRecPutDouble(unsigned char** pack, u32 key, double value);
int upkRecPutInt64(unsigned char** pack, u32 key, int64 value);
int upkRecPutGUID(unsigned char** pack, u32 key, const _GUID& value);
// 'text': the Pascal string's bytes without the length byte.
int upkRecPutPString(unsigned char** pack, u32 key, const unsigned char* pascal);
// 'UChr': the counted string's units.
int upkRecPutIsoString(unsigned char** pack, u32 key, const uisString255* string);
// 'UChr': the units before the terminating 0 unit.
int upkRecPutUString(unsigned char** pack, u32 key, const u16* string);
// 'UChr': the text's units; a text in the error state is error 1003.
int upkRecPutCXString(unsigned char** pack, u32 key, const CXString& text);

// *has is 1 when an item has the key; fails only for a pack that is no
// record or is damaged.
int upkRecHasKey(unsigned char** pack, u32 key, unsigned char* has);
// The key of the item at `index` in stored order.
int upkRecGetIndKey(unsigned char** pack, u32 index, u32* key);
// `type` and `size` may each be null.
int upkRecGetItemInfo(unsigned char** pack, u32 key, u32* type, u32* size);
// As upkRecGetItemInfo, and *data (when not null) where the item's data
// lies in the pack, for reading until the pack next changes.
int upkRecGetItemView(unsigned char** pack, u32 key, u32* type, u32* size, const unsigned char** data);
// Copies the item's data when *size is at least its size; sets *size and
// *type. REQUIRES: `destination` is not null.
int upkRecGetPtr(unsigned char** pack, u32 key, u32* type, void* destination, u32* size);
// A new handle holding the item's data; `type` may be null.
int upkRecGetHdl(unsigned char** pack, u32 key, u32* type, unsigned char*** out);
// A new typed block of the item's type and data: a nested pack for 'reco'
// and 'list' items, a one-item block otherwise.
int upkRecGetPack(unsigned char** pack, u32 key, unsigned char*** out);

// Copy the item's data into the variable: the item must exist and be no
// larger than the variable, whose leading bytes a smaller item fills; the
// item type is not checked.
int upkRecGetBool(unsigned char** pack, u32 key, unsigned char* value);
int upkRecGetLong(unsigned char** pack, u32 key, int32* value);
int upkRecGetDouble(unsigned char** pack, u32 key, double* value);
int upkRecGetInt64(unsigned char** pack, u32 key, int64* value);
int upkRecGetGUID(unsigned char** pack, u32 key, _GUID* value);

// 'UChr': the units; 'text': the bytes read as UTF-8; 'Long': the first
// value as signed decimal text. Other types return 0 without an error.
int upkRecGetCXString(unsigned char** pack, u32 key, CXString* out);
// A new NUL-terminated copy of a 'UChr' item (other types: 0 without an
// error), freed with uStringDispose (uStringUtils.h).
int upkRecGetUString(unsigned char** pack, u32 key, u16** out);
// A Pascal string in `buffer` of `bufferSize` bytes (length byte included):
// from 'UChr' the first 256 units in UTF-8, cut at a character to
// bufferSize - 1 bytes; from 'text' at most bufferSize - 1 bytes as they
// are. Other types: 0 without an error. REQUIRES: bufferSize >= 1.
int upkRecGetPString(unsigned char** pack, u32 key, u32 bufferSize, unsigned char* buffer);

// A missing key succeeds and changes nothing.
int upkRecDeleteItem(unsigned char** pack, u32 key);

// Calls `proc` for each item of the record pack at `bytes` (`size` bytes, in
// host order) in stored order, as long as it returns non-zero and leaves the
// continue flag set. Returns the last result of `proc` (1 without items), or
// 0 after error 1003 (fewer than 8 bytes, not a record, an item outside the
// bytes).
int upkRecEnumerate(const void* bytes, u32 size, upkEnumerateProc proc, void* refCon);

// Answers for one key of a record pack, with the caller's `refCon`, whether
// upkRecKeepItems keeps its item: 1 keeps it, 0 leaves it out, -1 (the
// procedure having recorded its error) fails the call.
typedef int (*upkKeepProc)(u32 key, void* refCon);

// Makes the record pack at `bytes` (`size` bytes, host order, writable) the
// pack of the items that `keep` keeps, in place: each kept item moves once
// towards the front, in stored order and with its bytes as they are, and
// the count is set; *length receives the pack's new length, and the bytes
// behind it are left as they were (the owner shrinks its block). The data
// of an item left out is never read, so keeping a few fields of a large
// record costs the fields, not the record. `keep` is asked once per item,
// in stored order, before anything moves: a failure (1003 as
// upkRecEnumerate reports it, 1000 when memory runs out, or the
// procedure's) leaves the bytes unchanged.
int upkRecKeepItems(void* bytes, u32 size, upkKeepProc keep, void* refCon, u32* length);

// ---- List packs
//
// An insert before index `count`, or at any index into an empty list,
// appends. Growth does not unlock the pack: a locked pack that would have to
// move fails with error 1004.

int upkListAppendPtr(unsigned char** pack, u32 type, const void* data, u32 size);
int upkListInsertPtr(unsigned char** pack, u32 index, u32 type, const void* data, u32 size);
int upkListAppendHdl(unsigned char** pack, u32 type, unsigned char** data);
int upkListAppendPack(unsigned char** pack, unsigned char** nested);
int upkListInsertPack(unsigned char** pack, u32 index, unsigned char** nested);
// `size` counts the type word (at least 4).
int upkListAppendPackPtr(unsigned char** pack, const void* nested, u32 size);
int upkListInsertPackPtr(unsigned char** pack, u32 index, const void* nested, u32 size);
// 'UChr' items of the text's units; a text in the error state is error 1003.
int upkListAppendString(unsigned char** pack, const CXString& text);
int upkListInsertString(unsigned char** pack, u32 index, const CXString& text);
// One 'UChr' item per counted string, all or none.
int upkListAppendIsoStringList(unsigned char** pack, const uisString255* const* strings, u32 count);

// Sets *type and *size; with a destination, *size must be at least the
// item's size and the data is copied.
int upkListGetIndPtr(unsigned char** pack, u32 index, u32* type, void* destination, u32* size);
int upkListGetIndHdl(unsigned char** pack, u32 index, u32* type, unsigned char*** out);
int upkListGetIndPack(unsigned char** pack, u32 index, unsigned char*** out);
int upkListDeleteItem(unsigned char** pack, u32 index);
// As upkRecEnumerate, for a list pack, with the index in place of the key.
int upkListEnumerate(const void* bytes, u32 size, upkEnumerateProc proc, void* refCon);

// ---- Whole packs

// Converts the pack between host order and the big-endian external form:
// with `toHost` non-zero the pack is in the external form and ends in host
// order, with 0 the reverse. A nested pack is converted at every depth. An
// item type the conversion does not know ('PACK' included) is error 1003
// naming the type; a data size that breaks its type's size rule fails
// without an error. The whole pack is checked before any byte is changed, so
// a failure leaves it unchanged.
int upkSwap(unsigned char** pack, int toHost);

// Whether `length` bytes in either byte order are a pack: their first word is
// one of the known item types, in host order or reversed (*otherOrder tells
// which), and the block is valid in that order (and, reversed, convertible).
// Records no error; the bytes are not changed. Returns 1 for a pack.
int upkDetect(const void* bytes, u32 length, unsigned char* otherOrder);

// Fixes wrong item counts of the pack and of every pack nested in it, when
// the items walk exactly to the end of their pack; every item stays in
// place. *changed tells whether a count was set. A valid pack, or a block
// that is neither record nor list, succeeds unchanged. A record whose items
// do not walk to its end fails with error 1003; a list then keeps its count.
int upkRepair(unsigned char** pack, unsigned char* changed);

}  // extern "C"

// upkRecEnumerate (`record`) or upkListEnumerate with a callable
// visit(keyOrIndex, type, size, data, more), returning non-zero to go on, in
// place of a procedure and its reference value.
template <class Visit>
int upkEnumerateWith(bool record, const void* bytes, u32 size, Visit visit) {
  const upkEnumerateProc proc = [](u32 keyOrIndex, u32 type, u32 itemSize, const void* data, void* refCon,
                                   unsigned char* more) -> int {
    return (*static_cast<Visit*>(refCon))(keyOrIndex, type, itemSize, static_cast<const unsigned char*>(data), more);
  };
  return (record ? upkRecEnumerate : upkListEnumerate)(bytes, size, proc, &visit);
}

// upkRecKeepItems with a callable keep(key) in place of a procedure and
// its reference value.
template <class Keep>
int upkRecKeepItemsWith(void* bytes, u32 size, Keep keep, u32* length) {
  const upkKeepProc proc = [](u32 key, void* refCon) -> int { return (*static_cast<Keep*>(refCon))(key); };
  return upkRecKeepItems(bytes, size, proc, &keep, length);
}

#endif  // UPK_PACK_H
