// Conversion through a processor module (ProcessorConversion.h).

#include "items/ProcessorConversion.h"

#include "CAppEnv.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "IAssetConvert.h"
#include "IAssetStoreMgr.h"
#include "IPlugInModule.h"
#include "assetrefs/AssetAccessSupport.h"
#include "session/ComponentResult.h"
#include "uiuLanguage.h"

int convertWithProcessor(CAppEnv* env, const _GUID& processor, IAssetAccess* source, IAssetInformation* information,
                         const CXString& parameters, IAssetAccess* container, IAssetAccess** converted) {
  CInterfacePtr<IPlugInModule> module;
  CInterfacePtr<IAssetConvert2> converter;
  const CUTF16Text text(parameters);
  return succeeded(env->assetStoreMgr->getModule(processor, &module)) &&
         queryAccess(module, IID_IAssetConvert2, converter) &&
         succeeded(converter->convertAssetInContainer(source, information, text.get(), container, converted)) &&
         *converted;
}

int processorUsageText(CAppEnv* env, const _GUID& processor, const CXString& parameters, CXString* text) {
  CInterfacePtr<IPlugInModule> module;
  unsigned short* units = nullptr;
  if (!succeeded(env->assetStoreMgr->getModule(processor, &module)) ||
      !takeStoreText(module->getUIName(oiuGetModuleDefaultLanguage(), &units), &units, text))
    return 0;
  if (!parameters.isEmpty()) *text = *text + " (" + parameters + ")";
  return 1;
}
