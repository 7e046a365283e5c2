// Reading and writing the sub-pack at an option path (CUtils.h). A plain
// pack is read in its bytes in place, so that only the answer becomes a
// pack object; change-tracking packs, whose sub-packs are live nodes of
// their tree, and whatever the byte search cannot decide on are walked
// through IPack.

#include <cstring>
#include <vector>

#include "CInterfacePtr.h"
#include "CUtils.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "IRefPack.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"
#include "upkPack.h"

namespace {

typedef unsigned short tUnit;

constexpr u32 kRecord = "reco"_4cc;
constexpr u32 kList = "list"_4cc;
constexpr u32 kUnicode = "UChr"_4cc;
constexpr u32 kText = "text"_4cc;
constexpr u32 kLong = "Long"_4cc;
constexpr u32 kGUID = "gUid"_4cc;

// Packs nest no deeper than the pack format allows; a path that would go
// deeper (a write at ":::..." creates a level per key 0 without moving on)
// fails there.
constexpr unsigned kMaxDepth = kupkMaxNesting + 1;

// Whether the rest of a path names the pack reached.
bool atEnd(const tUnit* rest) { return rest[0] == 0 || (rest[0] == '/' && rest[1] == 0); }

struct tRecRefCon {
  explicit tRecRefCon(const tUnit* at) : cursor(at) {}
  const tUnit* cursor;
  unsigned key = 0;
  CInterfacePtr<IPack> result;
};

struct tListRefCon {
  explicit tListRefCon(const tUnit* at) : cursor(at) {}
  const tUnit* cursor;
  unsigned count = 0;
  CXString values[kmaxOptionPathSelectorKeys];
  unsigned keys[kmaxOptionPathSelectorKeys] = {};
  CInterfacePtr<IPack> result;
};

// Which selector keys one list entry has matched so far.
struct tMatchState {
  explicit tMatchState(const tListRefCon& list) : count(list.count), values(list.values), keys(list.keys) {}
  unsigned count;
  const CXString* values;
  const unsigned* keys;
  u32 matched[kmaxOptionPathSelectorKeys] = {};
  u32 allMatched = 0;
};

bool readSelector(const tUnit** cursor, unsigned* keys, CXString* values, unsigned* count) {
  return CUtils::optGetKeysValuesUnicode(cursor, keys, values, kmaxOptionPathSelectorKeys, count) != 0;
}

bool sameUnits(const CXString& value, const unsigned char* data, unsigned size) {
  if (size / 2 != value.length()) return false;
  for (u32 i = 0; i < value.length(); ++i) {
    tUnit unit;
    std::memcpy(&unit, data + 2 * i, 2);
    if (unit != value.charAt(i)) return false;
  }
  return true;
}

bool sameGUIDText(const _GUID& guid, const CXString& value) {
  return CXString(guid).equals(value, kStringCompareIgnoreCase);
}

bool sameDecimal(int32 number, const CXString& value) { return CXString(int(number)) == value; }

int traverseRecItemProc(u32 key, u32 type, u32 size, const void* data, void* context, unsigned char* more);

// One item of a list entry against the selector. Aborts (0) on an item of
// a kind the bytes cannot decide on, so that the walk through IPack does.
int findRecItemProc(u32 key, u32 type, u32 size, const void* data, void* context, unsigned char* more) {
  auto* const state = static_cast<tMatchState*>(context);
  unsigned i = 0;
  while (i < state->count && state->keys[i] != key) ++i;
  if (i == state->count) return 1;
  const auto* const bytes = static_cast<const unsigned char*>(data);
  bool matches;
  if (type == kUnicode) {
    matches = sameUnits(state->values[i], bytes, size);
  } else if (type == kGUID) {
    if (size < sizeof(_GUID)) return 0;
    _GUID guid;
    std::memcpy(&guid, bytes, sizeof guid);
    matches = sameGUIDText(guid, state->values[i]);
  } else if (type == kLong) {
    if (size < 4) return 0;
    int32 number;
    std::memcpy(&number, bytes, 4);
    matches = sameDecimal(number, state->values[i]);
  } else {
    return 0;
  }
  if (!matches) {
    *more = 0;
    return 1;
  }
  state->matched[i] = 1;
  unsigned set = 0;
  while (set < state->count && state->matched[set]) ++set;
  if (set == state->count) {
    state->allMatched = 1;
    *more = 0;
  }
  return 1;
}

// Reads the next key at the cursor and looks for it in the record pack.
int traverseRecord(tRecRefCon* context, const void* data, u32 size) {
  context->key = CUtils::optGetKeyUnicode(&context->cursor);
  return upkRecEnumerate(data, size, traverseRecItemProc, context);
}

int answer(const void* data, u32 size, IPack** result) {
  return createPackInstanceFromPtr(static_cast<const unsigned char*>(data), size, result);
}

int traverseListItemProc(u32, u32 type, u32 size, const void* data, void* context, unsigned char* more) {
  if (type != kRecord) return 1;
  auto* const list = static_cast<tListRefCon*>(context);
  tMatchState state(*list);
  if (!upkRecEnumerate(data, size, findRecItemProc, &state)) return 0;
  if (!state.allMatched) return 1;
  *more = 0;
  if (atEnd(list->cursor)) return answer(data, size, &list->result);
  tRecRefCon record(list->cursor);
  const int result = traverseRecord(&record, data, size);
  list->result = record.result;
  return result;
}

int traverseRecItemProc(u32 key, u32 type, u32 size, const void* data, void* context, unsigned char* more) {
  auto* const record = static_cast<tRecRefCon*>(context);
  if (key != record->key) return 1;
  *more = 0;
  if (type == kList) {
    tListRefCon list(record->cursor);
    if (!readSelector(&list.cursor, list.keys, list.values, &list.count)) return 0;
    if (list.count == 0) return answer(data, size, &record->result);
    if (!upkListEnumerate(data, size, traverseListItemProc, &list)) return 0;
    record->result = list.result;
    return 1;
  }
  if (type == kRecord) {
    if (atEnd(record->cursor)) return answer(data, size, &record->result);
    return traverseRecord(record, data, size);
  }
  return 0;
}

// The byte search of a plain root: 1 when it decided (with the answer in
// *result, or none), 0 when the walk through IPack must decide.
bool searchBytes(IPack* root, const tUnit* path, CInterfacePtr<IPack>& result) {
  tRecRefCon record(path);
  record.key = CUtils::optGetKeyUnicode(&record.cursor);
  const tPackEnumerateProc proc = [](unsigned key, unsigned type, unsigned size, const unsigned char* data,
                                     void* context, unsigned char* more) -> unsigned char {
    return traverseRecItemProc(key, type, size, data, context, more) ? 1 : 0;
  };
  if (comFailed(root->enumerateRec(proc, &record))) return false;
  result = record.result;
  return true;
}

// A change-tracking root is walked through IPack, never byte by byte.
bool isChangeTracking(IPack* pack) {
  IUnknown* refPack = nullptr;
  if (comFailed(pack->QueryInterface(IID_IRefPack, reinterpret_cast<void**>(&refPack)))) return false;
  refPack->Release();
  return true;
}

int pathFailed(const CXString& path) {
  CXString parameter = path;
  return uerNoErrorParam(kerrOptionPath, &parameter);
}

// The type of the item under `key`: the stored one, or for a missing key
// the kind that the rest of the path asks for.
bool itemType(IPack* pack, unsigned key, const tUnit* rest, bool* has, unsigned* type) {
  int present = 0;
  if (comFailed(pack->hasKey(key, &present))) return false;
  *has = present != 0;
  if (*has) {
    unsigned size = 0;
    return !comFailed(pack->getItemInfo(key, type, &size));
  }
  while (*rest == '/') ++rest;
  *type = *rest == '[' ? kList : kRecord;
  return true;
}

int getLocal(IPack* pack, const tUnit* cursor, IPack** result, unsigned depth);

// A selector read from a path, for the walks through IPack.
struct tSelector {
  unsigned keys[kmaxOptionPathSelectorKeys];
  CXString values[kmaxOptionPathSelectorKeys];
  unsigned count = 0;
};

// The first entry of `list` that the selector names, with its index, or
// no entry when none matches; 0 when an entry cannot be read.
int findEntry(IPack* list, const tSelector& selector, CInterfacePtr<IPack>& found, unsigned* index) {
  unsigned entries = 0;
  if (comFailed(list->countItems(&entries))) return 0;
  for (unsigned i = 0; i < entries; ++i) {
    CInterfacePtr<IPack> entry;
    if (comFailed(list->getIndPack(i, &entry))) return 0;
    if (isListPackEntry(entry, selector.keys, selector.values, selector.count)) {
      found = entry;
      *index = i;
      return 1;
    }
  }
  return 1;
}

// Continues the read in the first entry of `list` that the selector names.
int getInEntry(IPack* list, const tUnit* cursor, IPack** result, unsigned depth) {
  tSelector selector;
  if (!readSelector(&cursor, selector.keys, selector.values, &selector.count)) return 0;
  if (selector.count == 0) return getLocal(list, cursor, result, depth);
  CInterfacePtr<IPack> entry;
  unsigned index = 0;
  return findEntry(list, selector, entry, &index) && entry && getLocal(entry, cursor, result, depth);
}

int getLocal(IPack* pack, const tUnit* cursor, IPack** result, unsigned depth) {
  if (atEnd(cursor)) {
    pack->AddRef();
    *result = pack;
    return 1;
  }
  if (depth >= kMaxDepth) return 0;
  const unsigned key = CUtils::optGetKeyUnicode(&cursor);
  bool has = false;
  unsigned type = 0;
  if (!itemType(pack, key, cursor, &has, &type) || !has) return 0;
  if (type != kRecord && type != kList) return 0;
  CInterfacePtr<IPack> child;
  if (comFailed(pack->getPack(key, &child))) return 0;
  if (type == kRecord) return getLocal(child, cursor, result, depth + 1);
  return getInEntry(child, cursor, result, depth + 1);
}

int setLocal(IPack* pack, const tUnit* cursor, IPack* value, unsigned depth);

int replaceContent(IPack* pack, IPack* value) {
  unsigned size = 0;
  const unsigned char* bytes = nullptr;
  if (comFailed(value->getSize(&size)) || comFailed(value->getPtr(&bytes))) return 0;
  // A copy, since the value may be the pack itself.
  const std::vector<unsigned char> copy(bytes, bytes + size);
  value->releasePtr();
  return comFailed(pack->readFromBuffer(copy.data(), size)) ? 0 : 1;
}

// Writes into the first entry the selector names, or into a new entry
// that gets the selector's values, appended to the list.
int setInEntry(IPack* list, const tUnit* cursor, IPack* value, unsigned depth) {
  tSelector selector;
  if (!readSelector(&cursor, selector.keys, selector.values, &selector.count)) return 0;
  if (selector.count == 0) return setLocal(list, cursor, value, depth);
  CInterfacePtr<IPack> entry;
  unsigned index = 0;
  if (!findEntry(list, selector, entry, &index)) return 0;
  if (entry) {
    return setLocal(entry, cursor, value, depth) && !comFailed(list->deleteIndItem(index)) &&
           !comFailed(list->insertPack(index, entry));
  }
  if (comFailed(createRecPackInstance(&entry)) || !setLocal(entry, cursor, value, depth)) return 0;
  for (unsigned i = 0; i < selector.count; ++i) {
    if (comFailed(entry->putString(selector.keys[i], selector.values[i]))) return 0;
  }
  return comFailed(list->appendPack(entry)) ? 0 : 1;
}

int setLocal(IPack* pack, const tUnit* cursor, IPack* value, unsigned depth) {
  if (atEnd(cursor)) return replaceContent(pack, value);
  if (depth >= kMaxDepth) return 0;
  const unsigned key = CUtils::optGetKeyUnicode(&cursor);
  bool has = false;
  unsigned type = 0;
  if (!itemType(pack, key, cursor, &has, &type)) return 0;
  if (type != kRecord && type != kList) return 0;
  CInterfacePtr<IPack> child;
  const tResultCode made = has               ? pack->getPack(key, &child)
                           : type == kRecord ? createRecPackInstance(&child)
                                             : createListPackInstance(&child);
  if (comFailed(made)) return 0;
  const int written =
      type == kRecord ? setLocal(child, cursor, value, depth + 1) : setInEntry(child, cursor, value, depth + 1);
  return written && !comFailed(pack->putPack(key, child));
}

// Runs `walk` with the thread's errors silenced: a missing key or a pack of
// the other kind on the way is no error of the caller's, whose failure is
// the path's.
template <class Walk>
int silently(Walk walk) {
  const int mode = uerSetMode(kuerModeSilent);
  const int result = walk();
  uerSetMode(mode);
  return result;
}

bool itemMatches(IPack* entry, unsigned key, const CXString& value) {
  int has = 0;
  unsigned type = 0;
  unsigned size = 0;
  if (comFailed(entry->hasKey(key, &has)) || !has || comFailed(entry->getItemInfo(key, &type, &size))) return false;
  if (type == kUnicode || type == kText) {
    CXString text;
    return !comFailed(entry->getString(key, &text)) && text == value;
  }
  if (type == kLong) {
    int number = 0;
    return !comFailed(entry->getLong(key, &number)) && sameDecimal(number, value);
  }
  if (type == kGUID) {
    _GUID guid;
    return !comFailed(entry->getGUID(key, &guid)) && sameGUIDText(guid, value);
  }
  return false;
}

}  // namespace

