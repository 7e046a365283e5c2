// The iWork plug-in's own texts: a string of the module's resources in the
// module's default language, else in the base language (empty when
// neither has it), and its out-of-memory error.

#ifndef IWORK_STORE_IWORK_MODULE_STRINGS_H
#define IWORK_STORE_IWORK_MODULE_STRINGS_H

#include "CXString.h"
#include "IUnknown.h"

CXString iworkModuleString(unsigned id);
// Records the module's out-of-memory error (1000); 0x80000008.
tResultCode iworkOutOfMemory();
// A new copy of `text` into *out: 0, or 0x80000008 for a null `out` or
// when it cannot be made.
tResultCode iworkHandOutText(const CXString& text, unsigned short** out);

#endif  // IWORK_STORE_IWORK_MODULE_STRINGS_H
