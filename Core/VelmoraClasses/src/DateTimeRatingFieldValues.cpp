// The date-only, time-only and rating values (CDateOnlyFieldValue.h,
// CTimeOnlyFieldValue.h, CRatingFieldValue.h): not built yet, so they
// answer nothing.

#include "CDateOnlyFieldValue.h"
#include "CRatingFieldValue.h"
#include "CTimeOnlyFieldValue.h"
#include "uerErrors.h"

// Answers requests for date-only, time-only and rating values with kcomNotImplemented through
// uerNoError. No object is created and no parameter is read or written, so an output variable
// still holds what the caller put there.
int CDateOnlyFieldValue::newObject(CDateOnlyFieldValue**) { return uerNoError(int(kcomNotImplemented)); }

int CDateOnlyFieldValue::newObject(unsigned int, CDateOnlyFieldValue**) { return uerNoError(int(kcomNotImplemented)); }

// Both outputs stay as they were; a caller that reads them without looking at the result needs to
// set them beforehand.
int CDateOnlyFieldValue::getCoreValue(int*, unsigned int*) { return uerNoError(int(kcomNotImplemented)); }

int CTimeOnlyFieldValue::newObject(CTimeOnlyFieldValue**) { return uerNoError(int(kcomNotImplemented)); }

int CTimeOnlyFieldValue::newObject(unsigned int, CTimeOnlyFieldValue**) { return uerNoError(int(kcomNotImplemented)); }

int CTimeOnlyFieldValue::getCoreValue(int*, unsigned int*) { return uerNoError(int(kcomNotImplemented)); }

int CRatingFieldValue::newObject(CFieldDefinition*, CRatingFieldValue**) { return uerNoError(int(kcomNotImplemented)); }

// The extra int makes no difference here: both rating overloads end in the same answer.
int CRatingFieldValue::newObject(CFieldDefinition*, int, CRatingFieldValue**) {
  return uerNoError(int(kcomNotImplemented));
}

int CRatingFieldValue::getCoreValue(int*, int*) { return uerNoError(int(kcomNotImplemented)); }
