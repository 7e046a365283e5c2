// The environment side of the module dialogs (ModuleDialogSteps.h).

#include "session/ModuleDialogSteps.h"

#include "CAppEnv.h"
#include "IPlugInModule.h"
#include "uerErrors.h"

namespace {

// The filter manager's module and, when it is a filter, its IFilter1.
int filterModule(CAppEnv* env, const _GUID& moduleID, IPlugInModule** module, IFilter1** filter) {
  if (!env->filterMgr || comFailed(env->filterMgr->getModule(moduleID, module)) || !*module) return 0;
  (*module)->QueryInterface(IID_IFilter1, reinterpret_cast<void**>(filter));
  return 1;
}

int fromFilterMgr(CAppEnv* env, const _GUID& moduleID, IPlugInModule** module) {
  return env->filterMgr && !comFailed(env->filterMgr->getModule(moduleID, module)) && *module;
}

int fromAssetStoreMgr(CAppEnv* env, const _GUID& moduleID, IPlugInModule** module) {
  return env->assetStoreMgr && !comFailed(env->assetStoreMgr->getModule(moduleID, module)) && *module;
}

}  // namespace

int appEnvHasFormatSetup(CAppEnv* env, const _GUID& moduleID, unsigned format, int* has) {
  CInterfacePtr<IPlugInModule> module;
  CInterfacePtr<IFilter1> filter;
  if (!filterModule(env, moduleID, &module, &filter)) return 0;
  *has = (filter && filter->hasSetup(format) == kcomSuccess) || module->hasSetup() == kcomSuccess ? 1 : 0;
  return 1;
}

int appEnvShowFormatSetup(CAppEnv* env, const _GUID& moduleID, unsigned format, int* changed) {
  CInterfacePtr<IPlugInModule> module;
  CInterfacePtr<IFilter1> filter;
  *changed = 0;
  if (!filterModule(env, moduleID, &module, &filter)) return 0;
  if (filter && filter->hasSetup(format) == kcomSuccess) {
    if (comFailed(filter->showSetupDialog(format, changed))) *changed = 0;
    return 1;
  }
  if (module->hasSetup() != kcomSuccess) return 1;
  if (comFailed(module->showSetupDialog(changed))) {
    *changed = 0;
    return 0;
  }
  return 1;
}

int appEnvShowModuleSetup(CAppEnv* env, const _GUID& moduleID, int* changed) {
  CInterfacePtr<IPlugInModule> module;
  *changed = 0;
  {
    CuerSilentScope silent;
    if (!fromFilterMgr(env, moduleID, &module) && !fromAssetStoreMgr(env, moduleID, &module)) return 0;
  }
  if (module->hasSetup() == kcomSuccess && comFailed(module->showSetupDialog(changed))) *changed = 0;
  return 1;
}

int appEnvShowModuleAbout(CAppEnv* env, const _GUID& moduleID) {
  CInterfacePtr<IPlugInModule> module;
  {
    CuerSilentScope silent;
    if (!fromAssetStoreMgr(env, moduleID, &module) && !fromFilterMgr(env, moduleID, &module)) return 0;
  }
  return !comFailed(module->showAboutDialog());
}
