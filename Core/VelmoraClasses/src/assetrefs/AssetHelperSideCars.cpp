// The side-car rules of the asset helper (CAssetHelper.h): which module is
// asked for which side-car, in which order, and what each walk does with
// the side-cars it finds. Every look-up runs with error reporting switched
// off: a module without a side-car for the asset is simply passed over.

#include "CAppEnv.h"
#include "CAssetHelper.h"
#include "CInterfacePtr.h"
#include "CVelmoraSession.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "IAssetAccessVersions.h"
#include "IAssetConvert.h"
#include "IAssetMetadata.h"
#include "IAssetStore.h"
#include "IPlugInModule.h"
#include "assetrefs/AssetAccessSupport.h"
#include "session/ComponentResult.h"
#include "uerErrors.h"

namespace {

// The DCS processor's plate commands, in the order the plates are given.
const char* const gDCS_Params[] = {"GetCyan", "GetMagenta", "GetYellow", "GetBlack"};

const char kMetadataCommand[] = "GetMetadata";

// The bridges in the order of the side-car walk.
const _GUID* const kWalkBridges[] = {&CLSID_TagMetaBridge, &CLSID_XmlMetaBridge, &CLSID_ThmMetaBridge,
                                     &CLSID_XmpSidecarBridge};
// The bridges in the order of the side-car test.
const _GUID* const kTestBridges[] = {&CLSID_TagMetaBridge, &CLSID_XmlMetaBridge, &CLSID_XmpSidecarBridge,
                                     &CLSID_ThmMetaBridge};

bool isActive(IAssetStoreMgr* manager, const _GUID& module, tASMModuleType type) {
  int active = 0;
  return manager->isModuleActive(module, type, &active) == kcomSuccess && active;
}

bool isWalkBridge(const _GUID& module) {
  for (const _GUID* bridge : kWalkBridges)
    if (*bridge == module) return true;
  return false;
}

// The side-car of `module` itself, before any target.
int moduleSideCar(IAssetStoreMgr* manager, const _GUID& module, IAssetAccess* asset, const char* command, int external,
                  IAssetAccess** sideCar) {
  CInterfacePtr<IPlugInModule> plugIn;
  if (manager->getModule(module, &plugIn) != kcomSuccess || !plugIn) return 0;
  CInterfacePtr<IExternalMetadata> metadata;
  if (external && queryAccess(plugIn, IID_IExternalMetadata, metadata)) {
    return isActive(manager, module, kASMMetadataBridge) &&
           metadata->getExternalMetadata(asset, 0, sideCar) == kcomSuccess && *sideCar;
  }
  CInterfacePtr<IAssetConvert> converter;
  if (!queryAccess(plugIn, IID_IAssetConvert, converter) || !isActive(manager, module, kASMAssetProcessor)) return 0;
  const CUTF16Text parameters(CXString(command ? command : ""));
  return converter->convertAsset(asset, 0, parameters.get(), sideCar) == kcomSuccess && *sideCar;
}

// The target's side-car named as `sideCar`, in the target's container.
int counterpartOf(IAssetAccess* sideCar, IAssetAccess* target, u32 version, IAssetAccess** out) {
  CInterfacePtr<IAssetAccessVersions> versions;
  if (version && queryAccess(sideCar, IID_IAssetAccessVersions, versions)) versions->useVersion(version);
  CInterfacePtr<IAssetAccess> container;
  unsigned short* name = nullptr;
  if (target->getContainer(&container) != kcomSuccess || !container) return 0;
  if (sideCar->getNameInContainer(&name) != kcomSuccess || !name) return 0;
  const tResultCode found = container->findRelatedAssetByName(ID_AssetRelationContains, name, target, out);
  uStringDispose(name);
  return found == kcomSuccess && *out;
}

struct tSideCarWalk {
  CAppEnv* env;
  IAssetAccess* asset;
  IAssetAccess* target;
  u32 version;
  CAssetHelper::tSideCarProc proc;
  void* context;

