// CCategoriesFieldValue: the category assignments of a record as a detached,
// editable set of category IDs, bound to the category collection of the
// catalog that resolves them. It is read from the record item's categories
// field and written back only through CRecordItem::setCategoriesValue and a
// save; editing the value alone changes no record.
//
// Invariant: every ID that addID or addIDs stores is one the collection has,
// and never that of a related category, whose original's ID is stored in
// its place. The IDs given to newObject are taken as they are (they come
// from the stored record).
//
// Operations return 1 on success and 0 on failure. What needs the collection
// fails with error 54 without one (made with none, or after reset); the IDs
// stay usable. Every operation holds the value's recursive lock, also while
// it asks the collection, so the lock order is value, then collection.

#ifndef C_CATEGORIES_FIELD_VALUE_H
#define C_CATEGORIES_FIELD_VALUE_H

#include "CCthRecursiveLock.h"
#include "CFieldValue.h"
#include "CInterfacePtr.h"
#include "CStdArray.h"
#include "CStdSet.h"
#include "CStdVector.h"

class CCategoryItemCollection;

class CCategoriesFieldValue : public CFieldValue {
 public:
  // The assignments `ids` (duplicates collapse) over `categories`, which
  // may be null. Error 1000 when memory runs out.
  static int newObject(CCategoryItemCollection* categories, const CStdArray<int>& ids, CCategoriesFieldValue** out);

  ~CCategoriesFieldValue() override;
  // Replaces the collection and the IDs.
  int initialize(CCategoryItemCollection* categories, const CStdArray<int>& ids);
  // Drops the collection.
  void reset() override;
  // With a null argument only tests the lock; else the collection with a
  // reference (error 54 without one).
  int checkConsistency(CCategoryItemCollection** categories);

  int hasValue(int* has) override;
  int clearValue() override;
  // The IDs, replacing the contents of `ids`.
  int getIDs(CStdSet<int>* ids);
  // The IDs in ascending order, the form the record stores.
  int getCoreValue(CStdArray<int>* ids);
  // Whether both hold the same IDs. Takes this value's lock, then the
  // other's: two threads must not compare a pair in opposite orders.
  int isEqualCoreValue(CCategoriesFieldValue* other, int* equal);

  // Empties the value, then addIDs: a failure leaves it empty.
  int setIDs(const CStdSet<int>& ids);
  // Adds the IDs, each resolved to its original when it is a related
  // category; an ID the collection lacks is error 28. All or nothing.
  int addID(int id);
  int addIDs(const CStdSet<int>& ids);
  // Removes the IDs, resolved in the same way; an ID not assigned is no
  // error. All or nothing.
  int removeID(int id);
  int removeIDs(const CStdSet<int>& ids);
  // The IDs ordered by category name, ignoring case; equal names keep
  // ascending ID order.
  int getSortedIDs(CStdVector<int>* ids);

  using CFieldValue::getDisplayString;
  using CFieldValue::setFromDisplayString;
  // The category names in ascending ID order, joined by ", "; empty for no
  // IDs. `locale` is not used.
  int getDisplayString(CLocaleDescriptor* locale, CXString* out) override;
  // Not supported: returns 0 and records nothing.
  int setFromDisplayString(CLocaleDescriptor* locale, const CXString& text) override;

 private:
  CCategoriesFieldValue();
  // REQUIRES: m_lock is held. The IDs that `ids` stand for, originals in
  // place of related categories; with `mustExist`, an ID the collection
  // lacks is error 28.
  int resolve_locked(const CStdSet<int>& ids, int mustExist, CStdSet<int>* resolved);
  // Adds (`adding` non-zero) or removes the resolved IDs, all or none.
  int changeID(int id, int adding);
  int changeIDs(const CStdSet<int>& ids, int adding);
  // Calls `visit(id, name)` for each ID in ascending order under the lock
  // (error 54 without a collection); stops at the first failing lookup or
  // visit.
  template <class Visit>
  int eachName(Visit visit);
  // REQUIRES: m_lock is held. The name of the category `id`.
  int nameOf_locked(CCategoryItemCollection* categories, int id, CXString* name);

  CCthRecursiveLock m_lock;
  CStdSet<int> m_ids;
  CInterfacePtr<CCategoryItemCollection> m_categories;
};

#endif  // C_CATEGORIES_FIELD_VALUE_H
