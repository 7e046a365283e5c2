// The base library's own module identity.

#include "ModuleIdentity.h"

#include "uiuLanguage.h"

tRsrcFileRec gModuleSpec = {"Strings", osFileSpec()};

const char* getModuleName() { return "OrvanLib"; }

int getModuleFileSpec(CXString* out) {
  *out = gModuleSpec.path;
  return 0;
}

tRsrcFileRec* getModuleRsrcFile() { return &gModuleSpec; }

unsigned getModuleDefaultLanguage() { return oiuGetModuleDefaultLanguage(); }

void increaseModuleUsage(const char*, unsigned long) {}

void decreaseModuleUsage(const char*, unsigned long) {}
