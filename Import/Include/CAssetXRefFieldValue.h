// CAssetXRefFieldValue: the value of an asset cross-reference field (the
// assets a record's asset contains, or the assets that contain it): which
// records hold an asset of which name, in which relation.
//
// The value is a pack in host byte order, the field's stored form:
//   a list pack of entries in insertion order, one record pack per asset
//   name: 'Name' ('UChr') the name; 'Refs' a list pack of references:
//     'RlID' ('gUid') the relation, 'RcID' ('Long') the record ID.
// A pair (relation, record ID) occurs at most once in the whole value, every
// entry has at least one reference, and the value is empty (no pack) exactly
// when no entry is left. The field's bytes are the same pack in big-endian
// order; bytes of another shape are refused when a value is made from them.
//
// Every operation but hasValue holds the value's recursive lock; handlers
// of the walk run under it.

#ifndef C_ASSET_XREF_FIELD_VALUE_H
#define C_ASSET_XREF_FIELD_VALUE_H

#include <atomic>

#include "CCthRecursiveLock.h"
#include "CFieldValue.h"
#include "CInterfacePtr.h"
#include "CStdArray.h"
#include "CStdMap.h"
#include "CStdSet.h"
#include "IPack.h"

// One reference met by the walk.
struct tXRefEnumerateState {
  CXString name;       // the entry's asset name
  u32 entryIndex;      // the entry's position, from 0
  int32 recordID;      // the record that holds the asset
  _GUID relation;      // how it holds it
  u32 referenceIndex;  // the reference's position in the entry, from 0
};

// Called for each reference: returns 0 to make the walk fail; stores 0 in
// *goOn to end the walk early with success.
typedef int (*tXRefEnumerateProc)(void* data, tXRefEnumerateState* state, unsigned char* goOn);

class CAssetXRefFieldValue : public CFieldValue {
 public:
  // An empty value, or one made from the field's bytes (empty bytes: an
  // empty value). Error 1000 when memory runs out; bytes that are not a
  // pack of the shape above fail with the pack's error or error 1003.
  static int newObject(CAssetXRefFieldValue** out);
  static int newObject(const CStdArray<unsigned char>& bytes, CAssetXRefFieldValue** out);

  ~CAssetXRefFieldValue() override;
  // Drops the references, as clearValue.
  void reset() override;

  int hasValue(int* has) override;
  int clearValue() override;
  // The field's bytes when the value is set (`has` 1), else no bytes.
  int getCoreValue(int* has, CStdArray<unsigned char>* bytes);
  // Equal when both are empty or both hold the same bytes. Locks this
  // value, then the other.
  int isEqualCoreValue(CAssetXRefFieldValue* other, int* equal);

  // Records that `recordID` holds the asset `name` in `relation`; a pair
  // already listed under another name moves to this one.
  int addReference(const _GUID& relation, int recordID, const CXString& name);
  // Removes the pair; success also when it is not there.
  int removeReference(const _GUID& relation, int recordID);
  // Removes every pair of the relation; on failure what was removed stays
  // removed.
  int removeAllReferences(const _GUID& relation);
  int containsReference(const _GUID& relation, int recordID, int* contains);
  // The record IDs of the relation, and every relation used.
  int getReferences(const _GUID& relation, CStdSet<int>* recordIDs);
  int getRelations(CStdSet<_GUID>* relations);
  // Each given record ID that the value lists, mapped to an asset name under
  // which it is listed.
  int getReferencedItemNames(const CStdSet<int>& recordIDs, CStdMap<int, CXString>* names);

  using CFieldValue::getDisplayString;
  using CFieldValue::setFromDisplayString;
  // "Contains [a.jpg, b.tif], References [c.eps]": per relation (in the
  // set's order; an unnamed relation as its braced GUID) the names of its
  // records in ascending record ID order. `locale` is not used.
  int getDisplayString(CLocaleDescriptor* locale, CXString* out) override;
  // Not supported: 0 without an error.
  int setFromDisplayString(CLocaleDescriptor* locale, const CXString& text) override;

  // Walks every reference, entries in list order and references in entry
  // order; the caller holds the lock. An empty value is walked with success
  // and no call.
  int enumerateXRefAssets_locked(tXRefEnumerateProc handler, void* data);

 private:
  CAssetXRefFieldValue();
  int initialize();
  int initialize(const CStdArray<unsigned char>& bytes);
  // Runs `edit` on a copy of the pack and keeps the copy when `edit`
  // succeeded, or always when `keepPartial` is set.
  template <class Edit>
  int editCopy(Edit edit, bool keepPartial = false);
  // Takes `pack` (null or an empty list: no value) as the value.
  void adopt(IPack* pack);

  CCthRecursiveLock m_lock;
  std::atomic<int> m_hasValue{0};
  CInterfacePtr<IPack> m_references;
};

#endif  // C_ASSET_XREF_FIELD_VALUE_H
