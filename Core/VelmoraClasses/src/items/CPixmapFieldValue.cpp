// Picture field values (CPixmapFieldValue.h).

#include "CPixmapFieldValue.h"

#include <new>

#include "CCthLockGuard.h"
#include "IPack.h"
#include "IPixmap.h"
#include "comsComponentsFactory.h"
#include "items/HeldMember.h"
#include "items/StreamPackBytes.h"
#include "session/ClassLibraryErrors.h"
#include "session/ComponentResult.h"
#include "uthThumbnail.h"

namespace {

typedef CCthLockGuard<CCthRecursiveLock> Guard;

// The thumbnail reader's option for the value's own decoding.
constexpr int kFullDecoding = 1;

// The encoder of `pixmap`: its own operations, or those of a memory pixmap
// holding a copy of it.
int encoderOf(IPixmap* pixmap, IPixmapOperations** encoder) {
  if (succeeded(pixmap->QueryInterface(IID_IPixmapOperations, reinterpret_cast<void**>(encoder)))) return 1;
  unsigned depth = 0, width = 0, height = 0;
  CInterfacePtr<IPixmap> copy;
  CInterfacePtr<IPixmapOperations> operations;
  if (!succeeded(pixmap->getInfo(&depth, &width, &height)) || !succeeded(createMemoryPixmapInstance(&copy)) ||
      !succeeded(copy->QueryInterface(IID_IPixmapOperations, reinterpret_cast<void**>(&operations))) ||
      !succeeded(operations->setInfo(depth, width, height)) ||
      !succeeded(operations->setPixmapInRect(pixmap, 0, 0, width, height)))
    return 0;
  *encoder = operations.detach();
  return 1;
}

}  // namespace

CPixmapFieldValue::CPixmapFieldValue() : CFieldValue("PixmapFieldValue") {}

CPixmapFieldValue::~CPixmapFieldValue() { reset(); }

int CPixmapFieldValue::newObject(CPixmapFieldValue** out) {
  return handOutValue(new (std::nothrow) CPixmapFieldValue, out);
}

int CPixmapFieldValue::newObject(IPack* pixmap, CPixmapFieldValue** out) {
  if (!pixmap) return uerNoError(kNotAllowed);
  return handOutValue(
      new (std::nothrow) CPixmapFieldValue,
      [pixmap](CPixmapFieldValue* made) {
        made->m_pack = pixmap;
        return 1;
      },
      out);
}

void CPixmapFieldValue::reset() { dropHeldMember(m_lock, m_pack); }

int CPixmapFieldValue::hasValue(int* has) {
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  *has = m_pack ? 1 : 0;
  return 1;
}

int CPixmapFieldValue::clearValue() {
  reset();
  return 1;
}

int CPixmapFieldValue::getCoreValue(int* has, CStdArray<unsigned char>* bytes) {
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  if (has) *has = m_pack ? 1 : 0;
  if (!bytes) return 1;
  return m_pack ? streamBytesOfPack(m_pack, bytes) : bytes->initialize(0);
}

int CPixmapFieldValue::getDimension(unsigned key, unsigned* size) {
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  int value = 0;
  if (m_pack && !succeeded(m_pack->getLong(key, &value))) return 0;
  *size = unsigned(value);
  return 1;
}

int CPixmapFieldValue::getWidth(unsigned int* width) { return getDimension(kuthKeyWidth, width); }

int CPixmapFieldValue::getHeight(unsigned int* height) { return getDimension(kuthKeyHeight, height); }

int CPixmapFieldValue::getIPixmap(unsigned width, unsigned height, int option, IPixmap** out) {
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  if (!m_pack) return uerNoError(kMissingMember);
  return succeeded(createMemoryPixmapFromPackInstance(m_pack, width, height, option, out));
}

int CPixmapFieldValue::setIPixmap(IPixmap* pixmap) {
  Guard guard(m_lock);
  CInterfacePtr<IPixmapOperations> encoder;
  if (!guard.locked() || !encoderOf(pixmap, &encoder)) return 0;
  m_pack = nullptr;
  return succeeded(encoder->compressToPack(&m_pack));
}

template <class Change>
int CPixmapFieldValue::changePixels(Change change) {
  Guard guard(m_lock);
  CInterfacePtr<IPixmap> pixmap;
  CInterfacePtr<IPixmapOperations> operations;
  return guard.locked() && getIPixmap(0, 0, kFullDecoding, &pixmap) &&
         succeeded(pixmap->QueryInterface(IID_IPixmapOperations, reinterpret_cast<void**>(&operations))) &&
         succeeded(change(operations)) && setIPixmap(pixmap);
}

int CPixmapFieldValue::rotate(int degrees) {
  if (degrees % 90 != 0) return uerNoError(kNotQuarterTurns);
  if (degrees / 90 == 0) return 1;
  return changePixels([degrees](IPixmapOperations* operations) { return operations->rotate(degrees / 90); });
}

int CPixmapFieldValue::optimize() {
  return changePixels([](IPixmapOperations* operations) { return operations->optimize(); });
}

int CPixmapFieldValue::getDisplayString(CLocaleDescriptor*, CXString*) { return 0; }

int CPixmapFieldValue::setFromDisplayString(CLocaleDescriptor*, const CXString&) { return 0; }
