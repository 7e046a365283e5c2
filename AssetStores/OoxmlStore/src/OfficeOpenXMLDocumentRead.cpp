// Reading a document through the ZIP store (OfficeOpenXMLDocumentRead.h).

#include "OfficeOpenXMLDocumentRead.h"

#include "CInterfacePtr.h"
#include "IVideoAssetAccess.h"
#include "IAssetStore.h"
#include "IPlugInModule.h"
#include "InterfaceQueries.h"
#include "OfficeOpenXMLPackage.h"
#include "ZipUtils.h"

namespace {

// Whether the document's data look like a ZIP archive, so that every other
// asset the manager offers costs a few bytes read. Movies are never
// opened here, whatever their data: their own stores read them.
bool isZipDocument(IAssetAccess* document) {
  int isZip = 0;
  return !partOf<IVideoAssetAccess>(document, IID_IVideoAssetAccess) && isZipArchive(document, 0, &isZip) && isZip;
}

}  // namespace

CInterfacePtr<IArchiveAssetStore> fetchArchiveStore(IAssetStoreMgr* manager, CInterfacePtr<IArchiveAssetStore>& cache,
                                                    CCthSimpleLock* lock) {
  lock->lock();
  if (!cache && manager) {
    CInterfacePtr<IPlugInModule> module;
    if (manager->getModule(CLSID_ZipStore, &module) == kcomSuccess) {
      cache = partOf<IArchiveAssetStore>(module, IID_IArchiveAssetStore);
    }
  }
  CInterfacePtr<IArchiveAssetStore> zip = cache;
  lock->unlock();
  return zip;
}

int openOfficeOpenXMLPackage(IArchiveAssetStore* zip, IAssetAccess* document, IAssetAccess** package) {
  if (!package) return 0;
  *package = nullptr;
  return zip && document && isZipDocument(document) && zip->getArchiveAccess(document, package) == kcomSuccess &&
                 *package
             ? 1
             : 0;
}

int readOfficeOpenXMLDocument(IArchiveAssetStore* zip, IAssetAccess* document, int maxChars,
                              COpenXMLProperties* properties, IAssetAccess** package) {
  CInterfacePtr<IAssetAccess> opened;
  if (!openOfficeOpenXMLPackage(zip, document, &opened) ||
      !getOfficeOpenXMLProperties(opened, kOXMLAnyKind, maxChars, properties, nullptr)) {
    return 0;
  }
  if (package) *package = opened.detach();
  return 1;
}
