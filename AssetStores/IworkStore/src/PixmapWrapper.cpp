// CPixmapWrapper (PixmapWrapper.h).

#include "PixmapWrapper.h"

#include <new>

#include "IWorkModuleStrings.h"
#include "InterfaceQueries.h"
#include "ModuleIdentity.h"

ORVAN_BEGIN_INTERFACE_MAP(CPixmapWrapper, COrvanTarget)
ORVAN_INTERFACE_PART(CPixmapWrapper, IID_IPixmap, IPixmap)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_IUNKNOWN(CPixmapWrapper, IPixmap)

CPixmapWrapper::CPixmapWrapper() { increaseModuleUsage(__FILE__, __LINE__); }

CPixmapWrapper::~CPixmapWrapper() { decreaseModuleUsage(__FILE__, __LINE__); }

void CPixmapWrapper::OnFinalRelease() {
  m_pixmap = nullptr;
  m_valid = 0;
  COrvanTarget::OnFinalRelease();
}

int CPixmapWrapper::createInstance(IPixmap* source, unsigned page, IPixmap** out) {
  if (!out) return 0;
  *out = nullptr;
  CPixmapWrapper* const wrapper = new (std::nothrow) CPixmapWrapper;
  if (!wrapper) {
    iworkOutOfMemory();
    return 0;
  }
  const CInterfacePtr<IMultiPage> pages = partOf<IMultiPage>(source, IID_IMultiPage);
  bool made = pages && pages->setPage(page) == kcomSuccess;
  if (made) {
    wrapper->m_pixmap = partOf<IPixmap>(source, IID_IPixmap);
    wrapper->m_valid = wrapper->m_pixmap ? 1 : 0;
    made = wrapper->m_valid &&
           wrapper->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(out)) == kcomSuccess;
  }
  wrapper->ExternalRelease();
  return made ? 1 : 0;
}

#define IWORK_WRAPPED_CALL(call)                        \
  ORVAN_METHOD_PROLOGUE(CPixmapWrapper, IPixmap);       \
  return pThis->m_valid && pThis->m_pixmap ? pThis->m_pixmap->call : kcomFailure

tResultCode CPixmapWrapper::XIPixmap::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) {
  IWORK_WRAPPED_CALL(getInfo(bitsPerPixel, width, height));
}
tResultCode CPixmapWrapper::XIPixmap::getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom,
                                                      unsigned bufferSize, void* buffer) {
  IWORK_WRAPPED_CALL(getPixelsInRect(left, top, right, bottom, bufferSize, buffer));
}
tResultCode CPixmapWrapper::XIPixmap::getQuality(int* quality) { IWORK_WRAPPED_CALL(getQuality(quality)); }
tResultCode CPixmapWrapper::XIPixmap::setQuality(int quality) { IWORK_WRAPPED_CALL(setQuality(quality)); }

#undef IWORK_WRAPPED_CALL
