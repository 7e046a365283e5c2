// The export of an imaging pixmap (CImagingPixmap::save): the picture goes
// to the pixel converter as an IICCPixmap, with the item's values through a
// read-only asset tag. The lock is held throughout; the converter's reads
// through the IICCPixmap take it again on the same thread.

#include <cstdio>
#include <string>

#include "CAppEnv.h"
#include "CCatalog.h"
#include "CCatalogerAssetTag.h"
#include "CCthLockGuard.h"
#include "CImagingPixmap.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CVelmoraSession.h"
#include "IAssetAccess.h"
#include "IAssetStoreMgr.h"
#include "IPixelAssetConvert.h"
#include "IPlugInModule.h"
#include "items/CImagingPixmapImpl.h"
#include "items/ImagingExportParameters.h"
#include "ofiFileRef.h"
#include "ofiFiles.h"
#include "osFileSpec.h"
#include "session/ComponentResult.h"

namespace {

// The converter of the environment's asset-store manager.
CInterfacePtr<IPixelAssetConvert> pixelConverter(IAssetStoreMgr* manager) {
  CInterfacePtr<IPlugInModule> module;
  CInterfacePtr<IPixelAssetConvert> converter;
  if (!succeeded(manager->getModule(CLSID_PixelRecast, &module)) || !module ||
      !succeeded(module->QueryInterface(IID_IPixelAssetConvert, reinterpret_cast<void**>(&converter))))
    converter = nullptr;
  return converter;
}

}  // namespace

int CImagingPixmap::save(const CXString& path, int format, int colorSpace, int tiffCompression, int quality,
                         int showTransparencyGrid, int scale, int storeIPTC, int storeXMP) {
  CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CItem> item;
  CInterfacePtr<CItemCollection> collection;
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CAppEnv> env;
  if (!checkConsistency(&session, &item) || !item->getParent(&collection) || !collection->getCatalog(&catalog) ||
      !session->getAppEnv(m_assetHandlingSet, catalog, 0, 0, nullptr, &env))
    return 0;
  const bool created = !ofiExistsFile(path);
  if (created && !ufiCreateNewFile(path)) return 0;

  CInterfacePtr<IAssetAccess> destination;
  osFileSpec file;
  static_cast<CXString&>(file) = path;
  const bool made = succeeded(env->assetStoreMgr->createNativeFileAssetAccess(&file, &destination)) && destination;
  if (made && write(env->assetStoreMgr, catalog, item, destination,
                    {format, colorSpace, tiffCompression, quality, showTransparencyGrid, scale, storeIPTC, storeXMP}))
    return 1;
  // A file made here goes again: through its access, or, where none could
  // be made for it, directly.
  if (created && destination) destination->deleteAsset();
  else if (created) std::remove(path.getUTF8String().c_str());
  return 0;
}

int CImagingPixmap::write(IAssetStoreMgr* manager, CCatalog* catalog, CItem* item, IAssetAccess* destination,
                          const tImagingExportChoices& choices) {
  std::string parameters;
  const CInterfacePtr<IPixelAssetConvert> converter = pixelConverter(manager);
  CInterfacePtr<IICCPixmap> pixmap;
  CInterfacePtr<IAssetInformation> information;
  return converter && imagingExportParameters(choices, &parameters) &&
         CImagingPixmapImpl::createInstance(this, &pixmap) &&
         CCatalogerAssetTag::newObject(m_assetHandlingSet, CXString(), catalog, item, -1,
                                       kCatalogerAssetTagSavingMetadata, nullptr, nullptr, IID_IAssetInformation,
                                       reinterpret_cast<void**>(&information)) &&
         succeeded(converter->writePixmapToAsset(pixmap, information, nullptr, nullptr, CXString(parameters.c_str()),
                                                 destination));
}
