// Assets (CAsset.h): conversion through a processor into a container, in
// this process inside the command-line tool and in a worker process
// elsewhere, and redirection to the asset a processor derives.

#include "CAppEnv.h"
#include "CAsset.h"
#include "CCatalogerManager.h"
#include "CCthLockGuard.h"
#include "CInterfacePtr.h"
#include "CVelmora.h"
#include "CVelmoraSession.h"
#include "IAssetAccess.h"
#include "IAssetAccessVersions.h"
#include "IAssetConvert.h"
#include "IPlugInModule.h"
#include "assetrefs/AssetAccessSupport.h"
#include "items/ProcessorConversion.h"
#include "session/ComponentResult.h"
#include "uerErrors.h"
#include "updProductInfo.h"

namespace {

constexpr int kCannotRedirect = 264;

u32 versionInUse(IAssetAccess* access) {
  CInterfacePtr<IAssetAccessVersions> versions;
  u32 version = 0;
  if (!queryAccess(access, IID_IAssetAccessVersions, versions) || !succeeded(versions->getVersion(&version))) return 0;
  return version;
}

}  // namespace

int CAsset::convert(CAsset* destination, const _GUID& processor, const CXString& parameters, CAsset** out) {
  *out = nullptr;
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<IAssetAccess> access;
  CInterfacePtr<CAppEnv> env;
  if (!checkConsistency(&session, &access) || !getAppEnv(&env)) return 0;
  if (updProductIsVelmoraTool()) return convertInProcess(session, access, destination, env, processor, parameters, out);
  return convertInWorker(session, destination, processor, parameters, versionInUse(access), out);
}

int CAsset::convertInProcess(CVelmoraSession* session, IAssetAccess* access, CAsset* destination, CAppEnv* env,
                             const _GUID& processor, const CXString& parameters, CAsset** out) {
  CInterfacePtr<IAssetAccess> container;
  CInterfacePtr<IAssetAccess> converted;
  if (!destination->checkConsistency(nullptr, &container) ||
      !convertWithProcessor(env, processor, access, nullptr, parameters, container, &converted) ||
      !newObject(session, session, nullptr, converted, 1, out))
    return 0;
  logConversion(env, processor, parameters);
  return 1;
}

void CAsset::logConversion(CAppEnv* env, const _GUID& processor, const CXString& parameters) {
  CuerSilentScope silent;
  CXString text;
  if (processorUsageText(env, processor, parameters, &text)) logUsage(kAssetUsageConverted, &text);
}

int CAsset::convertInWorker(CVelmoraSession* session, CAsset* destination, const _GUID& processor,
                            const CXString& parameters, unsigned version, CAsset** out) {
  CXString source;
  CXString target;
  CXString result;
  CXString setName;
  {
    CCthLockGuard<CCthRecursiveLock> guard(m_lock);
    setName = m_assetHandlingSetName;
  }
  return getAsPathOrXMLAssetReference(&source) && destination->getAsPathOrXMLAssetReference(&target) &&
         CVelmora::g_catalogerManager.convertAsset(session, source, target, parameters, processor, setName, &result,
                                                   version, updGetProductHasUI()) &&
         newObject(this, session, result, setName, 1, out);
}

int CAsset::redirect(const CXString& parameters, const _GUID& processor, CAsset** out) {
  *out = nullptr;
  CInterfacePtr<IAssetAccess> access;
  CInterfacePtr<CAppEnv> env;
  CInterfacePtr<IPlugInModule> module;
  CInterfacePtr<IAssetConvert> converter;
  if (!checkConsistency(nullptr, &access)) return 0;
  if (!getAppEnv(&env) || !succeeded(env->assetStoreMgr->getActiveModule(processor, kASMAssetProcessor, &module)) ||
      !queryAccess(module, IID_IAssetConvert, converter) || answers(module, IID_IAssetConvert2))
    return uerNoError(kCannotRedirect);
  unsigned short* chosen = nullptr;
  CXString used(parameters);
  if (parameters.isEmpty() && updGetProductHasUI() &&
      !takeStoreText(converter->showConversionParameterDialog(access, &chosen), &chosen, &used))
    return 0;
  const CUTF16Text text(used);
  CInterfacePtr<IAssetAccess> converted;
  return succeeded(converter->convertAsset(access, 0, text.get(), &converted)) && converted &&
         newDerived(converted, out);
}
