// The value of an asset cross-reference field (CAssetXRefFieldValue.h).

#include "CAssetXRefFieldValue.h"

#include <cstring>
#include <new>
#include <set>
#include <utility>

#include "CCthLockGuard.h"
#include "session/ClassLibraryErrors.h"
#include "FourCharCode.h"
#include "IAssetAccess.h"
#include "IComponentRegistry.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

constexpr u32 kNameKey = "Name"_4cc;
constexpr u32 kRefsKey = "Refs"_4cc;
constexpr u32 kRelationKey = "RlID"_4cc;
constexpr u32 kRecordKey = "RcID"_4cc;
constexpr u32 kListType = "list"_4cc;
constexpr u32 kRecordType = "reco"_4cc;
constexpr u32 kTextType = "UChr"_4cc;
constexpr u32 kGUIDType = "gUid"_4cc;
constexpr u32 kLongType = "Long"_4cc;
constexpr int kMalformed = 1003;

typedef CCthLockGuard<CCthRecursiveLock> tGuard;

// Walks the references of `list` (null: none) with `visit(state, goOn)`.
template <class Visit>
int walk(IPack* list, Visit visit) {
  unsigned entries = 0;
  if (!list) return 1;
  if (comFailed(list->countItems(&entries))) return 0;
  tXRefEnumerateState state = {};
  for (u32 entryIndex = 0; entryIndex < entries; ++entryIndex) {
    CInterfacePtr<IPack> entry, refs;
    unsigned count = 0;
    if (comFailed(list->getIndPack(entryIndex, &entry)) || comFailed(entry->getString(kNameKey, &state.name)) ||
        comFailed(entry->getPack(kRefsKey, &refs)) || comFailed(refs->countItems(&count)))
      return 0;
    state.entryIndex = entryIndex;
    for (u32 referenceIndex = 0; referenceIndex < count; ++referenceIndex) {
      CInterfacePtr<IPack> reference;
      int recordID = 0;
      if (comFailed(refs->getIndPack(referenceIndex, &reference)) ||
          comFailed(reference->getGUID(kRelationKey, &state.relation)) ||
          comFailed(reference->getLong(kRecordKey, &recordID)))
        return 0;
      state.recordID = recordID;
      state.referenceIndex = referenceIndex;
      unsigned char goOn = 1;
      if (!visit(state, &goOn)) return 0;
      if (!goOn) return 1;
    }
  }
  return 1;
}

// Where a pair and a name stand.
struct tFindItemReferenceRefCon {
  tFindItemReferenceRefCon(const _GUID& soughtRelation, int soughtRecordID, const CXString& soughtName = CXString())
      : relation(soughtRelation), recordID(soughtRecordID), name(soughtName) {}

  _GUID relation;
  int recordID;
  CXString name;
  int nameFound = 0;
  u32 nameEntryIndex = 0;
  int referenceFound = 0;
  u32 referenceEntryIndex = 0;
  u32 referenceIndex = 0;
};

int find(IPack* list, tFindItemReferenceRefCon* sought) {
  return walk(list, [&](const tXRefEnumerateState& state, unsigned char* goOn) {
    if (!sought->nameFound && state.name.equals(sought->name, kStringCompareExact)) {
      sought->nameFound = 1;
      sought->nameEntryIndex = state.entryIndex;
    }
    if (!sought->referenceFound && state.recordID == sought->recordID && state.relation == sought->relation) {
      sought->referenceFound = 1;
      sought->referenceEntryIndex = state.entryIndex;
      sought->referenceIndex = state.referenceIndex;
    }
    if (sought->nameFound && sought->referenceFound) *goOn = 0;
    return 1;
  });
}

int newPack(bool list, IPack** out) {
  return !comFailed(list ? createListPackInstance(&*out) : createRecPackInstance(&*out));
}

