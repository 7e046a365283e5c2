// CLabelFieldValue: the value of a colour label field, a string-list field
// of value interpretation 8 whose entries each hold one text, the label's
// colour as a decimal number. The value is one label, named by its
// enumeration ID, and shows as "#" with the low 24 bits of its colour in six
// upper-case hexadecimal digits.
//
// Operations return 1 on success and 0 on failure; a failed setter leaves
// the value as it was. What needs the field definition fails with error 54
// after reset. Every operation holds the value's recursive lock, and calls
// into the field definition are made under it.

#ifndef C_LABEL_FIELD_VALUE_H
#define C_LABEL_FIELD_VALUE_H

#include "CCthRecursiveLock.h"
#include "CFieldValue.h"
#include "CInterfacePtr.h"

class CFieldDefinition;

class CLabelFieldValue : public CFieldValue {
 public:
  // A value without a label, or with `id` (not checked against the
  // field's labels). Error 1000 when memory runs out.
  static int newObject(CFieldDefinition* definition, CLabelFieldValue** out);
  static int newObject(CFieldDefinition* definition, int id, CLabelFieldValue** out);

  ~CLabelFieldValue() override;
  // Drops the definition.
  void reset() override;
  // The definition with a reference (`definition` may be null); error 54
  // once it is gone.
  int checkConsistency(CFieldDefinition** definition);

  int hasValue(int* has) override;
  int clearValue() override;
  // Whether a label is set and which; each out-parameter may be null.
  int getCoreValue(int* has, int* id);
  // The label; error 261 without one.
  int getID(int* id);
  // Selects the label `id`, one of the field's (else error 28).
  int setID(int id);
  // The colour that the label's text spells; error 261 without a label.
  int getColor(unsigned* color);
  // Selects the first label whose colour has the same low 24 bits (none:
  // error 28).
  int setColor(unsigned color);

  using CFieldValue::getDisplayString;
  using CFieldValue::setFromDisplayString;
  // The colour's text ("#0000FF"); empty without a label. `locale` is not
  // used.
  int getDisplayString(CLocaleDescriptor* locale, CXString* out) override;
  // Selects the first label, in table order, whose colour text equals
  // `text` ignoring case; none is error 28. `locale` is not used.
  int setFromDisplayString(CLocaleDescriptor* locale, const CXString& text) override;

 private:
  CLabelFieldValue();
  int initialize(CFieldDefinition* definition);
  int initialize(CFieldDefinition* definition, int id);
  // The display text of the label `id` of `definition`.
  static int colorText(CFieldDefinition* definition, int id, CXString* out);

  CCthRecursiveLock m_lock;
  CInterfacePtr<CFieldDefinition> m_definition;
  int m_hasValue = 0;
  int m_id = 0;
};

#endif  // C_LABEL_FIELD_VALUE_H
