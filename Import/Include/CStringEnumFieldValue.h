// CStringEnumFieldValue: the value of a string-list field, a set of the
// field's enumeration IDs shown as their names. A field of value
// interpretation 7 takes several IDs, every other one at most one; every ID
// held was an enumeration ID of the field when it was put in.
//
// Operations return 1 on success and 0 on failure; a failed setter leaves
// the value as it was. What needs the field definition fails with error 54
// after reset. Every operation holds the value's recursive lock, and calls
// into the field definition are made under it.

#ifndef C_STRING_ENUM_FIELD_VALUE_H
#define C_STRING_ENUM_FIELD_VALUE_H

#include "CCthRecursiveLock.h"
#include "CFieldValue.h"
#include "CInterfacePtr.h"
#include "CStdArray.h"
#include "CStdSet.h"

class CFieldDefinition;

class CStringEnumFieldValue : public CFieldValue {
 public:
  // An empty value, or one holding those of `ids` that are enumeration IDs
  // of the field (error 1000 when memory runs out).
  static int newObject(CFieldDefinition* definition, CStringEnumFieldValue** out);
  static int newObject(CFieldDefinition* definition, const CStdArray<int>& ids, CStringEnumFieldValue** out);

  ~CStringEnumFieldValue() override;
  // Drops the definition; the selection stays.
  void reset() override;
  // The definition with a reference (`definition` may be null); error 54
  // once it is gone.
  int checkConsistency(CFieldDefinition** definition);

  // Set when the selection is not empty.
  int hasValue(int* has) override;
  int clearValue() override;
  // The selected IDs in ascending order, the form stored in records.
  int getCoreValue(CStdArray<int>* ids);
  // The selection, respectively its smallest ID; error 261 when it is empty.
  int getIDs(CStdSet<int>* ids);
  int getID(int* id);
  // The selection becomes exactly `id`, an enumeration ID of the field
  // (else error 28).
  int setID(int id);
  // The selection becomes `ids` (empty: no value): several only for a field
  // that takes several, each an enumeration ID of the field (else error 28).
  int setIDs(const CStdSet<int>& ids);
  // Whether the field takes several values (value interpretation 7).
  int supportsMultipleValues(int* supports);
  // Whether both hold the same IDs. The two locks are taken in one global
  // order, so comparisons in opposite directions never block each other.
  int isEqualCoreValue(CStringEnumFieldValue* other, int* equal);

  using CFieldValue::getDisplayString;
  using CFieldValue::setFromDisplayString;
  // The names in the locale's language (none: the module's default
  // language) in ascending ID order, joined by ", ".
  int getDisplayString(CLocaleDescriptor* locale, CXString* out) override;
  // Parses in the locale's language (none: the module's default language),
  // not leniently.
  int setFromDisplayString(CLocaleDescriptor* locale, const CXString& text) override;
  // Parses `text`: for a field taking several values each non-empty run
  // between commas (blanks kept) is one part, else the whole text. A part
  // names an ID by its exact name in `language`, else by its name in an
  // installed language, else by the ID's digits. A part naming nothing is
  // error 28 (its text the parameter) unless `lenient`, which skips it. No
  // ID found clears the value.
  virtual int setFromDisplayString(unsigned language, const CXString& text, int lenient);

 private:
  CStringEnumFieldValue();
  int initialize(CFieldDefinition* definition);
  int initialize(CFieldDefinition* definition, const CStdArray<int>& ids);
  // REQUIRES: m_lock is held. The ID that `part` names (0 in `*found`
  // when none).
  int findID_locked(CFieldDefinition* definition, const CStdVector<int>& ids, unsigned language,
                    const CXString& part, int* id, int* found);

  CCthRecursiveLock m_lock;
  CInterfacePtr<CFieldDefinition> m_definition;
  CStdSet<int> m_ids;
};

#endif  // C_STRING_ENUM_FIELD_VALUE_H