int newReference(const _GUID& relation, int recordID, IPack** out) {
  return newPack(false, out) && !comFailed((*out)->putGUID(kRelationKey, relation)) &&
         !comFailed((*out)->putLong(kRecordKey, recordID));
}

// Puts `entry` in place of the entry at `index`.
int replaceAt(IPack* list, u32 index, IPack* entry) {
  unsigned count = 0;
  if (comFailed(list->deleteIndItem(index)) || comFailed(list->countItems(&count))) return 0;
  return !comFailed(index < count ? list->insertPack(index, entry) : list->appendPack(entry));
}

// Stores `refs` in the entry at `index`, or deletes the entry when `refs`
// is empty (`entryDeleted` 1).
int storeReferences(IPack* list, u32 index, IPack* entry, IPack* refs, int* entryDeleted) {
  unsigned count = 0;
  *entryDeleted = 0;
  if (comFailed(refs->countItems(&count))) return 0;
  if (count) return !comFailed(entry->putPack(kRefsKey, refs)) && replaceAt(list, index, entry);
  *entryDeleted = 1;
  return !comFailed(list->deleteIndItem(index));
}

int entryAt(IPack* list, u32 index, IPack** entry, IPack** refs) {
  return !comFailed(list->getIndPack(index, entry)) && !comFailed((*entry)->getPack(kRefsKey, refs));
}

int removeAt(IPack* list, u32 entryIndex, u32 referenceIndex, int* entryDeleted) {
  CInterfacePtr<IPack> entry, refs;
  return entryAt(list, entryIndex, &entry, &refs) && !comFailed(refs->deleteIndItem(referenceIndex)) &&
         storeReferences(list, entryIndex, entry, refs, entryDeleted);
}

int appendToEntry(IPack* list, u32 entryIndex, const _GUID& relation, int recordID) {
  CInterfacePtr<IPack> entry, refs, reference;
  int entryDeleted = 0;
  return entryAt(list, entryIndex, &entry, &refs) && newReference(relation, recordID, &reference) &&
         !comFailed(refs->appendPack(reference)) && storeReferences(list, entryIndex, entry, refs, &entryDeleted);
}

int appendEntry(IPack* list, const CXString& name, const _GUID& relation, int recordID) {
  CInterfacePtr<IPack> entry, refs, reference;
  return newPack(false, &entry) && newPack(true, &refs) && newReference(relation, recordID, &reference) &&
         !comFailed(refs->appendPack(reference)) && !comFailed(entry->putString(kNameKey, name)) &&
         !comFailed(entry->putPack(kRefsKey, refs)) && !comFailed(list->appendPack(entry));
}

// Removes every reference of `relation`, entries and references from the
// last to the first, so that the indexes still to visit stay valid.
int removeRelation(IPack* list, const _GUID& relation) {
  unsigned entries = 0;
  if (comFailed(list->countItems(&entries))) return 0;
  for (u32 entryIndex = entries; entryIndex-- > 0;) {
    CInterfacePtr<IPack> entry, refs;
    unsigned count = 0;
    bool removed = false;
    if (!entryAt(list, entryIndex, &entry, &refs) || comFailed(refs->countItems(&count))) return 0;
    for (u32 referenceIndex = count; referenceIndex-- > 0;) {
      CInterfacePtr<IPack> reference;
      _GUID held = {};
      if (comFailed(refs->getIndPack(referenceIndex, &reference)) || comFailed(reference->getGUID(kRelationKey, &held)))
        return 0;
      if (!(held == relation)) continue;
      if (comFailed(refs->deleteIndItem(referenceIndex))) return 0;
      removed = true;
    }
    int entryDeleted = 0;
    if (removed && !storeReferences(list, entryIndex, entry, refs, &entryDeleted)) return 0;
  }
  return 1;
}

bool itemIs(IPack* record, u32 key, u32 type, u32 size = 0) {
  u32 heldType = 0, heldSize = 0;
  int has = 0;
  return !comFailed(record->hasKey(key, &has)) && has && !comFailed(record->getItemInfo(key, &heldType, &heldSize)) &&
         heldType == type && (!size || heldSize == size);
}

