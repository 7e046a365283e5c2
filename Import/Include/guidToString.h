// guidToString: the text by which the preferences name an option given by
// GUID, the GUID's braced text form.

#ifndef GUID_TO_STRING_H
#define GUID_TO_STRING_H

#include "OrvanGUID.h"

class CXString;

// The braced text form of the GUID, in upper case when `upper` is
// non-zero, else in lower case: 1, or 0 while the component framework is
// not running.
int guidToString(const _GUID& guid, CXString* text, int upper);

#endif  // GUID_TO_STRING_H
