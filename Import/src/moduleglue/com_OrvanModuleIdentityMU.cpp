// The identity of the deliverable that compiles this in (ModuleIdentity.h):
// its resource record and the error raising that names it. Part of the
// module glue; getModuleName comes from the deliverable's generated unit.

#include "CXString.h"
#include "ModuleIdentity.h"
#include "uerErrors.h"
#include "uiuLanguage.h"

tRsrcFileRec gModuleSpec = {"", osFileSpec()};

int getModuleFileSpec(CXString* out) {
  *out = gModuleSpec.path;
  return 0;
}

tRsrcFileRec* getModuleRsrcFile() { return &gModuleSpec; }

unsigned getModuleDefaultLanguage() { return oiuGetModuleDefaultLanguage(); }

CXString getModuleString(unsigned id, unsigned language) {
  CXString text;
  text.loadRsrc(getModuleRsrcFile(), id, language);
  if (text.isEmpty() && language != 0) text.loadRsrc(getModuleRsrcFile(), id, 0);
  return text;
}

tResultCode getModuleVersionString() { return kcomNotImplemented; }

int uerNoError_func(int number, int nativeNumber, int hasNative, CXString* param, const char* file, int line) {
  return uerNoModuleErr_func(unsigned(number), getModuleRsrcFile(), nativeNumber, hasNative, param,
                             const_cast<char*>(getModuleName()), file, unsigned(line));
}
