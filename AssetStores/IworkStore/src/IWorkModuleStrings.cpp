// The plug-in's texts (IWorkModuleStrings.h), from the module's resources.

#include "IWorkModuleStrings.h"

#include "ModuleIdentity.h"
#include "uerErrors.h"

namespace {

constexpr int kOutOfMemory = 1000;

}  // namespace

CXString iworkModuleString(unsigned id) {
  return getModuleString(id, getModuleDefaultLanguage());
}

tResultCode iworkOutOfMemory() {
  uerNoError(kOutOfMemory);
  return kcomFailure;
}

tResultCode iworkHandOutText(const CXString& text, unsigned short** out) {
  if (!out) return kcomFailure;
  *out = nullptr;
  return text.getNewUString(out) ? kcomSuccess : kcomFailure;
}
