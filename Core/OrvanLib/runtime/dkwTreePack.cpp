// The pack form of a category tree (dkwCategoryTree.h): six parallel
// columns in a record pack, written from a tree or read into a new one. The
// form is described in doc/category_tree_format.md.
//
// Packs come from peers and catalog files, so the reader takes nothing on
// trust: the record and the name list are walked by the enumerators of
// upkPack.h, which check that every item lies within the pack, and every
// column's length and item type is checked before a tree is built.

#include <algorithm>
#include <cstring>
#include <vector>

#include "CStdSupport.h"
#include "FourCharCode.h"
#include "dkwCategoryTree.h"
#include "dkwTreeHandle.h"
#include "ommMemory.h"
#include "upkPack.h"

namespace {

constexpr u32 kLongType = "Long"_4cc;
constexpr u32 kListType = "list"_4cc;
constexpr u32 kUnicodeType = "UChr"_4cc;

// The keys in the order the writer puts them.
enum tdkwColumn { kIDs, kFlags, kLevels, kParents, kOriginals, kNames, kColumnCount };
constexpr u32 kColumnKeys[kColumnCount] = {"ID# "_4cc, "FLG#"_4cc, "LVL#"_4cc, "PAR#"_4cc, "ORG#"_4cc, "NAM#"_4cc};

// ---- Writing

struct tdkwColumns {
  std::vector<int32> values[kNames];
  std::vector<const uisString255*> names;
};

int putColumn(unsigned char** pack, tdkwColumn column, const std::vector<int32>& values) {
  static const int32 kNothing = 0;  // a data address for an empty column
  return upkRecPutPtr(pack, kColumnKeys[column], kLongType, values.empty() ? &kNothing : values.data(),
                      u32(values.size() * sizeof(int32)));
}

int putNames(unsigned char** pack, const std::vector<const uisString255*>& names) {
  unsigned char** list = nullptr;
  const int put = upkNewList(&list) && upkListAppendIsoStringList(list, names.data(), u32(names.size())) &&
                  upkRecPutPack(pack, kColumnKeys[kNames], list);
  upkDispose(list);
  return put;
}

int buildPack(const tdkwColumns& columns, unsigned char*** out) {
  if (!upkNewRec(out)) return 0;
  for (int column = kIDs; column < kNames; ++column) {
    if (!putColumn(*out, tdkwColumn(column), columns.values[column])) return 0;
  }
  return putNames(*out, columns.names);
}

bool holds(const int32* ids, u32 count, int32 id) { return ids && std::binary_search(ids, ids + count, id); }

// ---- Reading

struct tdkwItem {
  bool found = false;
  u32 type = 0;
  u32 size = 0;
  const unsigned char* data = nullptr;
};

int32 loadValue(const tdkwItem& item, u32 index) {
  int32 value;
  std::memcpy(&value, item.data + index * sizeof value, sizeof value);
  return value;
}

// The first item under each of the six keys.
int findColumns(unsigned char** pack, tdkwItem (&items)[kColumnCount]) {
  return upkRecEnumerate(
      *pack, ommGetHdlSize(pack),
      [](u32 key, u32 type, u32 size, const void* data, void* refCon, unsigned char*) {
        auto& found = *static_cast<tdkwItem(*)[kColumnCount]>(refCon);
        const u32* at = std::find(std::begin(kColumnKeys), std::end(kColumnKeys), key);
        if (at != std::end(kColumnKeys) && !found[at - kColumnKeys].found) {
          found[at - kColumnKeys] = {true, type, size, static_cast<const unsigned char*>(data)};
        }
        return 1;
      },
      &items);
}

// True when the columns suit one another: 'Long' columns of whole values,
// four of them as long as the name list; *names receives that length.
bool columnsAgree(const tdkwItem (&items)[kColumnCount], u32* names) {
  for (int column = kIDs; column < kNames; ++column) {
    if (items[column].type != kLongType || items[column].size % sizeof(int32) != 0) return false;
  }
  const tdkwItem& list = items[kNames];
  if (list.type != kListType || list.size < 8) return false;
  std::memcpy(names, list.data + 4, sizeof *names);
  for (int column : {kIDs, kFlags, kLevels, kParents}) {
    if (items[column].size / sizeof(int32) != *names) return false;
  }
  return true;
}

// Calls use(index, units, count) for each name of the list, its units cut to
// the length the pack form allows. 0 after error 1003 when an item is not
// text or does not lie within the list.
template <class Use>
int forEachPackName(const tdkwItem& list, Use use) {
  struct tContext {
    Use* use;
    bool wrongItem;
  } context{&use, false};
  const int walked = upkListEnumerate(
      list.data, list.size,
      [](u32 index, u32 type, u32 size, const void* data, void* refCon, unsigned char*) {
        auto* context = static_cast<tContext*>(refCon);
        if (type != kUnicodeType || size % sizeof(u16) != 0) {
          context->wrongItem = true;
          return 0;
        }
        (*context->use)(index, static_cast<const unsigned char*>(data),
                        std::min<u32>(size / sizeof(u16), kdkwPackNameUnits));
        return 1;
      },
      &context);
  return context.wrongItem ? uerNoError(kdkwDamaged) : walked;
}

// Fills the empty tree from the columns: entries in pack order, names, ID
// map, chains, levels.
int fillTree(const CdkwTree& tree, const tdkwItem (&items)[kColumnCount], u32 count) {
  u64 size = dkwEntryOffset(0) + u64(count) * kdkwEntrySize;
  if (!forEachPackName(items[kNames], [&](u32, const unsigned char*, u32 units) { size += dkwNameLength(units); })) {
    return 0;
  }
  if (size > kommMaxHandleSize) return uerNoError(1000);
  if (!ommResizeHdl(tree.handle(), u32(size)) || !ommResizeHdl(tree.header()->idMap, count * kdkwIDPairSize)) {
    return 0;
  }
  tree.header()->count = count;
  const u32 originals = items[kOriginals].size / sizeof(int32);
  u32 nextOriginal = 0;
  for (u32 index = 0; index < count; ++index) {
    const u32 flags = u32(loadValue(items[kFlags], index)) & ~kdkwHasChildren;
    int32 original = 0;
    if (flags & kdkwAlias) {
      if (nextOriginal == originals) return uerNoError(kdkwDamaged);
      original = loadValue(items[kOriginals], nextOriginal++);
    }
    *tree.entry(int32(index)) = {loadValue(items[kIDs], index),
                                 loadValue(items[kParents], index),
                                 0,
                                 loadValue(items[kLevels], index),
                                 flags,
                                 original,
                                 kdkwNoEntry,
                                 kdkwNoEntry,
                                 0,
                                 0};
  }
  u32 offset = dkwEntryOffset(count);
  forEachPackName(items[kNames], [&](u32 index, const unsigned char* units, u32 unitCount) {
    unsigned char* stored = *tree.handle() + offset;
    std::memcpy(stored, &unitCount, sizeof unitCount);
    std::memcpy(stored + 4, units, unitCount * sizeof(u16));
    tree.entry(int32(index))->nameOffset = offset;
    offset += dkwNameLength(unitCount);
  });
  return dkwRebuildIDMap(tree) && dkwRebuildChains(tree) && dkwRecomputeLevels(tree);
}

}  // namespace

