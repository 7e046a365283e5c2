// The preview pixmap of an InDesign information pack (CInDesignPixmap.h).
// Pictures decode through the components factory's JPEG memory pixmap.

#include "CInDesignPixmap.h"

#include <new>

#include "CInDesignUtils.h"
#include "ModuleIdentity.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

constexpr int kOutOfMemory = 1000;
constexpr int kNoPicture = 8000;
constexpr u32 kBytesType = "Byte"_4cc;

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CInDesignPixmap, COrvanTarget)
ORVAN_INTERFACE_PART(CInDesignPixmap, IID_IPixmap, IPixmap)
ORVAN_INTERFACE_PART(CInDesignPixmap, IID_IMultiPage, IMultiPage)
ORVAN_END_INTERFACE_MAP()

CInDesignPixmap::CInDesignPixmap() { increaseModuleUsage(__FILE__, __LINE__); }

CInDesignPixmap::~CInDesignPixmap() { decreaseModuleUsage(__FILE__, __LINE__); }

void CInDesignPixmap::OnFinalRelease() {
  m_picture = nullptr;
  m_pageList = nullptr;
  COrvanTarget::OnFinalRelease();
}

unsigned char pixmapParseRecProc(unsigned key, unsigned type, unsigned size, const unsigned char* data,
                                 void* context, unsigned char* more) {
  CPixmapParseRefCon* const wanted = static_cast<CPixmapParseRefCon*>(context);
  if (key != wanted->key || type != kBytesType || size == 0) return 1;
  IPixmap* decoded = nullptr;
  // The decoder only reads the bytes it is given.
  if (createMemoryPixmapInstanceFromJPEG(const_cast<unsigned char*>(data), size, 0, 0, &decoded) == kcomSuccess &&
      decoded) {
    wanted->pixmap = decoded;
    *more = 0;
  }
  return 1;
}

int CInDesignPixmap::getPixmapFromPack(IPack* pack, unsigned key, IPixmap** out) {
  if (!pack || !out) return 0;
  CPixmapParseRefCon context{key, nullptr};
  pack->enumerateRec(pixmapParseRecProc, &context);
  *out = context.pixmap;
  return context.pixmap ? 1 : 0;
}

int CInDesignPixmap::createPixmap(IPack* pack, int documentPicture, IPixmap** out) {
  if (!out) return 0;
  *out = nullptr;
  CInDesignPixmap* const made = new (std::nothrow) CInDesignPixmap;
  if (!made) return uerNoError(kOutOfMemory);
  const bool handed = made->initialize(pack, documentPicture) &&
                      made->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(out)) == kcomSuccess;
  made->ExternalRelease();
  return handed ? 1 : 0;
}

int CInDesignPixmap::initialize(IPack* pack, int documentPicture) {
  if (!pack) return 0;
  if (documentPicture) return getPixmapFromPack(pack, kInddDocumentJPEGKey, &m_picture);
  int hasList = 0;
  CInterfacePtr<IPack> list;
  if (pack->hasKey(kInddPageListKey, &hasList) == kcomSuccess && hasList &&
      pack->getPack(kInddPageListKey, &list) == kcomSuccess && list) {
    m_pageList = list;
    return setPage(0) == kcomSuccess;
  }
  return getPixmapFromPack(pack, kInddPreviewJPEGKey, &m_picture);
}

tResultCode CInDesignPixmap::query(const _GUID& iid, void** out) {
  if (iid == IID_IMultiPage && !m_pageList) {
    *out = nullptr;
    return kcomNoInterface;
  }
  return ExternalQueryInterface(iid, out);
}

IPixmap* CInDesignPixmap::picture() {
  if (!m_picture) uerNoError(kNoPicture);
  return m_picture;
}

// ---- IPixmap

tResultCode CInDesignPixmap::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) {
  IPixmap* const held = picture();
  return held ? held->getInfo(bitsPerPixel, width, height) : kcomFailure;
}

tResultCode CInDesignPixmap::getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom,
                                             unsigned bufferSize, void* buffer) {
  IPixmap* const held = picture();
  return held ? held->getPixelsInRect(left, top, right, bottom, bufferSize, buffer) : kcomFailure;
}

tResultCode CInDesignPixmap::getQuality(int* quality) {
  IPixmap* const held = picture();
  return held ? held->getQuality(quality) : kcomFailure;
}

tResultCode CInDesignPixmap::setQuality(int quality) {
  IPixmap* const held = picture();
  return held ? held->setQuality(quality) : kcomFailure;
}

// ---- IMultiPage

tResultCode CInDesignPixmap::getPageCount(unsigned* count) {
  return m_pageList && count && m_pageList->countItems(count) == kcomSuccess ? kcomSuccess : kcomFailure;
}

tResultCode CInDesignPixmap::setPage(unsigned index) {
  if (index == m_currentPage && m_picture) return kcomSuccess;
  CInterfacePtr<IPack> page;
  if (!m_pageList || m_pageList->getIndPack(index, &page) != kcomSuccess || !page) return kcomFailure;
  m_picture = nullptr;
  if (!getPixmapFromPack(page, kInddPreviewJPEGKey, &m_picture)) return kcomFailure;
  m_currentPage = index;
  return kcomSuccess;
}

// ---- The interface parts hand every call to the class.

#define INDD_PIXMAP_CALL(Part, call)            \
  ORVAN_METHOD_PROLOGUE(CInDesignPixmap, Part); \
  return pThis->call

ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CInDesignPixmap, IPixmap, query)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CInDesignPixmap, IMultiPage, query)

tResultCode CInDesignPixmap::XIPixmap::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) {
  INDD_PIXMAP_CALL(IPixmap, getInfo(bitsPerPixel, width, height));
}
tResultCode CInDesignPixmap::XIPixmap::getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom,
                                                      unsigned bufferSize, void* buffer) {
  INDD_PIXMAP_CALL(IPixmap, getPixelsInRect(left, top, right, bottom, bufferSize, buffer));
}
tResultCode CInDesignPixmap::XIPixmap::getQuality(int* quality) { INDD_PIXMAP_CALL(IPixmap, getQuality(quality)); }
tResultCode CInDesignPixmap::XIPixmap::setQuality(int quality) { INDD_PIXMAP_CALL(IPixmap, setQuality(quality)); }
tResultCode CInDesignPixmap::XIMultiPage::getPageCount(unsigned* count) {
  INDD_PIXMAP_CALL(IMultiPage, getPageCount(count));
}
tResultCode CInDesignPixmap::XIMultiPage::setPage(unsigned index) { INDD_PIXMAP_CALL(IMultiPage, setPage(index)); }
tResultCode CInDesignPixmap::XIMultiPage::getMaxSizes(unsigned*, unsigned*) { return kcomNotImplemented; }

#undef INDD_PIXMAP_CALL
