// CFieldValue: the common base of field values, small standalone objects
// that carry one typed value of one field with the rules for showing it as
// text and reading it back. Each kind is an object-heap object counted under
// its own type name, carries its own recursive lock, and is made by a static
// newObject that hands the caller one reference.
//
// Operations return 1 on success and 0 on failure.

#ifndef C_FIELD_VALUE_H
#define C_FIELD_VALUE_H

#include "CObjectHeap.h"
#include "CXString.h"
#include "uerErrors.h"

class CLocaleDescriptor;

class CFieldValue : public CObjectHeap {
 public:
  ~CFieldValue() override;

  // Whether the value is set.
  virtual int hasValue(int* has) = 0;
  // Makes the value empty.
  virtual int clearValue() = 0;
  // The text form with no locale: the kind's default locale, or none.
  virtual int getDisplayString(CXString* out);
  virtual int getDisplayString(CLocaleDescriptor* locale, CXString* out) = 0;
  // Reads the value from its text form with no locale.
  virtual int setFromDisplayString(const CXString& text);
  virtual int setFromDisplayString(CLocaleDescriptor* locale, const CXString& text) = 0;

 protected:
  // `typeName` is the kind's heap type name (a literal, kept).
  explicit CFieldValue(const char* typeName);

  // Hands out `made` with its one reference once `initialize(made)`
  // accepts it; one refused is released. A null `made` (memory ran out) is
  // error 1000.
  template <class Value, class Initialize>
  static int handOutValue(Value* made, Initialize initialize, Value** out) {
    if (!made) return uerNoError(kFieldValueOutOfMemory);
    if (!initialize(made)) {
      made->Release();
      return 0;
    }
    *out = made;
    return 1;
  }
  template <class Value>
  static int handOutValue(Value* made, Value** out) {
    return handOutValue(made, [](Value*) { return 1; }, out);
  }

 private:
  static constexpr int kFieldValueOutOfMemory = 1000;
};

#endif  // C_FIELD_VALUE_H
