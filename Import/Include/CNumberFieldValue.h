// CNumberFieldValue<T>: what the field-value kinds that hold one stored
// number share (data sizes, dates and times alone, lengths, resolutions):
// the number, whether it is set, and the value's recursive lock, which
// every operation holds for its whole run.
//
// Operations return 1 on success and 0 on failure.

#ifndef C_NUMBER_FIELD_VALUE_H
#define C_NUMBER_FIELD_VALUE_H

#include "CCthLockGuard.h"
#include "CCthRecursiveLock.h"
#include "CFieldValue.h"
#include "uerErrors.h"

template <class T>
class CNumberFieldValue : public CFieldValue {
 public:
  int hasValue(int* has) override {
    Guard guard(m_lock);
    if (!guard.locked()) return 0;
    *has = m_hasValue;
    return 1;
  }
  // Keeps the number; only the flag goes.
  int clearValue() override {
    Guard guard(m_lock);
    if (!guard.locked()) return 0;
    m_hasValue = 0;
    return 1;
  }
  // Whether a number is set, and the number; either may be null.
  int getCoreValue(int* has, T* value) {
    Guard guard(m_lock);
    if (!guard.locked()) return 0;
    if (has) *has = m_hasValue;
    if (value) *value = m_value;
    return 1;
  }
  // Holds no other object.
  void reset() override {}

 protected:
  typedef CCthLockGuard<CCthRecursiveLock> Guard;

  // `typeName` is the kind's heap type name (a literal, kept).
  explicit CNumberFieldValue(const char* typeName) : CFieldValue(typeName) {}

  // Stores the number and marks it set.
  int setNumber(T value) {
    Guard guard(m_lock);
    if (!guard.locked()) return 0;
    m_value = value;
    m_hasValue = 1;
    return 1;
  }
  // The number; error 261 while none is set.
  int getNumber(T* value) {
    int has = 0;
    if (!getCoreValue(&has, value)) return 0;
    return has ? 1 : uerNoError(kNumberFieldValueEmpty);
  }

  CCthRecursiveLock m_lock;

 private:
  // The error of a value that is asked for a number it does not hold.
  static constexpr int kNumberFieldValueEmpty = 261;

  T m_value{};
  int m_hasValue = 0;
};

#endif  // C_NUMBER_FIELD_VALUE_H
