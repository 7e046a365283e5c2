// The PowerPoint plug-in's own texts: a string of the module's resources
// in the module's default language, else in the base language (empty when
// neither has it).

#ifndef PPT_STORE_PPT_MODULE_STRINGS_H
#define PPT_STORE_PPT_MODULE_STRINGS_H

#include "CXString.h"

CXString pptModuleString(unsigned id);

#endif  // PPT_STORE_PPT_MODULE_STRINGS_H
