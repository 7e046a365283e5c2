// The plug-in's texts (ScormModuleStrings.h), from the module's resources.

#include "ScormModuleStrings.h"

#include "ModuleIdentity.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kPackageLabelString = 200;
constexpr int kOutOfMemory = 1000;

}  // namespace

CXString scormModuleString(unsigned id) {
  // The default language is asked for at each call, and neither it nor the text found is kept here
  // between calls.
  return getModuleString(id, getModuleDefaultLanguage());
}

CXString scormPackageLabel() { return scormModuleString(kPackageLabelString); }

int scormOutOfMemory() {
  uerNoError(kOutOfMemory);
  return 0;
}