bool packIs(IPack* pack, u32 type) {
  u32 held = 0;
  return !comFailed(pack->getType(&held)) && held == type;
}

// Whether stored bytes have the value's shape and keep its invariants: a
// list of records with a text name and a non-empty list of references, each
// a relation and a record ID, and no pair twice.
int checkShape(IPack* list) {
  unsigned entries = 0;
  if (!packIs(list, kListType) || comFailed(list->countItems(&entries))) return uerNoError(kMalformed);
  std::set<std::pair<std::string, int>> pairs;
  for (u32 entryIndex = 0; entryIndex < entries; ++entryIndex) {
    CInterfacePtr<IPack> entry, refs;
    unsigned count = 0;
    if (comFailed(list->getIndPack(entryIndex, &entry)) || !packIs(entry, kRecordType) ||
        !itemIs(entry, kNameKey, kTextType) || !itemIs(entry, kRefsKey, kListType) ||
        comFailed(entry->getPack(kRefsKey, &refs)) || comFailed(refs->countItems(&count)) || count == 0)
      return uerNoError(kMalformed);
    for (u32 referenceIndex = 0; referenceIndex < count; ++referenceIndex) {
      CInterfacePtr<IPack> reference;
      _GUID relation = {};
      int recordID = 0;
      if (comFailed(refs->getIndPack(referenceIndex, &reference)) || !packIs(reference, kRecordType) ||
          !itemIs(reference, kRelationKey, kGUIDType, sizeof(_GUID)) || !itemIs(reference, kRecordKey, kLongType, 4) ||
          comFailed(reference->getGUID(kRelationKey, &relation)) ||
          comFailed(reference->getLong(kRecordKey, &recordID)))
        return uerNoError(kMalformed);
      const std::string relationBytes(reinterpret_cast<const char*>(&relation), sizeof relation);
      if (!pairs.emplace(relationBytes, recordID).second) return uerNoError(kMalformed);
    }
  }
  return 1;
}

CXString relationLabel(const _GUID& relation) {
  if (relation == ID_AssetRelationContains) return CXString("Contains");
  if (relation == ID_AssetRelationReferences) return CXString("References");
  if (relation == ID_AssetRelationHasVariant) return CXString("HasVariant");
  if (relation == ID_AssetRelationHasAlternate) return CXString("HasAlternate");
  char text[kcomGUIDTextSize] = {};
  com_getComponentRegistryInterface()->GUIDtoString(relation, text);
  return CXString(text);
}

// The host-order bytes of a pack, compared in place.
bool sameBytes(IPack* first, IPack* second) {
  unsigned firstSize = 0, secondSize = 0;
  const unsigned char *firstBytes = nullptr, *secondBytes = nullptr;
  first->getSize(&firstSize);
  second->getSize(&secondSize);
  if (firstSize != secondSize) return false;
  if (comFailed(first->getPtr(&firstBytes))) return false;
  bool same = false;
  if (!comFailed(second->getPtr(&secondBytes))) {
    same = std::memcmp(firstBytes, secondBytes, firstSize) == 0;
    second->releasePtr();
  }
  first->releasePtr();
  return same;
}

}  // namespace

CAssetXRefFieldValue::CAssetXRefFieldValue() : CFieldValue("AssetXRefFieldValue") {}

CAssetXRefFieldValue::~CAssetXRefFieldValue() { reset(); }

int CAssetXRefFieldValue::newObject(CAssetXRefFieldValue** out) {
  const CStdArray<unsigned char> none;
  return newObject(none, out);
}

int CAssetXRefFieldValue::newObject(const CStdArray<unsigned char>& bytes, CAssetXRefFieldValue** out) {
  auto* const object = new (std::nothrow) CAssetXRefFieldValue;
  if (!object) return uerNoError(kOutOfMemory);
  if (!object->initialize(bytes)) {
    object->Release();
    return 0;
  }
  *out = object;
  return 1;
}