int dkwListToPack(unsigned char** tree, unsigned char*** pack) {
  return dkwListToLimitedPack(tree, nullptr, 0, nullptr, 0, pack);
}

int dkwListToLimitedPack(unsigned char** handle, const int32* first, u32 firstCount, const int32* second,
                         u32 secondCount, unsigned char*** pack) {
  *pack = nullptr;
  const CdkwTree tree(handle);
  if (!tree.sound()) return 0;
  CommHdlLock lock(handle);
  const bool markNoVisibleChildren = second && u64(firstCount) + secondCount != tree.count();
  auto listed = [&](int32 id) { return holds(first, firstCount, id) || holds(second, secondCount, id); };
  tdkwColumns columns;
  const int written = stdGuarded([&] {
    for (u32 index = 0; index < tree.count(); ++index) {
      const tEntry* entry = tree.entry(int32(index));
      if (first && second && !listed(entry->id)) continue;
      u32 flags = entry->flags;
      if (first && !holds(first, firstCount, entry->id)) flags |= kdkwReadOnly;
      if (markNoVisibleChildren) {
        bool childListed = false;
        if (!dkwForEachInChain(tree, entry->firstChild, [&](int32 child) {
              childListed = listed(tree.entry(child)->id);
              return !childListed;
            })) {
          return 0;
        }
        if (!childListed) flags |= kdkwNoVisibleChildren;
      }
      const uisString255* name = tree.name(int32(index));
      if (!name) return 0;
      entry = tree.entry(int32(index));
      columns.values[kIDs].push_back(entry->id);
      columns.values[kFlags].push_back(int32(flags));
      columns.values[kLevels].push_back(entry->level);
      columns.values[kParents].push_back(entry->parentID);
      if (entry->flags & kdkwAlias) columns.values[kOriginals].push_back(entry->originalID);
      columns.names.push_back(name);
    }
    return 1;
  });
  if (written && buildPack(columns, pack)) return 1;
  upkDispose(*pack);
  *pack = nullptr;
  return 0;
}

int dkwPackToList(unsigned char** pack, unsigned char*** out) {
  *out = nullptr;
  unsigned char** handle = nullptr;
  if (!dkwNew(&handle)) return 0;
  tdkwItem items[kColumnCount];
  int built = 0;
  {
    CommHdlLock lock(pack);
    u32 count = 0;
    if (findColumns(pack, items)) {
      const bool complete = std::all_of(std::begin(items), std::end(items), [](const tdkwItem& i) { return i.found; });
      if (!complete) {
        built = 1;
      } else if (!columnsAgree(items, &count)) {
        uerNoError(kdkwDamaged);
      } else {
        built = fillTree(CdkwTree(handle), items, count);
      }
    }
  }
  if (!built) {
    dkwDispose(handle);
    return 0;
  }
  *out = handle;
  return 1;
}