int isListPackEntry(IPack* entry, const unsigned int* keys, const CXString* values, unsigned int count) {
  for (unsigned i = 0; i < count; ++i) {
    if (!itemMatches(entry, keys[i], values[i])) return 0;
  }
  return 1;
}

int createPackInstanceFromPtr(const unsigned char* bytes, unsigned int size, IPack** pack) {
  CInterfacePtr<IPack> made;
  if (comFailed(createPackInstance(&made)) || comFailed(made->readFromBuffer(bytes, size))) return 0;
  *pack = made.detach();
  return 1;
}

int getOptionsPackByPathLocal(IPack* pack, const unsigned short* cursor, IPack** result) {
  return silently([&] { return getLocal(pack, cursor, result, 0); });
}

int setOptionsPackByPathLocal(IPack* pack, const unsigned short* cursor, IPack* value) {
  return silently([&] { return setLocal(pack, cursor, value, 0); });
}

int CUtils::getOptionsPackByPath(IPack* root, const CXString& path, IPack** result) {
  if (!root) return 0;
  const tUnit* const text = path.getUCharPtrReadOnlyTerminated();
  CInterfacePtr<IPack> found;
  if (atEnd(text)) {
    found = root;
  } else if (isChangeTracking(root) || !silently([&] { return searchBytes(root, text, found) ? 1 : 0; })) {
    getOptionsPackByPathLocal(root, text, &found);
  }
  if (!found) return pathFailed(path);
  if (result) *result = found.detach();
  return 1;
}

int CUtils::setOptionsPackByPath(IPack* root, const CXString& path, IPack* value) {
  if (!root || !value) return 0;
  const CXString copy = path;
  if (!setOptionsPackByPathLocal(root, copy.getUCharPtrReadOnlyTerminated(), value)) return pathFailed(path);
  return 1;
}
