// The page access of the InDesign page store (InDesignAssetAccess.h).

#include "InDesignAssetAccess.h"

#include <new>

#include "CInDesignPixmap.h"
#include "CInDesignUtils.h"
#include "CXString.h"
#include "InterfaceQueries.h"
#include "uerErrors.h"

namespace {

constexpr int kOutOfMemory = 1000;
constexpr double kPointsPerInch = 72.0;
constexpr int kRGBColourMode = 2;

// The number (from 1) that the page pack says it has; 0 when it says none.
unsigned numberOf(IPack* page) {
  int index = -1;
  return page && page->getLong(kInddPageNumberKey, &index) == kcomSuccess && index >= 0 ? unsigned(index) + 1 : 0;
}

// The page pack of `pageNumber` in `list`: at its own position, else the
// first that carries the number.
CInterfacePtr<IPack> pageOf(IPack* list, unsigned pageNumber) {
  unsigned count = 0;
  CInterfacePtr<IPack> page;
  if (!list || list->countItems(&count) != kcomSuccess || pageNumber < 1 || pageNumber > count) return page;
  if (list->getIndPack(pageNumber - 1, &page) == kcomSuccess && numberOf(page) == pageNumber) return page;
  for (unsigned i = 0; i < count; ++i) {
    if (i != pageNumber - 1 && list->getIndPack(i, &page) == kcomSuccess && numberOf(page) == pageNumber) return page;
  }
  page = nullptr;
  return page;
}

bool handOutText(const CXString& text, unsigned short** out) {
  return !text.isEmpty() && text.getNewUString(out);
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CInDesignAssetAccess, CBaseAssetAccess)
ORVAN_INTERFACE_PART(CInDesignAssetAccess, IID_IAssetAccess, IAssetAccess)
ORVAN_INTERFACE_PART(CInDesignAssetAccess, IID_IAssetAccessInAsset, IAssetAccessInAsset)
ORVAN_INTERFACE_PART(CInDesignAssetAccess, IID_IMultiPageAssetAccess, IMultiPageAssetAccess)
ORVAN_INTERFACE_PART(CInDesignAssetAccess, IID_IInDesignAssetAccess, IInDesignAssetAccess)
ORVAN_END_INTERFACE_MAP()

tResultCode CInDesignAssetAccess::createAssetAccess(IAssetStoreMgr* manager, IAssetAccess* document,
                                                    unsigned pageNumber, IPack* pageList, IAssetAccess** out) {
  if (!out) return kcomFailure;
  *out = nullptr;
  CInDesignAssetAccess* const access = new (std::nothrow) CInDesignAssetAccess;
  if (!access) {
    uerNoError(kOutOfMemory);
    return kcomFailure;
  }
  const bool made = access->open(manager, document, pageNumber, pageList) == kcomSuccess &&
                    access->ExternalQueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(out)) == kcomSuccess;
  access->ExternalRelease();
  return made ? kcomSuccess : kcomFailure;
}

tResultCode CInDesignAssetAccess::open(IAssetStoreMgr* manager, IAssetAccess* document, unsigned pageNumber,
                                             IPack* pageList) {
  if (!document) return kcomFailure;
  CInterfacePtr<IPack> list;
  list = pageList;
  if (!list) {
    CInterfacePtr<IPack> info;
    if (!manager || !CInDesignUtils::isInDesignAsset(document, 0)) return kcomFailure;
    CInDesignUtils::getXMPAssetAndInDesignPack(manager, document, nullptr, &info);
    if (!info || info->getPack(kInddPageListKey, &list) != kcomSuccess) return kcomFailure;
  }
  m_page = pageOf(list, pageNumber);
  if (!m_page) return kcomFailure;
  m_manager = manager;
  return CBaseAssetAccess::initialize(document, pageNumber);
}

void CInDesignAssetAccess::OnFinalRelease() {
  m_page = nullptr;
  m_manager = nullptr;
  CBaseAssetAccess::OnFinalRelease();
}

tResultCode CInDesignAssetAccess::isSameAsset(IAssetAccess* other, int* same) {
  if (!same) return kcomFailure;
  *same = 0;
  if (!partOf<IInDesignAssetAccess>(other, IID_IInDesignAssetAccess)) return kcomSuccess;
  return CBaseAssetAccess::isSameAsset(other, same);
}

tResultCode CInDesignAssetAccess::getDocumentText(unsigned short** text) {
  if (!text) return kcomFailure;
  *text = nullptr;
  CXString found;
  return m_page && m_page->getString(kInddTextKey, &found) == kcomSuccess && handOutText(found, text) ? kcomSuccess
                                                                                                    : kcomFailure;
}

tResultCode CInDesignAssetAccess::getImageInformation(double* width, double* height, double* xResolution,
                                                      double* yResolution, int* colourMode) {
  if (!m_page) return kcomFailure;
  int points = 0;
  if (width) {
    if (m_page->getLong(kInddWidthKey, &points) != kcomSuccess) return kcomFailure;
    *width = points / kPointsPerInch;
  }
  if (height) {
    if (m_page->getLong(kInddHeightKey, &points) != kcomSuccess) return kcomFailure;
    *height = points / kPointsPerInch;
  }
  if (xResolution) *xResolution = kPointsPerInch;
  if (yResolution) *yResolution = kPointsPerInch;
  if (colourMode) *colourMode = kRGBColourMode;
  return kcomSuccess;
}

tResultCode CInDesignAssetAccess::getPixmap(int kind, int, IPixmap** pixmap) {
  if (!pixmap) return kcomFailure;
  *pixmap = nullptr;
  return kind == 0 && m_page && CInDesignPixmap::getPixmapFromPack(m_page, kInddPreviewJPEGKey, pixmap)
             ? kcomSuccess
             : kcomFailure;
}

tResultCode CInDesignAssetAccess::getImageLinks(unsigned short** links) {
  if (!links) return kcomFailure;
  *links = nullptr;
  CXString found;
  return m_page && CInDesignUtils::getPathLinksList(m_page, &found) && handOutText(found, links) ? kcomSuccess
                                                                                                 : kcomFailure;
}

tResultCode CInDesignAssetAccess::getInfoPack(IPack** out) {
  if (!out || !m_page) return kcomFailure;
  m_page->AddRef();
  *out = m_page;
  return kcomSuccess;
}

ORVAN_IMPLEMENT_IUNKNOWN(CInDesignAssetAccess, IInDesignAssetAccess)

tResultCode CInDesignAssetAccess::XIInDesignAssetAccess::getInfoPack(IPack** out) {
  ORVAN_METHOD_PROLOGUE(CInDesignAssetAccess, IInDesignAssetAccess);
  return pThis->getInfoPack(out);
}