int CAssetXRefFieldValue::initialize() {
  adopt(nullptr);
  return 1;
}

int CAssetXRefFieldValue::initialize(const CStdArray<unsigned char>& bytes) {
  if (!bytes.count) return initialize();
  CInterfacePtr<IPack> pack;
  if (comFailed(createPackInstance(&pack)) || comFailed(pack->readFromBuffer(bytes.elements, bytes.count)) ||
      comFailed(pack->swap(0)) || !checkShape(pack))
    return 0;
  adopt(pack);
  return 1;
}

void CAssetXRefFieldValue::adopt(IPack* pack) {
  unsigned count = 0;
  if (pack && comFailed(pack->countItems(&count))) count = 0;
  m_references = count ? pack : nullptr;
  m_hasValue.store(count ? 1 : 0);
}

template <class Edit>
int CAssetXRefFieldValue::editCopy(Edit edit, bool keepPartial) {
  CInterfacePtr<IPack> copy;
  if (m_references ? comFailed(m_references->createCopy(&copy)) : !newPack(true, &copy)) return 0;
  const int edited = edit(static_cast<IPack*>(copy));
  if (edited || keepPartial) adopt(copy);
  return edited;
}

void CAssetXRefFieldValue::reset() { clearValue(); }

int CAssetXRefFieldValue::hasValue(int* has) {
  *has = m_hasValue.load();
  return 1;
}

int CAssetXRefFieldValue::clearValue() {
  tGuard guard(m_lock);
  if (!guard.locked()) return 0;
  adopt(nullptr);
  return 1;
}

int CAssetXRefFieldValue::getCoreValue(int* has, CStdArray<unsigned char>* bytes) {
  tGuard guard(m_lock);
  *has = 0;
  if (!guard.locked() || !bytes->initialize(0)) return 0;
  if (!m_references) return 1;
  CInterfacePtr<IPack> copy;
  unsigned size = 0;
  const unsigned char* data = nullptr;
  if (comFailed(m_references->createCopy(&copy)) || comFailed(copy->swap(1)) || comFailed(copy->getSize(&size)) ||
      comFailed(copy->getPtr(&data)))
    return 0;
  const int copied = bytes->initialize(size);
  if (copied) std::memcpy(bytes->elements, data, size);
  copy->releasePtr();
  *has = copied;
  return copied;
}

int CAssetXRefFieldValue::isEqualCoreValue(CAssetXRefFieldValue* other, int* equal) {
  *equal = 0;
  tGuard guard(m_lock);
  if (!guard.locked()) return 0;
  tGuard otherGuard(other->m_lock);
  if (!otherGuard.locked()) return 0;
  if (!m_references || !other->m_references) {
    *equal = !m_references && !other->m_references;
    return 1;
  }
  *equal = sameBytes(m_references, other->m_references);
  return 1;
}

int CAssetXRefFieldValue::addReference(const _GUID& relation, int recordID, const CXString& name) {
  tGuard guard(m_lock);
  if (!guard.locked()) return 0;
  tFindItemReferenceRefCon found(relation, recordID, name);
  if (!find(m_references, &found)) return 0;
  if (found.referenceFound && found.nameFound && found.referenceEntryIndex == found.nameEntryIndex) return 1;
  return editCopy([&](IPack* list) {
    u32 nameEntryIndex = found.nameEntryIndex;
    if (found.referenceFound) {
      int entryDeleted = 0;
      if (!removeAt(list, found.referenceEntryIndex, found.referenceIndex, &entryDeleted)) return 0;
      if (entryDeleted && found.referenceEntryIndex < nameEntryIndex) --nameEntryIndex;
    }
    return found.nameFound ? appendToEntry(list, nameEntryIndex, relation, recordID)
                           : appendEntry(list, name, relation, recordID);
  });
}

