// The index definitions of a table entry (TableRecIndices.h).

#include "schema/TableRecIndices.h"

#include <cstring>
#include <vector>

#include "common/ResultFlags.h"
#include "CPackUtils.h"
#include "ModuleIdentity.h"
#include "common/VlDBEngineErrors.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"
#include "uerErrors.h"

namespace {

// Reads and changes go through findIndex, which compares the 'FiID' of the packs. A change takes
// the field's pack out of the list, edits it and appends it again, and both list steps put the
// whole list back into the entry.
constexpr u32 kIndexListKey = "Ilis"_4cc;
constexpr u32 kFieldIDKey = "FiID"_4cc;
constexpr u32 kFlagsKey = "IxKd"_4cc;
constexpr u32 kLanguagesKey = "SorL"_4cc;
constexpr u32 kSortIndexBit = 1;

// Language 9 gives 0x90001: the language fills the upper half of the key. A language above 0xFFFF
// would lose its high bits in the shift.
u32 sortIndexKey(unsigned language) { return (language << 16) | 1; }

}  // namespace

CTableRecIndices::CTableRecIndices(IPack* entry) : m_entry(entry) {}

CTableRecIndices::~CTableRecIndices() = default;

// ---- The list

int CTableRecIndices::assureIndexList() {
  // The list is fetched once and then held, so later lookups see changes made through m_indices
  // and not a list put into the entry some other way.
  if (m_indices) return 1;
  // A new empty list is held here alone; the entry gets its 'Ilis' with the first append.
  return packHasKey(m_entry, kIndexListKey) ? ok(m_entry->getPack(kIndexListKey, &m_indices))
                                        : ok(createListPackInstance(&m_indices));
}

// With `report` false a missing field is a success, so callers must test *index as well as the
// result. The position holds until the next delete or append.
int CTableRecIndices::findIndex(unsigned id, int* index, IPack** pack, bool report) {
  unsigned count = 0;
  *index = -1;
  if (!assureIndexList() || !ok(m_indices->countItems(&count))) return 0;
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> candidate;
    int field = 0;
    if (!ok(m_indices->getIndPack(i, &candidate)) || !ok(candidate->getLong(kFieldIDKey, &field))) return 0;
    if (unsigned(field) == id) {
      *index = int(i);
      // The reference passes to the caller; `candidate` would otherwise release it at the end of
      // this block.
      if (pack) *pack = candidate.detach();
      return 1;
    }
  }
  return report ? uerNoError(kdbeErrNoIndexDefinition) : 1;
}

// The held list changes first and is then put into the entry again, which keeps the two in step.
int CTableRecIndices::appendIndexPack(IPack* pack) {
  return ok(m_indices->appendPack(pack)) && ok(m_entry->putPack(kIndexListKey, m_indices));
}

int CTableRecIndices::deleteIndexPack(int index) {
  return ok(m_indices->deleteIndItem(unsigned(index))) && ok(m_entry->putPack(kIndexListKey, m_indices));
}

// On success the list holds no pack of this field, so a caller that wants to keep it must append
// *pack. `flags` counts just for a new pack; a stored one keeps its own flags, files and
// languages.
int CTableRecIndices::takeIndexPack(unsigned id, unsigned flags, IPack** pack) {
  int index = -1;
  if (!findIndex(id, &index, pack, false)) return 0;
  if (index >= 0) return deleteIndexPack(index);
  return ok(createRecPackInstance(pack)) && ok((*pack)->putLong(kFieldIDKey, int(id))) &&
         ok((*pack)->putLong(kFlagsKey, int(flags)));
}

// ---- Flags

int CTableRecIndices::countSimpleIndices(int* count) {
  unsigned items = 0;
  if (!assureIndexList() || !ok(m_indices->countItems(&items))) return 0;
  *count = int(items);
  return 1;
}

int CTableRecIndices::getIndSimpleIndex(int index, unsigned* id, unsigned* flags) {
  CInterfacePtr<IPack> pack;
  int field = 0, kinds = 0;
  // A negative index is refused before the cast, which would turn -1 into 4294967295.
  if (!assureIndexList() || index < 0 || !ok(m_indices->getIndPack(unsigned(index), &pack)) ||
      !ok(pack->getLong(kFieldIDKey, &field)) || !ok(pack->getLong(kFlagsKey, &kinds))) {
    return 0;
  }
  if (id) *id = unsigned(field);
  if (flags) *flags = unsigned(kinds);
  return 1;
}

int CTableRecIndices::getSimpleIndexing(unsigned id, unsigned* flags) {
  CInterfacePtr<IPack> pack;
  int index = -1, kinds = 0;
  if (!findIndex(id, &index, &pack, false)) return 0;
  // Without an index pack `pack` is null and must not be read; `kinds` then stays 0.
  if (index >= 0 && !ok(pack->getLong(kFlagsKey, &kinds))) return 0;
  *flags = unsigned(kinds);
  return 1;
}