  void ask(const _GUID& module, const char* command, int external) const {
    CInterfacePtr<IAssetAccess> sideCar;
    CInterfacePtr<IAssetAccess> targetSideCar;
    if (CAssetHelper::getSideCarAsset(env, module, asset, target, command, external, version, &sideCar,
                                      target ? &targetSideCar : nullptr))
      proc(context, sideCar, targetSideCar);
  }
};

// ---- The walks' procedures

void appendSideCar(void* context, IAssetAccess* sideCar, IAssetAccess*) {
  static_cast<CStdPtrVector<IAssetAccess*>*>(context)->add(sideCar);
}

void deleteSideCar(void*, IAssetAccess* sideCar, IAssetAccess*) { sideCar->deleteAsset(); }

struct tCopyRefCon {
  IAssetAccess* destination;
  CInterfacePtr<CVelmoraSession> session;
  CStdPtrVector<IAssetAccess*>* copies;
};

void copySideCar(void* context, IAssetAccess* sideCar, IAssetAccess*) {
  tCopyRefCon* const copy = static_cast<tCopyRefCon*>(context);
  CInterfacePtr<IAssetAccess> copied;
  if (CAssetHelper::copyIAssetAccess(copy->session, copy->destination, 1, sideCar, &copied)) copy->copies->add(copied);
}

struct tCheckoutRefCon {
  CXString text;
  IAssetAccess* folder;
};

void checkoutSideCar(void* context, IAssetAccess* sideCar, IAssetAccess*) {
  tCheckoutRefCon* const checkout = static_cast<tCheckoutRefCon*>(context);
  CInterfacePtr<IAssetAccessVersions> versions;
  CInterfacePtr<IAssetAccess> workingCopy;
  if (!queryAccess(sideCar, IID_IAssetAccessVersions, versions) ||
      checkout->folder->createRelatedAsset(ID_AssetRelationContains, 0, sideCar, &workingCopy) != kcomSuccess ||
      !workingCopy)
    return;
  if (!succeeded(versions->checkOut(workingCopy))) workingCopy->deleteAsset();
}

struct tCheckinRefCon {
  u32 version;
  CXString loginName;
  CXString comment;
  int keepWorkingCopy;
  CStdPtrVector<IAssetAccess*>* checkedIn;
};

void checkinSideCar(void* context, IAssetAccess* sideCar, IAssetAccess* targetSideCar) {
  tCheckinRefCon* const checkin = static_cast<tCheckinRefCon*>(context);
  if (CAssetHelper::checkinIAssetAccess(sideCar, targetSideCar, checkin->version, checkin->loginName, checkin->comment,
                                        checkin->keepWorkingCopy) &&
      checkin->keepWorkingCopy && checkin->checkedIn)
    checkin->checkedIn->add(targetSideCar);
}

struct tUndoCheckoutRefCon {
  CXString text;
  int keepWorkingCopy;
};

void undoCheckoutSideCar(void* context, IAssetAccess* sideCar, IAssetAccess* targetSideCar) {
  tUndoCheckoutRefCon* const undo = static_cast<tUndoCheckoutRefCon*>(context);
  CAssetHelper::undoCheckoutIAssetAccess(sideCar, targetSideCar, undo->text, undo->keepWorkingCopy);
}

}  // namespace

int CAssetHelper::getSideCarAsset(CAppEnv* env, const _GUID& module, IAssetAccess* asset, IAssetAccess* target,
                                  const char* command, int external, u32 version, IAssetAccess** sideCar,
                                  IAssetAccess** targetSideCar) {
  CuerSilentScope silent;
  *sideCar = nullptr;
  if (targetSideCar) *targetSideCar = nullptr;
  if (!env || !env->assetStoreMgr) return 0;
  CInterfacePtr<IAssetAccess> found;
  if (!moduleSideCar(env->assetStoreMgr, module, asset, command, external, &found)) return 0;
  if (target) {
    CInterfacePtr<IAssetAccess> counterpart;
    if (!counterpartOf(found, target, version, &counterpart)) return 0;
    if (targetSideCar) *targetSideCar = counterpart.detach();
  }
  *sideCar = found.detach();
  return 1;
}

