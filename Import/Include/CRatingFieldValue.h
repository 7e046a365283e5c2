// CRatingFieldValue: a star rating (value interpretation 9 of a
// string-enumeration field). The stored value is an enumeration value ID;
// the rating is the leading number of that value's name (a value named "3"
// stands for three stars, a name without a number for none). Shown as one
// "*" per star.
//
// Operations return 1 on success and 0 on failure. What needs the field
// definition fails with error 54 after reset. Every operation holds the
// value's recursive lock, also while it asks the definition.

#ifndef C_RATING_FIELD_VALUE_H
#define C_RATING_FIELD_VALUE_H

#include "CCthRecursiveLock.h"
#include "CFieldValue.h"
#include "CInterfacePtr.h"

class CFieldDefinition;

class CRatingFieldValue : public CFieldValue {
 public:
  // The rating of the enumeration value `enumID` (none when the field has
  // no such value). Error 1000 when memory runs out.
  static int newObject(CFieldDefinition* definition, int enumID, CRatingFieldValue** out);
  // No rating.
  static int newObject(CFieldDefinition* definition, CRatingFieldValue** out);

  ~CRatingFieldValue() override;
  // Drops the definition.
  void reset() override;

  // A rating of 0 is none.
  int hasValue(int* has) override;
  int clearValue() override;
  int getRating(unsigned* rating);
  // 0 clears; a rating no enumeration value stands for is error 28 and
  // keeps the old one.
  int setRating(unsigned rating);
  // Whether the rating has an enumeration value, and its ID; either may be
  // null.
  int getCoreValue(int* has, int* enumID);

  using CFieldValue::getDisplayString;
  using CFieldValue::setFromDisplayString;
  // `locale` is not used.
  int getDisplayString(CLocaleDescriptor* locale, CXString* out) override;
  // Digits only: an enumeration value ID; any other text: as many stars as
  // it has "*" (none clears). `locale` is not used.
  int setFromDisplayString(CLocaleDescriptor* locale, const CXString& text) override;

 private:
  CRatingFieldValue();
  int initialize(CFieldDefinition* definition);
  // REQUIRES: m_lock is held. Takes the rating of `enumID`, 0 for an ID
  // the field lacks.
  int takeRatingOf_locked(CFieldDefinition* definition, int enumID);
  // REQUIRES: m_lock is held. The first enumeration value, in the field's
  // order, whose name's number is `rating`.
  int getRatingEnumID_locked(CFieldDefinition* definition, unsigned rating, int* found, int* enumID);
  // The definition with a reference; error 54 once it is gone.
  int definition(CFieldDefinition** out);

  CCthRecursiveLock m_lock;
  CInterfacePtr<CFieldDefinition> m_definition;
  unsigned m_rating = 0;
};

#endif  // C_RATING_FIELD_VALUE_H