int CAssetXRefFieldValue::removeReference(const _GUID& relation, int recordID) {
  tGuard guard(m_lock);
  if (!guard.locked()) return 0;
  tFindItemReferenceRefCon found(relation, recordID);
  if (!find(m_references, &found)) return 0;
  if (!found.referenceFound) return 1;
  return editCopy([&](IPack* list) {
    int entryDeleted = 0;
    return removeAt(list, found.referenceEntryIndex, found.referenceIndex, &entryDeleted);
  });
}

int CAssetXRefFieldValue::removeAllReferences(const _GUID& relation) {
  tGuard guard(m_lock);
  if (!guard.locked()) return 0;
  if (!m_references) return 1;
  return editCopy([&](IPack* list) { return removeRelation(list, relation); }, true);
}

int CAssetXRefFieldValue::containsReference(const _GUID& relation, int recordID, int* contains) {
  *contains = 0;
  tGuard guard(m_lock);
  if (!guard.locked()) return 0;
  tFindItemReferenceRefCon found(relation, recordID);
  if (!find(m_references, &found)) return 0;
  *contains = found.referenceFound;
  return 1;
}

int CAssetXRefFieldValue::getReferences(const _GUID& relation, CStdSet<int>* recordIDs) {
  tGuard guard(m_lock);
  if (!guard.locked() || !recordIDs->clear()) return 0;
  return walk(m_references, [&](const tXRefEnumerateState& state, unsigned char*) {
    return !(state.relation == relation) || recordIDs->add(state.recordID);
  });
}

int CAssetXRefFieldValue::getRelations(CStdSet<_GUID>* relations) {
  tGuard guard(m_lock);
  if (!guard.locked() || !relations->clear()) return 0;
  return walk(m_references,
              [&](const tXRefEnumerateState& state, unsigned char*) { return relations->add(state.relation); });
}

int CAssetXRefFieldValue::getReferencedItemNames(const CStdSet<int>& recordIDs, CStdMap<int, CXString>* names) {
  tGuard guard(m_lock);
  if (!guard.locked() || !names->clear()) return 0;
  return walk(m_references, [&](const tXRefEnumerateState& state, unsigned char* goOn) {
    if (!recordIDs.contains(state.recordID)) return 1;
    if (!names->put(state.recordID, state.name)) return 0;
    if (names->size() == recordIDs.size()) *goOn = 0;
    return 1;
  });
}

int CAssetXRefFieldValue::getDisplayString(CLocaleDescriptor*, CXString* out) {
  *out = CXString();
  tGuard guard(m_lock);
  CStdSet<_GUID> relations;
  if (!guard.locked() || !getRelations(&relations)) return 0;
  CXString text;
  CStdSet<_GUID>::CIterator relation;
  relations.iterator(&relation);
  for (_GUID current; relation.next(&current);) {
    CStdSet<int> recordIDs;
    CStdMap<int, CXString> names;
    if (!getReferences(current, &recordIDs) || !getReferencedItemNames(recordIDs, &names)) return 0;
    if (!text.isEmpty()) text += CXString(", ");
    text += relationLabel(current) + " [";
    CStdSet<int>::CIterator recordID;
    recordIDs.iterator(&recordID);
    bool first = true;
    for (int id = 0; recordID.next(&id); first = false) {
      CXString name;
      names.get(id, &name);
      if (!first) text += CXString(", ");
      text += name;
    }
    text += CXString("]");
  }
  *out = text;
  return 1;
}

int CAssetXRefFieldValue::setFromDisplayString(CLocaleDescriptor*, const CXString&) { return 0; }

int CAssetXRefFieldValue::enumerateXRefAssets_locked(tXRefEnumerateProc handler, void* data) {
  return walk(m_references,
              [&](tXRefEnumerateState& state, unsigned char* goOn) { return handler(data, &state, goOn); });
}
