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
constexpr u32 kBytesType = "Byte"_4cc;

}  // namespace

CInDesignPixmap::CInDesignPixmap() { increaseModuleUsage(__FILE__, __LINE__); }

CInDesignPixmap::~CInDesignPixmap() { decreaseModuleUsage(__FILE__, __LINE__); }

void CInDesignPixmap::OnFinalRelease() {
  m_pageList = nullptr;
  CPagePicturePixmap::OnFinalRelease();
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

tResultCode CInDesignPixmap::getPageCount(unsigned* count) {
  return m_pageList && count && m_pageList->countItems(count) == kcomSuccess ? kcomSuccess : kcomFailure;
}

tResultCode CInDesignPixmap::getMaxSizes(unsigned*, unsigned*) { return kcomNotImplemented; }

int CInDesignPixmap::pictureOfPage(unsigned index, IPixmap** out) {
  CInterfacePtr<IPack> page;
  if (!m_pageList || m_pageList->getIndPack(index, &page) != kcomSuccess || !page) return 0;
  // The page exists: the picture shown goes before its preview decodes, so
  // one that does not decode leaves none.
  m_picture = nullptr;
  return getPixmapFromPack(page, kInddPreviewJPEGKey, out);
}
