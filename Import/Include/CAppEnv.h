// CAppEnv: the application environment of one asset-handling set of a
// session: the set's options view and one asset-store manager with the
// filter manager of the same object, initialised with those options.
// Everything that touches asset files runs in one. Sessions make them
// (CVelmoraSession::getAppEnv) and keep one per set name; an options-only
// environment has no managers until a full request completes it.
//
// Holders are counted atomically, so an environment may be released on any
// thread; the last holder closes both managers and releases them and the
// options. The environment has no lock of its own: its managers serialise
// their own work.

#ifndef C_APP_ENV_H
#define C_APP_ENV_H

#include <atomic>

#include "CInterfacePtr.h"
#include "IAssetStoreMgr.h"
#include "IFilterMgr.h"
#include "intf_IOptions.h"
#include "intf_IOptionsWrapper.h"

class CVelmoraSession;
class CXString;

class CAppEnv {
 public:
  // An environment without holders, options or managers.
  CAppEnv() = default;
  CAppEnv(const CAppEnv&) = delete;
  CAppEnv& operator=(const CAppEnv&) = delete;

  // Adds a holder.
  void AddRef();
  // Drops a holder; the last one destroys the environment.
  void Release();

  // The set's name, from the options view; 0 without options.
  int getAssetHandlingSet(CXString* name);
  // The owning session, with one reference, through the options view's
  // preferences.
  int getVelmoraSession(CVelmoraSession** session);
  // Asks the asset-store manager and then the filter manager, where
  // present, to reload their plug-in modules; the first failure ends it.
  int reloadModules();

  CInterfacePtr<IOptions> options;
  CInterfacePtr<IAssetStoreMgr> assetStoreMgr;
  CInterfacePtr<IFilterMgr> filterMgr;

 private:
  ~CAppEnv();

  std::atomic<int> m_refCount{0};
};

#endif  // C_APP_ENV_H
