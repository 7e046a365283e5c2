// The plug-in's texts (IWorkModuleStrings.h), from the module's resources.

#include "IWorkModuleStrings.h"

#include "ModuleIdentity.h"
#include "uerErrors.h"

namespace {

constexpr int kOutOfMemory = 1000;

}  // namespace

CXString iworkModuleString(unsigned id) {
  CXString text;
  text.loadRsrc(getModuleRsrcFile(), id, getModuleDefaultLanguage());
  if (text.isEmpty()) text.loadRsrc(getModuleRsrcFile(), id, 0);
  return text;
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