int CAssetHelper::workOnSideCars(CAppEnv* env, IAssetAccess* asset, IAssetAccess* target, u32 version,
                                 tSideCarProc proc, void* context) {
  const tSideCarWalk walk = {env, asset, target, version, proc, context};
  for (const char* plate : gDCS_Params) walk.ask(CLSID_DcsConverter, plate, 0);
  for (const _GUID* bridge : kWalkBridges) walk.ask(*bridge, kMetadataCommand, 1);
  if (!env || !env->assetStoreMgr) return 1;
  unsigned count = 0;
  {
    CuerSilentScope silent;
    if (env->assetStoreMgr->countModules(&count) != kcomSuccess) count = 0;
  }
  for (unsigned index = 0; index < count; ++index) {
    _GUID module;
    {
      CuerSilentScope silent;
      if (env->assetStoreMgr->getIndModuleClassID(index, &module) != kcomSuccess) continue;
    }
    if (!isWalkBridge(module)) walk.ask(module, nullptr, 1);
  }
  return 1;
}

int CAssetHelper::isSideCarAsset(CAppEnv* env, IAssetAccess* asset) {
  if (!env || !env->assetStoreMgr) return 0;
  CuerSilentScope silent;
  IAssetStoreMgr* const manager = env->assetStoreMgr;
  for (const _GUID* bridge : kTestBridges) {
    CInterfacePtr<IPlugInModule> plugIn;
    if (manager->getModule(*bridge, &plugIn) != kcomSuccess || !plugIn) continue;
    CInterfacePtr<IExternalMetadata> metadata;
    CInterfacePtr<IAssetConvert> converter;
    if (queryAccess(plugIn, IID_IExternalMetadata, metadata)) {
      int is = 0;
      if (isActive(manager, *bridge, kASMMetadataBridge) && metadata->isExternalMetadata(asset, &is) == kcomSuccess &&
          is)
        return 1;
    } else if (queryAccess(plugIn, IID_IAssetConvert, converter) && isActive(manager, *bridge, kASMAssetProcessor)) {
      const CUTF16Text command(CXString("GetAsset"));
      CInterfacePtr<IAssetAccess> main;
      if (converter->convertAsset(asset, 0, command.get(), &main) == kcomSuccess && main) return 1;
    }
  }
  return 0;
}

int CAssetHelper::getAllSideCars(CAppEnv* env, IAssetAccess* asset, CStdPtrVector<IAssetAccess*>* out) {
  return workOnSideCars(env, asset, nullptr, 0, appendSideCar, out);
}

int CAssetHelper::copySideCars(CAppEnv* env, IAssetAccess* destination, int isContainer, IAssetAccess* source,
                               CStdPtrVector<IAssetAccess*>* out) {
  CInterfacePtr<IAssetAccess> container(isContainer ? destination : nullptr);
  if (!isContainer && !getSideCarContainer(destination, &container)) return 0;
  if (!container || !out->clear()) return 0;
  tCopyRefCon copy = {container, CInterfacePtr<CVelmoraSession>(), out};
  {
    CuerSilentScope silent;
    if (env) env->getVelmoraSession(&copy.session);
  }
  return workOnSideCars(env, source, nullptr, 0, copySideCar, &copy);
}

int CAssetHelper::deleteSideCars(CAppEnv* env, IAssetAccess* asset) { return deleteSideCars(env, asset, 0); }

int CAssetHelper::deleteSideCars(CAppEnv* env, IAssetAccess* asset, u32 version) {
  return workOnSideCars(env, asset, nullptr, version, deleteSideCar, nullptr);
}

int CAssetHelper::checkoutSideCars(CAppEnv* env, IAssetAccess* folder, IAssetAccess* versioned, const CXString& text) {
  tCheckoutRefCon checkout = {text, folder};
  return workOnSideCars(env, versioned, nullptr, 0, checkoutSideCar, &checkout);
}

int CAssetHelper::checkinSideCars(CAppEnv* env, IAssetAccess* versioned, IAssetAccess* workingCopy, u32 version,
                                  const CXString& loginName, const CXString& comment, int keepWorkingCopy,
                                  CStdPtrVector<IAssetAccess*>* checkedIn) {
  tCheckinRefCon checkin = {version, loginName, comment, keepWorkingCopy, checkedIn};
  return workOnSideCars(env, versioned, workingCopy, version, checkinSideCar, &checkin);
}

int CAssetHelper::undoCheckoutSideCars(CAppEnv* env, IAssetAccess* versioned, IAssetAccess* workingCopy,
                                       const CXString& text, int keepWorkingCopy) {
  tUndoCheckoutRefCon undo = {text, keepWorkingCopy};
  return workOnSideCars(env, versioned, workingCopy, 0, undoCheckoutSideCar, &undo);
}
