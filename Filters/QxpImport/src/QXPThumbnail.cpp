// CQxpImport's pictures (QxpImport.h): the thumbnail by the thumbnail
// options, the preview, the page rendered by a document object and the
// interactive preview in the QuarkXPress application. A document without
// any picture gets its file type's icon from the desktop's icon theme
// (getSystemIcon), else the built-in file icon.

#include <mutex>

#include "CInterfacePtr.h"
#include "DefaultFileIcon.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IFileRef.h"
#include "IMultiPageAssetAccess.h"
#include "IPixmap.h"
#include "IQXPAssetAccess.h"
#include "IQXPDocument.h"
#include "InterfaceQueries.h"
#include "QXPUtils.h"
#include "QxpImport.h"
#include "RasterFilterOptions.h"
#include "comsComponentsFactory.h"
#include "intf_IOptions.h"
#include "osFileSpec.h"
#include "uerErrors.h"
#include "updProductInfo.h"

namespace {

constexpr int kDefaultThumbnailSize = 256;
constexpr int kErrorShownInApplication = 1;

int integerOption(IOptions* options, const _GUID& option, int fallback) {
  int value = fallback;
  return options && options->getOptionIntegerValue(option, &value) == kcomSuccess ? value : fallback;
}

// The layout and page a document renders for the asset: those of its page
// access, else the first page of the first layout.
void renderedPageOf(IAssetAccess* asset, unsigned* layout, unsigned* page) {
  *layout = 1, *page = 1;
  const CInterfacePtr<IQXPAssetAccess> access = partOf<IQXPAssetAccess>(asset, IID_IQXPAssetAccess);
  if (!access) return;
  if (access->getLayoutIndex(layout) != kcomSuccess) *layout = 1;
  if (access->getPageIndex(page) != kcomSuccess) *page = 1;
}

// An interactive process that is no server: only there may the
// application show a page.
bool mayShowApplication() {
  tProductInfo* product = nullptr;
  int isSet = 0;
  return updGetInfo(&product, &isSet) && isSet && product && product->hasUI && !product->isServer &&
         !product->isServerSide;
}

tResultCode defaultIcon(IPixmap** out) {
  return createMemoryPixmapInstanceFromJPEG(const_cast<unsigned char*>(g_defaultIcon), g_defaultIconSize, 0, 0, out);
}

}  // namespace

void CQxpImport::getThumbnail(IAssetAccess* asset, IQXPDocument* document, IAssetInformation* info) {
  if (!canSetField(info, g_fidThumbnail)) return;
  const int size = integerOption(options(), thSizeOptionID, kDefaultThumbnailSize);
  const int source = integerOption(options(), thSrcOptionID, kqxpSourceRendering);
  CInterfacePtr<IPixmap> pixmap;
  if (getPixmap(asset, document, source, size, &pixmap) != kcomSuccess) pixmap = nullptr;
  for (const int fallback : {kqxpSourceRendering, kqxpSourcePicture}) {
    if (pixmap || fallback == source) continue;
    if (getPixmap(asset, document, fallback, 0, &pixmap) != kcomSuccess) pixmap = nullptr;
  }
  if (!pixmap && getSystemIcon(asset, "qxd", "XDOC", "XPR3", &pixmap) != kcomSuccess) pixmap = nullptr;
  if (!pixmap && defaultIcon(&pixmap) != kcomSuccess) pixmap = nullptr;
  if (pixmap) info->setFieldPixmapValue(g_fidThumbnail, pixmap);
}

tResultCode CQxpImport::getPixmap(IAssetAccess* asset, IQXPDocument* document, int source, int size, IPixmap** out) {
  *out = nullptr;
  const CInterfacePtr<IMultiPageAssetAccess> page = partOf<IMultiPageAssetAccess>(asset, IID_IMultiPageAssetAccess);
  if (page) {
    const tResultCode made = page->getPixmap(source, size, out);
    if (made != kcomSuccess || !*out) {
      *out = nullptr;
      return kcomFailure;
    }
    return kcomSuccess;
  }
  switch (source) {
    case kqxpSourcePicture:
      return getPixmapFromPICTResource(asset, 0, out);
    case kqxpSourceLargePicture:
      return getPixmapFromPICTResource(asset, size, out);
    case kqxpSourceRendering:
      return document ? getRenderedPage(asset, document, out) : kcomFailure;
    default:
      return kcomFailure;
  }
}

tResultCode CQxpImport::getRenderedPage(IAssetAccess* asset, IQXPDocument* document, IPixmap** out) {
  *out = nullptr;
  unsigned layout = 1, page = 1;
  renderedPageOf(asset, &layout, &page);
  CInterfacePtr<IFileRef> temporary;
  osFileSpec path;
  if (!m_storeManager || createFileRefInstance(&temporary) != kcomSuccess || !temporary ||
      temporary->createAsTempFile(nullptr) != kcomSuccess || temporary->resolveNativeFileSpec(&path) != kcomSuccess)
    return kcomFailure;
  tResultCode made = kcomFailure;
  CInterfacePtr<IAssetAccess> saved;
  if (document->savePageEPS(layout, page, path) == kcomSuccess &&
      m_storeManager->createNativeFileAssetAccess(&path, &saved) == kcomSuccess && saved)
    made = getPixmapFromPICTResource(saved, 0, out);
  saved = nullptr;
  temporary->deleteFile();
  return made;
}

bool CQxpImport::showInApplication(IAssetAccess* asset) {
  const CuerSilentScope silent;
  const CInterfacePtr<IQXPDocument> document = documentOf(asset, 0);
  if (!document || document->showPage(1, 1) != kcomSuccess) return false;
  CInterfacePtr<IAssetAccess> file, host;
  const std::lock_guard<std::mutex> lock(m_keptLock);
  if (document->getFileAsset(&file) == kcomSuccess && file) m_kept.emplace_back(file);
  if (document->getHostAsset(&host) == kcomSuccess && host && host != file) m_kept.emplace_back(host);
  return true;
}

tResultCode CQxpImport::getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned, unsigned,
                                   void** preview) {
  if (type != IID_IPixmap || formatIndex == kqxpFormatJobJacket) return kcomNotImplemented;
  if (!preview) return kcomFailure;
  *preview = nullptr;
  if (!quickTest(asset, formatIndex, nullptr)) return kcomFailure;
  CInterfacePtr<IPixmap> pixmap;
  tResultCode made = kcomFailure;
  if (partOf<IMultiPageAssetAccess>(asset, IID_IMultiPageAssetAccess)) {
    made = getPixmap(asset, nullptr, kqxpSourceRendering, 0, &pixmap);
    if (made != kcomSuccess) made = getPixmap(asset, nullptr, kqxpSourcePicture, 0, &pixmap);
  } else {
    CQXPSetupValues settings;
    settings.load(options());
    if (settings.useApplication && mayShowApplication()) {
      if (showInApplication(asset)) {
        uerNoError(kErrorShownInApplication);
        return kcomFailure;
      }
      made = getPixmap(asset, nullptr, kqxpSourcePicture, 0, &pixmap);
    } else {
      const CuerSilentScope silent;
      const CInterfacePtr<IQXPDocument> document = documentOf(asset, 0);
      made = document ? getPixmap(asset, document, kqxpSourceRendering, 0, &pixmap) : kcomFailure;
      if (made != kcomSuccess) made = getPixmap(asset, nullptr, kqxpSourcePicture, 0, &pixmap);
    }
  }
  if (made != kcomSuccess || !pixmap) return kcomFailure;
  *preview = pixmap.detach();
  return kcomSuccess;
}
