// The IPixmap part of a component class whose own members getInfo,
// getPixelsInRect, getQuality and setQuality answer flags (1 or 0) under
// the interface's names and arguments: ORVAN_IMPLEMENT_IPIXMAP_PART(CThing)
// defines the part's IUnknown and its four operations, each turning the
// member's flag into a result code (COrvanTarget.h).
// ORVAN_IMPLEMENT_IPIXMAP_PART_QUERY(CThing, query) does the same with the
// part's QueryInterface going through the member `query`, for classes that
// refuse some of their parts (ORVAN_IMPLEMENT_IUNKNOWN_QUERY).
#ifndef I_PIXMAP_PART_H
#define I_PIXMAP_PART_H

#include "COrvanTarget.h"
#include "IPixmap.h"

#define ORVAN_IMPLEMENT_IPIXMAP_PART(Class) ORVAN_IMPLEMENT_IPIXMAP_PART_QUERY(Class, ExternalQueryInterface)

#define ORVAN_IMPLEMENT_IPIXMAP_PART_QUERY(Class, Query)                                                     \
  ORVAN_IMPLEMENT_IUNKNOWN_QUERY(Class, IPixmap, Query)                                                      \
  tResultCode Class::XIPixmap::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) {          \
    ORVAN_METHOD_PROLOGUE(Class, IPixmap);                                                                   \
    return comResultOf(pThis->getInfo(bitsPerPixel, width, height));                                         \
  }                                                                                                          \
  tResultCode Class::XIPixmap::getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, \
                                               unsigned bufferSize, void* buffer) {                          \
    ORVAN_METHOD_PROLOGUE(Class, IPixmap);                                                                   \
    return comResultOf(pThis->getPixelsInRect(left, top, right, bottom, bufferSize, buffer));                \
  }                                                                                                          \
  tResultCode Class::XIPixmap::getQuality(int* quality) {                                                    \
    ORVAN_METHOD_PROLOGUE(Class, IPixmap);                                                                   \
    return comResultOf(pThis->getQuality(quality));                                                          \
  }                                                                                                          \
  tResultCode Class::XIPixmap::setQuality(int quality) {                                                     \
    ORVAN_METHOD_PROLOGUE(Class, IPixmap);                                                                   \
    return comResultOf(pThis->setQuality(quality));                                                          \
  }

#endif  // I_PIXMAP_PART_H
