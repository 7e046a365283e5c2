// The plug-in's texts (PptModuleStrings.h), from the module's resources.

#include "PptModuleStrings.h"

#include "ModuleIdentity.h"

CXString pptModuleString(unsigned id) {
  CXString text;
  text.loadRsrc(getModuleRsrcFile(), id, getModuleDefaultLanguage());
  if (text.isEmpty()) text.loadRsrc(getModuleRsrcFile(), id, 0);
  return text;
}
