// The page access of the XPV page store (HeliosXPVAssetAccess.h).

#include "HeliosXPVAssetAccess.h"

#include <new>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "IPixmap.h"
#include "InterfaceQueries.h"
#include "XPVReader.h"
#include "uerErrors.h"

namespace {

constexpr int kOutOfMemory = 1000;
constexpr int kRGBColourType = 2;

tResultCode handOutText(bool read, const CXString& text, unsigned short** out) {
  return read && !text.isEmpty() && text.getNewUString(out) ? kcomSuccess : kcomFailure;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CHeliosXPVAssetAccess, CBaseAssetAccess)
ORVAN_INTERFACE_PART(CHeliosXPVAssetAccess, IID_IAssetAccess, IAssetAccess)
ORVAN_INTERFACE_PART(CHeliosXPVAssetAccess, IID_IAssetAccessInAsset, IAssetAccessInAsset)
ORVAN_INTERFACE_PART(CHeliosXPVAssetAccess, IID_IMultiPageAssetAccess, IMultiPageAssetAccess)
ORVAN_INTERFACE_PART(CHeliosXPVAssetAccess, IID_IHeliosXPVAssetAccess, IHeliosXPVAssetAccess)
ORVAN_END_INTERFACE_MAP()

tResultCode CHeliosXPVAssetAccess::createAssetAccess(IAssetAccess* document, unsigned pageIndex,
                                                     const std::shared_ptr<CXPVReader>& reader,
                                                     IAssetAccess** out) {
  if (!out) return kcomFailure;
  *out = nullptr;
  CHeliosXPVAssetAccess* const access = new (std::nothrow) CHeliosXPVAssetAccess;
  if (!access) {
    uerNoError(kOutOfMemory);
    return kcomFailure;
  }
  const bool made = access->open(document, pageIndex, reader) == kcomSuccess &&
                    access->ExternalQueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(out)) == kcomSuccess;
  access->ExternalRelease();
  return made ? kcomSuccess : kcomFailure;
}

tResultCode CHeliosXPVAssetAccess::open(IAssetAccess* document, unsigned pageIndex,
                                        const std::shared_ptr<CXPVReader>& reader) {
  if (!document) return kcomFailure;
  m_reader = reader;
  if (!m_reader) {
    CInterfacePtr<IAssetAccess> xpv;
    if (!CXPVReader::getXPVAssetAccess(document, &xpv)) return kcomFailure;
    m_reader = std::shared_ptr<CXPVReader>(new (std::nothrow) CXPVReader);
    if (!m_reader) {
      uerNoError(kOutOfMemory);
      return kcomFailure;
    }
    if (!m_reader->initialize(xpv)) return kcomFailure;
  }
  return CBaseAssetAccess::initialize(document, pageIndex);
}

void CHeliosXPVAssetAccess::OnFinalRelease() {
  m_reader.reset();
  CBaseAssetAccess::OnFinalRelease();
}

bool CHeliosXPVAssetAccess::readerPage(unsigned* page) const {
  if (!m_reader || pageIndex() == 0) return false;
  *page = pageIndex() - 1;
  return true;
}

tResultCode CHeliosXPVAssetAccess::isSameAsset(IAssetAccess* other, int* same) {
  if (!same) return kcomFailure;
  *same = 0;
  if (!partOf<IHeliosXPVAssetAccess>(other, IID_IHeliosXPVAssetAccess)) return kcomSuccess;
  return CBaseAssetAccess::isSameAsset(other, same);
}

tResultCode CHeliosXPVAssetAccess::getDocumentText(unsigned short** text) {
  if (!text) return kcomFailure;
  *text = nullptr;
  unsigned page = 0;
  CXString found;
  return handOutText(readerPage(&page) && m_reader->getPageText(page, &found), found, text);
}

tResultCode CHeliosXPVAssetAccess::getImageLinks(unsigned short** links) {
  if (!links) return kcomFailure;
  *links = nullptr;
  unsigned page = 0;
  CXString found;
  return handOutText(readerPage(&page) && m_reader->getPageImageLinks(page, &found), found, links);
}

tResultCode CHeliosXPVAssetAccess::getFontNames(unsigned short** fonts) {
  if (!fonts) return kcomFailure;
  *fonts = nullptr;
  unsigned page = 0;
  CXString found;
  return handOutText(readerPage(&page) && m_reader->getPageFontNames(page, &found), found, fonts);
}

tResultCode CHeliosXPVAssetAccess::getImageInformation(double* width, double* height, double* xResolution,
                                                       double* yResolution, int* colourType) {
  unsigned page = 0;
  double inchesWide = 0;
  double inchesHigh = 0;
  double resolution = 0;
  if (!readerPage(&page) || !m_reader->getImageSize(page, &inchesWide, &inchesHigh, &resolution)) return kcomFailure;
  if (width) *width = inchesWide;
  if (height) *height = inchesHigh;
  if (xResolution) *xResolution = resolution;
  if (yResolution) *yResolution = resolution;
  if (colourType) *colourType = kRGBColourType;
  return kcomSuccess;
}

tResultCode CHeliosXPVAssetAccess::getPixmap(int kind, int, IPixmap** pixmap) {
  if (!pixmap) return kcomFailure;
  *pixmap = nullptr;
  unsigned page = 0;
  return kind == 0 && readerPage(&page) && m_reader->getPagePixmap(page, pixmap) ? kcomSuccess : kcomFailure;
}

tResultCode CHeliosXPVAssetAccess::getXPVReader(std::shared_ptr<CXPVReader>* reader) {
  if (!reader || !m_reader) return kcomFailure;
  *reader = m_reader;
  return kcomSuccess;
}

ORVAN_IMPLEMENT_IUNKNOWN(CHeliosXPVAssetAccess, IHeliosXPVAssetAccess)

tResultCode CHeliosXPVAssetAccess::XIHeliosXPVAssetAccess::getXPVReader(std::shared_ptr<CXPVReader>* reader) {
  ORVAN_METHOD_PROLOGUE(CHeliosXPVAssetAccess, IHeliosXPVAssetAccess);
  return pThis->getXPVReader(reader);
}
