// The plug-in's texts (OdfModuleStrings.h), from the module's resources.

#include "OdfModuleStrings.h"

#include "ModuleIdentity.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kDocumentLabelString = 104;
constexpr int kOutOfMemory = 1000;

}  // namespace

CXString odfModuleString(unsigned id) {
  return getModuleString(id, getModuleDefaultLanguage());
}

CXString odfDocumentLabel() { return odfModuleString(kDocumentLabelString); }

tResultCode odfOutOfMemory() {
  uerNoError(kOutOfMemory);
  return kcomFailure;
}
