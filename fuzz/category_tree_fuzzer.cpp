// Feeds arbitrary bytes to the category tree readers, as a pack form (first
// byte even) or as a tree handle (first byte odd: an ID map of pairs from
// the input, then the handle's bytes behind the header), and runs every
// walk, lookup, ID helper and change on what comes out. Besides running
// clean, it checks that a tree read from a pack survives a round trip
// through the pack form unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CXString.h"
#include "FuzzCheck.h"
#include "dkwCategoryTree.h"
#include "ommMemory.h"
#include "runtime/dkwTreeHandle.h"
#include "uerErrors.h"
#include "ummHandles.h"
#include "upkPack.h"

namespace {

// Entries that repair may add beyond those the input's bytes hold.
constexpr u64 kMostAddedEntries = 64;

// Reads int32 values from the input, 0 once it is used up.
class CInput {
 public:
  CInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  int32 next() {
    int32 value = 0;
    const size_t take = size_ < 4 ? size_ : 4;
    std::memcpy(&value, data_, take);
    data_ += take;
    size_ -= take;
    return value;
  }
  int32 nextSmall() { return next() & 0xFF; }

 private:
  const uint8_t* data_;
  size_t size_;
};

int visit(const dkwEntry* entry, int visible, const uisString255* name, void* refCon) {
  *static_cast<u32*>(refCon) += u32(entry->id) + u32(visible) + (name->count ? name->units[name->count - 1] : 0);
  return 1;
}

int visit2(int32 id, u32 flags, const uisString255* name, void* refCon, int* descend) {
  *static_cast<u32*>(refCon) += u32(id) + (name->count ? name->units[0] : 0);
  if (flags & kdkwMaster) *descend = 0;
  return 1;
}

int32 nextID(void* refCon) {
  auto* input = static_cast<CInput*>(refCon);
  const int32 id = input->next();
  return id == 0 ? -1 : id;
}

unsigned char** newIDList(CInput& input) {
  std::vector<int32> ids;
  for (int32 i = 0, n = input.nextSmall() % 8; i < n; ++i) ids.push_back(input.next());
  unsigned char** list = nullptr;
  ummNewHdlFromPtr(ids.data(), u32(ids.size() * 4), &list);
  return list;
}

// The IDs worth asking about: 0, a few from the input, and those at the
// first positions of the all-categories order.
std::vector<int32> probeIDs(unsigned char** tree, CInput& input) {
  std::vector<int32> ids{0, input.next(), input.next()};
  for (u32 position = 0; position < 4; ++position) {
    int32 id = 0;
    if (dkwGetIndKeyword(tree, 0, position, &id, nullptr, nullptr, nullptr, nullptr)) ids.push_back(id);
  }
  return ids;
}

void read(unsigned char** tree, CInput& input) {
  u32 sum = 0;
  dkwTraverse(tree, 1, 0, kdkwNoLimit, visit, &sum);
  dkwTraverse(tree, 0, u32(input.nextSmall()), u32(input.nextSmall()), visit, &sum);
  dkwTraverse2(tree, 0, visit2, &sum);
  dkwCountKeywords(tree, 1);
  const CXString name("a");
  for (int32 id : probeIDs(tree, input)) {
    int32 value = 0, level = 0;
    u32 flags = 0;
    uisString255 text;
    dkwGetKeyword(tree, 1, id, &value, &value, &flags, &text, &level);
    dkwGetKeyword(tree, 0, id, &value, nullptr, nullptr, nullptr, &level);
    dkwTraverse2(tree, id, visit2, &sum);
    dkwCountKids(tree, id);
    dkwGetIndKid(tree, id, 1, &value);
    dkwGetNamedKid(tree, id, name, &value);
    dkwGetFirstChild(tree, id, &value);
    dkwGetNextSibling(tree, id, &value);
    dkwCountAliases(tree, id);
    dkwGetIndAlias(tree, id, 0, &value);
    dkwIsAllowedParent(tree, input.next(), id);
    unsigned char** list = nullptr;
    if (dkwGetThisAndAllKids(tree, id, &list)) ommDisposeHdl(list);
    CStdSet<int> set;
    dkwGetAllAliasKeywords(tree, id, &set);
    for (int mode : {kdkwAliasItself, kdkwSkipAliases, kdkwAliasOriginal}) dkwAddAllKids(tree, id, mode, &set);
    dkwGetMissingOriginals(tree, id, &set);
    CStdVector<int> above;
    dkwAddAllAbove(tree, id, &above);
  }
  dkwNameExists(tree, name);
  dkwMasterCategoryExists(tree, 0, name, nullptr);
  unsigned char** list = newIDList(input);
  unsigned char** ancestors = newIDList(input);
  dkwAddSubTrees(tree, list);
  dkwAddAllParents(tree, list, ancestors);
  dkwGetAllWriteableCategories(tree, ancestors);
  ommDisposeHdl(list);
  ommDisposeHdl(ancestors);
  unsigned char** pack = nullptr;
  const int32 first[] = {input.next()};
  if (dkwListToLimitedPack(tree, first, 1, first, 0, &pack)) upkDispose(pack);
}

void change(unsigned char** tree, CInput& input) {
  const CXString name("m"), longer("a longer name");
  dkwExpandAll(tree);
  dkwCollapseAll(tree);
  dkwExpand(tree, input.next());
  const int32 ids[] = {input.next(), input.next()};
  dkwAssignReadAccess(tree, ids, 2, 0);
  dkwSetType(tree, input.next(), u32(input.next()), nullptr, nullptr);
  dkwSetAlias(tree, input.next(), input.next(), nullptr);
  dkwSetParent(tree, input.next(), input.next(), nullptr);
  dkwSetName(tree, input.next(), longer, nullptr, nullptr);
  dkwNewKeyword(tree, input.next(), input.next() | 1, name, 0, nullptr);
  dkwDeleteKeyword(tree, input.next(), nullptr);
  dkwDeleteKeywordRecursive(tree, input.next());
  dkwBuildHierarchy(tree, nextID, &input);
}

// A tree from the pack form, which must come back unchanged from its own
// pack form.
unsigned char** treeFromPack(const uint8_t* data, size_t size) {
  unsigned char** pack = nullptr;
  unsigned char** tree = nullptr;
  if (!ummNewHdlFromPtr(data, u32(size), &pack)) return nullptr;
  const int read = dkwPackToList(pack, &tree);
  upkDispose(pack);
  if (!read) return nullptr;
  unsigned char** again = nullptr;
  fuzzCheck(dkwListToPack(tree, &pack) == 1);
  fuzzCheck(dkwPackToList(pack, &again) == 1);
  upkDispose(pack);
  const u32 treeSize = ommGetHdlSize(tree);
  fuzzCheck(ommGetHdlSize(again) == treeSize &&
            std::memcmp(*tree + kdkwHeaderSize, *again + kdkwHeaderSize, treeSize - kdkwHeaderSize) == 0);
  dkwDispose(again);
  return tree;
}

// A tree handle from raw bytes: a byte count of ID pairs, the pairs, then
// the handle behind its header (display limit, count, first top-level entry
// and order flag from the input, the map's address set here).
unsigned char** treeFromBytes(const uint8_t* data, size_t size) {
  if (size < 1) return nullptr;
  const size_t mapSize = std::min<size_t>(data[0] * kdkwIDPairSize, size - 1);
  unsigned char** map = nullptr;
  unsigned char** tree = nullptr;
  if (!ummNewHdlFromPtr(data + 1, u32(mapSize), &map)) return nullptr;
  data += 1 + mapSize;
  size -= 1 + mapSize;
  const size_t fields = std::min<size_t>(size, 16);
  if (!ommNewHdl(u32(kdkwHeaderSize + size - fields), 0, &tree)) {
    ommDisposeHdl(map);
    return nullptr;
  }
  std::memcpy(*tree, data, fields);
  std::memcpy(*tree + kdkwHeaderSize, data + fields, size - fields);
  reinterpret_cast<tdkwHeader*>(*tree)->idMap = map;
  return tree;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 16) return 0;
  const bool asHandle = data[0] & 1;
  unsigned char** tree = asHandle ? treeFromBytes(data + 1, size - 1) : treeFromPack(data + 1, size - 1);
  if (tree) {
    CInput input(data, size);
    read(tree, input);
    change(tree, input);
    read(tree, input);
    // Repair grows the handle to its count, with empty entries beyond the
    // input's bytes: a few of them reach the growth, thousands only repeat it
    // and would take nearly all of an input's time.
    const u64 needed = kdkwHeaderSize + u64(reinterpret_cast<tdkwHeader*>(*tree)->count) * kdkwEntrySize;
    if (needed <= ommGetHdlSize(tree) + kMostAddedEntries * kdkwEntrySize && dkwRepair(tree)) read(tree, input);
    dkwDispose(tree);
  }
  uerResetError();
  return 0;
}
