// Packing with the local session's ZIP packer (ZipPacking.h).

#include "options/ZipPacking.h"

#include "CActionManager.h"
#include "CAppEnv.h"
#include "CAssetAccessCollections.h"
#include "CInterfacePtr.h"
#include "CVelmoraSession.h"
#include "FourCharCode.h"
#include "IAssetProcessor.h"
#include "IAssetStoreMgr.h"
#include "IPack.h"
#include "IPackSDK.h"
#include "IPlugInModule.h"
#include "common/ComponentCalls.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"

namespace {

// Packs assets with the ZIP packer module that the local session's asset-store manager supplies.
// packWithZipPacker builds the parameters, fetches the manager, has it make the access to the
// destination folder, and then asks the packer to do the work. The steps form one chain, so the
// first failure skips the rest and gives 0.
constexpr u32 kPackerParametersKey = "Parm"_4cc;

// The packer's parameter text: the archive's name as its "ZipFile" item.
int packerParameters(const CXString& zipName, IPackSDK** out) {
  CInterfacePtr<IPack> parameters;
  // The name a.zip gives the text ZipFile="a.zip".
  const CXString text = CXString("ZipFile=\"") + zipName + CXString("\"");
  return succeeded(createRecPackInstance(&parameters)) &&
         succeeded(parameters->putString(kPackerParametersKey, text)) && interfaceOf(parameters, IID_IPackSDK, out);
}

// The asset-store manager of the local session's default environment.
int localAssetStoreMgr(IAssetStoreMgr** out) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CAppEnv> env;
  if (!CVelmoraSession::getLocalVelmoraSession(&session) || !session || !session->getDefaultDefaultAppEnv(&env) ||
      !env) {
    return 0;
  }
  // The manager gets a reference of its own below, since `env` gives up the environment on return;
  // the caller has to release it.
  if (!env->assetStoreMgr) return uerNoError(kgdbErrCannotCreateComponent);
  *out = env->assetStoreMgr;
  (*out)->AddRef();
  return 1;
}

int zipPacker(IAssetStoreMgr* manager, IAssetPackaging** out) {
  CInterfacePtr<IPlugInModule> module;
  if (!succeeded(manager->getModule(CLSID_ZipPacker, &module)) || !module) return 0;
  // The right-hand side runs only if the interface is missing; it records the error and yields 0.
  return interfaceOf(module, IID_IAssetPackaging, out) || uerNoError(kgdbErrNoInterface);
}

}  // namespace

int packWithZipPacker(IAssetAccessCollection2* inputs, const CXString& destinationFolder, const CXString& zipName) {
  CInterfacePtr<IPackSDK> parameters;
  CInterfacePtr<IAssetStoreMgr> manager;
  CInterfacePtr<IAssetAccess> destination;
  CInterfacePtr<IAssetPackaging> packer;
  CInterfacePtr<IAssetAccess> archive;
  osFileSpec destinationSpec(destinationFolder.getUTF8String().c_str());
  // The packer's resulting archive access is not needed further and is released on return.
  return packerParameters(zipName, &parameters) && localAssetStoreMgr(&manager) &&
         succeeded(manager->createNativeFileAssetAccess(&destinationSpec, &destination)) && destination &&
         zipPacker(manager, &packer) &&
         succeeded(packer->packageAssets(inputs, parameters, destination, 0, nullptr, nullptr, &archive));
}
