// The plug-in's texts (PptModuleStrings.h), from the module's resources.

#include "PptModuleStrings.h"

#include "ModuleIdentity.h"

CXString pptModuleString(unsigned id) {
  return getModuleString(id, getModuleDefaultLanguage());
}
