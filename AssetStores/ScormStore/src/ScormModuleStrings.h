// The SCORM plug-in's own texts: a string of the module's resources in the
// module's default language, else in the base language (empty when neither
// has it).

#ifndef SCORM_STORE_SCORM_MODULE_STRINGS_H
#define SCORM_STORE_SCORM_MODULE_STRINGS_H

#include "CXString.h"
#include "IUnknown.h"

CXString scormModuleString(unsigned id);
// The name of the package kind: the root of the packages' categories, the
// kind of an item reference's display, the name of an item without one.
CXString scormPackageLabel();
// Records the module's out-of-memory error (1000); 0.
int scormOutOfMemory();

#endif  // SCORM_STORE_SCORM_MODULE_STRINGS_H
