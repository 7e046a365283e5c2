// One record filter set (CRecordFilterSet.h).

#include "CRecordFilterSet.h"

#include <cstring>
#include <iterator>
#include <new>

#include "FourCharCode.h"
#include "IAssetAccess.h"

namespace {

// These keys are read through getters that fill in a default for a missing item and always return
// 1, so a sparse set still describes a complete filter.
constexpr unsigned kRelation = "Rela"_4cc;
constexpr unsigned kTargetTable = "TabN"_4cc;
constexpr unsigned kDirection = "Dir "_4cc;
constexpr unsigned kScope = "Scop"_4cc;
constexpr unsigned kRestrict = "Rstr"_4cc;
constexpr unsigned kRestrictionMode = "RMod"_4cc;
constexpr unsigned kTypes = "RTyp"_4cc;
constexpr unsigned kType = "UID "_4cc;
constexpr unsigned kUseQuery = "UQue"_4cc;
constexpr unsigned kQuery = "Quer"_4cc;

// The relations in the order filters sort by.
constexpr const _GUID* kRelationOrder[] = {
    &ID_AssetRelationHasVariant,
    &ID_AssetRelationHasAlternate,
    &ID_AssetRelationContains,
    &ID_AssetRelationReferences,
    &ID_RecordRelationIsSubTableContents,
    &ID_AssetRelationIsSelected,
    &ID_AssetRelationMatchesOneAssignedCategory,
    &ID_AssetRelationMatchesAllAssignedCategories,
};

// The relation's place in kRelationOrder; past its end for any other.
size_t relationRank(const _GUID& relation) {
  // The place is found by comparing bytes: ID_AssetRelationContains gives 2, and a relation
  // outside the table gives 8, which sorts it after all listed ones.
  size_t rank = 0;
  while (rank < std::size(kRelationOrder) && std::memcmp(kRelationOrder[rank], &relation, sizeof relation) != 0) {
    ++rank;
  }
  return rank;
}

template <class tValue>
int signOf(tValue a, tValue b) {
  // Comparing instead of subtracting keeps the sign right for unsigned ranks, where 2 - 8 would
  // wrap round to a large positive number.
  return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

CRecordFilterSet::CRecordFilterSet() : CObjectHeap("RecordFilterSet"), CPrefsSet("RecordFilterSet") {}

int CRecordFilterSet::createRecordFilterSet(CVelmoraSession* session, int childReference, IPack* set,
                                            CRecordFilterSet** out) {
  return handOutInitialized(new (std::nothrow) CRecordFilterSet, out, session, childReference, set);
}

// The default is written before the read, so a set without 'Rela' filters by containment.
int CRecordFilterSet::getAssetRelationID(_GUID* relation) {
  *relation = ID_AssetRelationContains;
  getGUIDItem(pack(), kRelation, relation);
  return 1;
}

int CRecordFilterSet::getTargetTableName(CXString* name) {
  *name = CXString();
  getStringItem(pack(), kTargetTable, name);
  return 1;
}

int CRecordFilterSet::getDirection(tDirection* direction) {
  int stored = kTowardsContained;
  getLongItem(pack(), kDirection, &stored);
  *direction = tDirection(stored);
  return 1;
}

int CRecordFilterSet::getScope(tScope* scope) {
  int stored = kOneStep;
  getLongItem(pack(), kScope, &stored);
  *scope = tScope(stored);
  return 1;
}

int CRecordFilterSet::getTypeRestrictionMode(tTypeRestrictionMode* mode) {
  int restrict = 0;
  int stored = kNoTypeRestriction;
  // The mode counts only while 'Rstr' isn't 0. With 'Rstr' 0 and a mode still stored, the result
  // is kNoTypeRestriction.
  if (getLongItem(pack(), kRestrict, &restrict) && restrict != 0) getLongItem(pack(), kRestrictionMode, &stored);
  *mode = tTypeRestrictionMode(stored);
  return 1;
}

int CRecordFilterSet::getTypeRestrictions(CStdSet<_GUID>* types) {
  types->clear();
  CInterfacePtr<IPack> list;
  unsigned count = 0;
  // No type list is a success with an empty set of types.
  if (!getPackItem(pack(), kTypes, &list) || comFailed(list->countItems(&count))) return 1;
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> element;
    int has = 0;
    _GUID type;
    if (comFailed(list->getIndPack(i, &element)) || comFailed(element->hasKey(kType, &has))) break;
    // An element without an ID is passed over, while one that can't be read ends the loop; the
    // types gathered up to then are kept, and the call still succeeds.
    if (!has) continue;
    if (!getGUIDItem(element, kType, &type)) break;
    types->add(type);
  }
  return 1;
}

// *use becomes 1 only if 'UQue' is exactly 1 and the query text can be read. With 'UQue' 0 or 2
// the text isn't read at all, so callers must look at *use before using *query.
int CRecordFilterSet::getQueryString(int* use, CXString* query) {
  int stored = 0;
  *use = getLongItem(pack(), kUseQuery, &stored) && stored == 1 && getStringItem(pack(), kQuery, query) ? 1 : 0;
  return 1;
}

// Has the form qsort expects: a and b point to array elements that are themselves CRecordFilterSet
// pointers, hence the double indirection. Neither pointer may be null.
int CRecordFilterSet::compareRecordFilters(const void* a, const void* b) {
  CRecordFilterSet* const first = *static_cast<CRecordFilterSet* const*>(a);
  CRecordFilterSet* const second = *static_cast<CRecordFilterSet* const*>(b);
  _GUID relations[2];
  tDirection directions[2];
  tScope scopes[2];
  CRecordFilterSet* const sets[] = {first, second};
  // The getters always fill in a value, so their results need no check and a set with missing
  // items sorts by its defaults.
  for (int i = 0; i < 2; ++i) {
    sets[i]->getAssetRelationID(&relations[i]);
    sets[i]->getDirection(&directions[i]);
    sets[i]->getScope(&scopes[i]);
  }
  if (const int byRank = signOf(relationRank(relations[0]), relationRank(relations[1]))) return byRank;
  // Relations outside the table all share rank 8, so their bytes decide between them and keep
  // equal ones together. For listed relations of equal rank the bytes are the same, and the
  // comparison moves on.
  if (const int byBytes = std::memcmp(&relations[0], &relations[1], sizeof(_GUID))) return byBytes < 0 ? -1 : 1;
  if (const int byDirection = signOf(int(directions[0]), int(directions[1]))) return byDirection;
  // Scope decides last. A result of 0 means equal relation, direction and scope only; target
  // table, types and query may still differ.
  return signOf(int(scopes[0]), int(scopes[1]));
}