int CTableRecIndices::setSimpleIndexing(unsigned id, unsigned flags) {
  CInterfacePtr<IPack> pack;
  if (!takeIndexPack(id, flags, &pack)) return 0;
  // With flags 0 the pack just taken is simply dropped. Otherwise the flags alone are replaced,
  // and the files and languages recorded earlier stay in the pack.
  return flags == 0 || (ok(pack->putLong(kFlagsKey, int(flags))) && appendIndexPack(pack));
}

// ---- Files

int CTableRecIndices::getFile(unsigned id, unsigned key, int* file, int* found) {
  CInterfacePtr<IPack> pack;
  int index = -1;
  *found = 0;
  if (!findIndex(id, &index, &pack, false)) return 0;
  if (index < 0 || !packHasKey(pack, key)) return 1;
  *found = 1;
  return ok(pack->getLong(key, file));
}

int CTableRecIndices::setFile(unsigned id, unsigned key, int file) {
  CInterfacePtr<IPack> pack;
  int index = -1;
  // The file is put into the pack before the list is touched, so a failed put leaves the list
  // unchanged.
  return findIndex(id, &index, &pack, true) && index >= 0 && ok(pack->putLong(key, file)) && deleteIndexPack(index) &&
         appendIndexPack(pack);
}

int CTableRecIndices::getSimpleIndexFile(unsigned id, unsigned kind, int* file, int* found) {
  return getFile(id, kind, file, found);
}

int CTableRecIndices::setSimpleIndexFile(unsigned id, unsigned kind, int file) { return setFile(id, kind, file); }

int CTableRecIndices::removeSimpleIndexFile(unsigned id, unsigned kind, int* removed) {
  CInterfacePtr<IPack> pack;
  int index = -1;
  *removed = 0;
  if (!findIndex(id, &index, &pack, false)) return 0;
  if (index < 0 || !packHasKey(pack, kind)) return 1;
  if (!ok(pack->deleteItem(kind)) || !deleteIndexPack(index) || !appendIndexPack(pack)) return 0;
  *removed = 1;
  return 1;
}

int CTableRecIndices::getHaveValueFile(unsigned id, unsigned kind, int* file, int* found) {
  return getFile(id, kind | kHaveValueKey, file, found);
}

int CTableRecIndices::setHaveValueFile(unsigned id, unsigned kind, int file) {
  return setFile(id, kind | kHaveValueKey, file);
}

int CTableRecIndices::getSortIndexFile(unsigned id, unsigned language, int* file, int* found) {
  return getFile(id, sortIndexKey(language), file, found);
}

int CTableRecIndices::setSortIndexFile(unsigned id, unsigned language, int file) {
  CInterfacePtr<IPack> pack;
  int flags = 0;
  // A stored pack comes with its own flags, so the sort bit is or'ed in: flags 2 (content) become
  // 3.
  return takeIndexPack(id, kSortIndexBit, &pack) && ok(pack->getLong(kFlagsKey, &flags)) &&
         ok(pack->putLong(kFlagsKey, int(unsigned(flags) | kSortIndexBit))) &&
         ok(pack->putLong(sortIndexKey(language), file)) && appendIndexPack(pack);
}

// ---- Sort languages

int CTableRecIndices::getSortIndexLanguages(unsigned id, unsigned*** languages) {
  CInterfacePtr<IPack> pack;
  int index = -1;
  std::vector<int32> values;
  if (!findIndex(id, &index, &pack, false)) return 0;
  if (index >= 0 && packHasKey(pack, kLanguagesKey)) {
    unsigned type = 0, size = 0;
    if (!ok(pack->getItemInfo(kLanguagesKey, &type, &size))) return 0;
    // One slot more than the stored size needs keeps the buffer non-empty even for an empty array:
    // 8 bytes give 3 slots, and the count read back cuts them to 2.
    values.resize(size / sizeof(int32) + 1);
    unsigned count = unsigned(values.size());
    if (!ok(pack->getLongArray(kLanguagesKey, values.data(), &count))) return 0;
    values.resize(count);
  }
  unsigned char** handle = nullptr;
  if (!ommNewHdl(u32(values.size() * sizeof(int32)), 0, &handle)) return uerNoError(kdbeErrOutOfMemory);
  // An empty vector may have no data address, so nothing is copied for it.
  if (!values.empty()) std::memcpy(*handle, values.data(), values.size() * sizeof(int32));
  *languages = reinterpret_cast<unsigned**>(handle);
  return 1;
}

int CTableRecIndices::setSortIndexLanguages(unsigned id, unsigned* languages, unsigned count) {
  CInterfacePtr<IPack> pack;
  int none = 0;  // a data address for an empty array
  // A field without an index pack gets one with flags 0 here, which setSimpleIndexing can fill in
  // later.
  return takeIndexPack(id, 0, &pack) &&
         ok(pack->putLongArray(kLanguagesKey, count ? reinterpret_cast<int*>(languages) : &none, count)) &&
         appendIndexPack(pack);
}
