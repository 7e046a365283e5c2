// The field-value kinds of ratings, times, dates, resolutions, lengths,
// data sizes and pixmaps (their headers): not built yet, so none is made
// and no object of them exists to be asked.

#include "CDataSizeFieldValue.h"
#include "CDateOnlyFieldValue.h"
#include "CLengthInInchFieldValue.h"
#include "CPixmapFieldValue.h"
#include "CRatingFieldValue.h"
#include "CResolutionFieldValue.h"
#include "CTimeOnlyFieldValue.h"
#include "uerErrors.h"

namespace {

// Hands out no object.
template <class Value>
int notMade(Value** out) {
  *out = nullptr;
  return uerNoError(int(kcomNotImplemented));
}

int notAnswered() { return uerNoError(int(kcomNotImplemented)); }

}  // namespace

int CRatingFieldValue::newObject(CFieldDefinition*, int, CRatingFieldValue** out) { return notMade(out); }
int CRatingFieldValue::newObject(CFieldDefinition*, CRatingFieldValue** out) { return notMade(out); }
int CRatingFieldValue::getCoreValue(int*, int*) { return notAnswered(); }

int CTimeOnlyFieldValue::newObject(unsigned int, CTimeOnlyFieldValue** out) { return notMade(out); }
int CTimeOnlyFieldValue::newObject(CTimeOnlyFieldValue** out) { return notMade(out); }
int CTimeOnlyFieldValue::getCoreValue(int*, unsigned int*) { return notAnswered(); }

int CDateOnlyFieldValue::newObject(unsigned int, CDateOnlyFieldValue** out) { return notMade(out); }
int CDateOnlyFieldValue::newObject(CDateOnlyFieldValue** out) { return notMade(out); }
int CDateOnlyFieldValue::getCoreValue(int*, unsigned int*) { return notAnswered(); }

int CResolutionFieldValue::newObject(double, CResolutionFieldValue** out) { return notMade(out); }
int CResolutionFieldValue::newObject(CResolutionFieldValue** out) { return notMade(out); }
int CResolutionFieldValue::getCoreValue(int*, double*) { return notAnswered(); }

int CLengthInInchFieldValue::newObject(CItem*, const _GUID&, CLengthInInchFieldValue** out) { return notMade(out); }
int CLengthInInchFieldValue::newObject(CVelmoraSession*, CLengthInInchFieldValue** out) { return notMade(out); }
int CLengthInInchFieldValue::getCoreValue(int*, double*) { return notAnswered(); }

int CDataSizeFieldValue::newObject(unsigned long long, CDataSizeFieldValue** out) { return notMade(out); }
int CDataSizeFieldValue::newObject(CDataSizeFieldValue** out) { return notMade(out); }
int CDataSizeFieldValue::getCoreValue(int*, unsigned long long*) { return notAnswered(); }

int CPixmapFieldValue::newObject(IPack*, CPixmapFieldValue** out) { return notMade(out); }
int CPixmapFieldValue::newObject(CPixmapFieldValue** out) { return notMade(out); }
int CPixmapFieldValue::getCoreValue(int*, CStdArray<unsigned char>*) { return notAnswered(); }
int CPixmapFieldValue::getWidth(unsigned int*) { return notAnswered(); }
int CPixmapFieldValue::getHeight(unsigned int*) { return notAnswered(); }
