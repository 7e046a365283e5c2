// The session's module dialogs (CVelmoraSession.h): a plug-in module's setup
// and about dialogs, shown through an application environment whose
// managers read the options the caller gives for the module, under a
// temporary asset-handling set that is removed again whatever the dialog
// did. The environment of the temporary set stays in the session until the
// session releases its environments.

#include "CAppEnv.h"
#include "CAssetHandlingSets.h"
#include "CCthLockGuard.h"
#include "CGUIDUtils.h"
#include "CModuleOptionsList.h"
#include "CModulePreferences.h"
#include "CPreferences.h"
#include "CVelmoraSession.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "session/ModuleDialogSteps.h"
#include "RefPack.h"
#include "guidToString.h"

template <class Step>
int CVelmoraSession::withTemporaryModuleSet(IPack* moduleOptions, const _GUID& moduleID, CXString* setName,
                                            Step step) {
  if (!checkConsistency(nullptr, nullptr, nullptr, nullptr)) return 0;
  CCthLockGuard guard(m_lock);
  _GUID setID;
  CInterfacePtr<IPack> tree;
  if (!guard.locked() || !CGUIDUtils::createGUID(&setID) || !guidToString(setID, setName, 0) ||
      !createTempOptionsPack(moduleOptions, moduleID, *setName, &tree) || !setTempOptionsPack(tree)) {
    return 0;
  }
  CInterfacePtr<CAppEnv> env;
  const int done = getAppEnv(*setName, CXString(), 0, 0, nullptr, &env) && step(env);
  resetTempOptionsPack();
  return done;
}

int CVelmoraSession::hasFileFormatSetupDlg(IPack* moduleOptions, const _GUID& moduleID, unsigned format, int* has) {
  CXString setName;
  return withTemporaryModuleSet(moduleOptions, moduleID, &setName, [&](CAppEnv* env) {
    return appEnvHasFormatSetup(env, moduleID, format, has);
  });
}

int CVelmoraSession::showFileFormatSetupDlg(IPack* moduleOptions, const _GUID& moduleID, unsigned format,
                                            IPack** newOptions) {
  *newOptions = nullptr;
  CXString setName;
  return withTemporaryModuleSet(moduleOptions, moduleID, &setName, [&](CAppEnv* env) {
    int changed = 0;
    return appEnvShowFormatSetup(env, moduleID, format, &changed) &&
           (!changed || getModulePrefsFromOpt(this, moduleID, setName, newOptions));
  });
}

int CVelmoraSession::showModuleSetupDlg(IPack* moduleOptions, const _GUID& moduleID, IPack** newOptions) {
  *newOptions = nullptr;
  CXString setName;
  return withTemporaryModuleSet(moduleOptions, moduleID, &setName, [&](CAppEnv* env) {
    int changed = 0;
    return appEnvShowModuleSetup(env, moduleID, &changed) &&
           (!changed || getModulePrefsFromOpt(this, moduleID, setName, newOptions));
  });
}

// An about dialog needs no options of the module: any environment whose
// managers have loaded the module serves, so the default set's is taken.
int CVelmoraSession::showModuleAboutDlg(const _GUID& moduleID) {
  if (!checkConsistency(nullptr, nullptr, nullptr, nullptr)) return 0;
  CCthLockGuard guard(m_lock);
  CInterfacePtr<CAppEnv> env;
  return guard.locked() && getAppEnv(CXString(), CXString(), 0, 0, nullptr, &env) &&
         appEnvShowModuleAbout(env, moduleID);
}

int getModulePrefsFromOpt(CVelmoraSession* session, const _GUID& moduleID, const CXString& setName, IPack** options) {
  CXString moduleText;
  CInterfacePtr<CPreferences> preferences;
  CInterfacePtr<CAssetHandlingSets> sets;
  CInterfacePtr<CAssetHandlingSet> set;
  CInterfacePtr<CModulePreferences> modulePreferences;
  CInterfacePtr<CModuleOptionsList> list;
  CInterfacePtr<IPack> listPack;
  CInterfacePtr<IPack> result;
  if (!guidToString(moduleID, &moduleText, 0) || !session->getPreferences(&preferences) ||
      !preferences->getAssetHandlingSets(&sets) || !sets->getSet(setName, &set) ||
      !set->getModulePreferences(moduleText, &modulePreferences) || !modulePreferences->getOptionsList(&list) ||
      !list->getIPack(&listPack) || !CRefPack::createAsRecPack(&result) ||
      result->putPack("SOpt"_4cc, listPack) != kcomSuccess) {
    return 0;
  }
  *options = result.detach();
  return 1;
}
