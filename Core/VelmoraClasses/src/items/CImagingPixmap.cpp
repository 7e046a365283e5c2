// The imaging pixmap (CImagingPixmap.h): loading an item's preview and the
// locked front of its picture (items/CImagingPicture.h).

#include "CImagingPixmap.h"

#include <cstdint>
#include <new>

#include "CAsset.h"
#include "CAssetReference.h"
#include "CCthLockGuard.h"
#include "CItem.h"
#include "CVelmoraSession.h"
#include "FieldIdentifiers.h"
#include "items/CImagingPicture.h"
#include "session/ClassLibraryErrors.h"
#include "uerErrors.h"

namespace {

// The lock has to be recursive: edit and copyTo hold it while they call checkConsistency, which
// takes it again.
typedef CCthLockGuard<CCthRecursiveLock> Guard;

}  // namespace

CImagingPixmap::CImagingPixmap() : CObjectHeap("ImagingPixmap") {}

CImagingPixmap::~CImagingPixmap() { CImagingPixmap::reset(); }

int CImagingPixmap::newObject(CItem* item, const CXString& assetHandlingSet, unsigned version, CImagingPixmap** out) {
  auto* const made = new (std::nothrow) CImagingPixmap;
  if (!made) return uerNoError(kOutOfMemory);
  if (!made->initialize(item, assetHandlingSet, version)) {
    // The object is reference counted, so a failed one is given up through Release. *out is
    // written only on success.
    made->Release();
    return 0;
  }
  *out = made;
  return 1;
}

// Binds the object to an item, then loads the preview of its asset. The session comes first, then
// the picture object, the asset reference, the asset and its version; a failure at any step ends
// the sequence with 0.
int CImagingPixmap::initialize(CItem* item, const CXString& assetHandlingSet, unsigned version) {
  Guard guard(m_lock);
  if (!item) return uerNoError(kMissingMember);
  m_item = item;
  m_assetHandlingSet = assetHandlingSet;
  // Cleared before the lookup, so that if it fails no session from an earlier initialisation is
  // kept beside the new item.
  m_session = nullptr;
  CInterfacePtr<CVelmoraSession> session;
  if (!item->getVelmoraSession(&session)) return 0;
  m_session = session;
  // An existing picture object is reused when initialize runs again; CImagingPicture::load clears
  // its old contents.
  if (!m_picture) m_picture.reset(new (std::nothrow) CImagingPicture);
  if (!m_picture) return uerNoError(kOutOfMemory);
  CInterfacePtr<CAssetReference> reference;
  CInterfacePtr<CAsset> asset;
  if (!item->getAssetReferenceValue(g_fidAssetReference, &reference) || !reference ||
      !reference->getAsset(1, &asset))
    return 0;
  unsigned previous = 0;
  // Version 0 skips the selection and leaves the asset at the version it already has.
  if (version != 0 && !asset->useVersion(version, &previous)) return 0;
  return loadPreview(asset);
}

// The colour-managed form first; a filter that has none answers plain
// pixels. The first form's failure is no error of the load: left pending,
// it would stand for the error of a later call. The preview goes before a
// spooled picture is read back, so that its memory is there for the
// picture's.
int CImagingPixmap::loadPreview(CAsset* asset) {
  CInterfacePtr<IUnknown> colorSync;
  CInterfacePtr<IICCPixmap> icc;
  CInterfacePtr<IPixmap> plain;
  bool colorManaged;
  {
    CuerSilentScope silent;
    // The order of the tests matters: the interface is queried only after getPreview has succeeded
    // and returned an object.
    colorManaged =
        asset->getPreview(m_assetHandlingSet, IID_IColorSyncPixmap, 0, 0, reinterpret_cast<void**>(&colorSync)) &&
        colorSync && !comFailed(colorSync->QueryInterface(IID_IICCPixmap, reinterpret_cast<void**>(&icc)));
  }
  if (!colorManaged) {
    // load prefers `icc` whenever it is set, so it must be null for the plain pixels to be used.
    icc = nullptr;
    if (!asset->getPreview(m_assetHandlingSet, IID_IPixmap, 0, 0, reinterpret_cast<void**>(&plain)) || !plain)
      return 0;
  }
  if (!m_picture->load(icc, plain)) return 0;
  // colorSync and icc are separate references to the preview, so both must be dropped before it
  // can be freed.
  colorSync = nullptr;
  icc = nullptr;
  plain = nullptr;
  // A picture that was loaded directly passes straight through here, and finishLoad just reports
  // that it is loaded.
  return m_picture->finishLoad();
}

void CImagingPixmap::reset() {
  // Both locals are declared before the guard and so are destroyed after it. The references they
  // take over are therefore released once the lock is free, and any destructor this triggers runs
  // outside it.
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CItem> item;
  Guard guard(m_lock);
  // The picture object itself is kept, only emptied, so later calls find it but get a failure for
  // want of pixels.
  if (m_picture) m_picture->clear();
  session = m_session;
  item = m_item;
  m_session = nullptr;
  m_item = nullptr;
}

int CImagingPixmap::close() {
  reset();
  return 1;
}

int CImagingPixmap::checkConsistency(CVelmoraSession** session, CItem** item) {
  Guard guard(m_lock);
  // Only the members the caller asks for are required. Both are tested before either output is
  // written, so a failure never hands out one reference without the other.
  if ((session && !m_session) || (item && !m_item)) return uerNoError(kMissingMember);
  // The temporary adds a reference and detach passes it on, so the caller owns it and must release
  // it.
  if (session) *session = CInterfacePtr<CVelmoraSession>(m_session).detach();
  if (item) *item = CInterfacePtr<CItem>(m_item).detach();
  return 1;
}

// Runs one operation on the picture with the lock held throughout, so the callable may use the
// picture only during the call. Without a picture object the callable is not run and the result is
// 0.
template <class Edit>
int CImagingPixmap::edit(Edit edit) {
  Guard guard(m_lock);
  return checkConsistency(nullptr, nullptr) && m_picture && edit(*m_picture);
}

int CImagingPixmap::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height, tICCColorSpace* colorSpace) {
  return edit([&](CImagingPicture& picture) { return picture.getInfo(bitsPerPixel, width, height, colorSpace); });
}

int CImagingPixmap::getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom,
                                    unsigned bufferSize, void* buffer) {
  Guard guard(m_lock);
  // Does not go through edit, because a missing picture object must raise the same error that
  // CImagingPicture raises when nothing is loaded.
  if (!m_picture) return uerNoError(kNoPicture);
  return m_picture->getPixelsInRect(left, top, right, bottom, bufferSize, buffer);
}

int CImagingPixmap::getProfileSize(unsigned* size) {
  Guard guard(m_lock);
  // Having no picture is not a failure here: the size is then 0 and the call succeeds. Only a null
  // `size` fails.
  if (!size) return 0;
  *size = m_picture ? m_picture->profileSize() : 0;
  return 1;
}

int CImagingPixmap::getProfileData(void* buffer, unsigned size) {
  Guard guard(m_lock);
  return m_picture && m_picture->getProfileData(buffer, size);
}

int CImagingPixmap::copyTo(void* buffer, unsigned bufferSize) {
  Guard guard(m_lock);
  return checkConsistency(nullptr, nullptr) && copyPixelMapToJavaBuffer_alreadyLocked(buffer, bufferSize);
}

// Takes no lock itself, so the caller must hold m_lock for the whole copy, as copyTo does.
int CImagingPixmap::copyPixelMapToJavaBuffer_alreadyLocked(void* buffer, unsigned bufferSize) {
  return m_picture && m_picture->copyTo(buffer, bufferSize);
}

// The third argument is ignored and has no effect on the scaling.
int CImagingPixmap::scale(unsigned width, unsigned height, int) {
  return edit([&](CImagingPicture& picture) { return picture.scale(width, height); });
}

int CImagingPixmap::flip(int direction) {
  return edit([&](CImagingPicture& picture) { return picture.flip(direction); });
}

int CImagingPixmap::rotate(int quarterTurns) {
  return edit([&](CImagingPicture& picture) { return picture.rotate(quarterTurns); });
}

int CImagingPixmap::crop(unsigned left, unsigned top, unsigned right, unsigned bottom) {
  return edit([&](CImagingPicture& picture) { return picture.crop(left, top, right, bottom); });
}

int CImagingPixmap::adjustColors(double* adjustments, void* buffer, unsigned bufferSize) {
  return edit([&](CImagingPicture& picture) { return picture.adjustColors(adjustments, buffer, bufferSize); });
}

int CImagingPixmap::adjustGamma(double gamma, int option, void* buffer, unsigned bufferSize) {
  return edit([&](CImagingPicture& picture) { return picture.adjustGamma(gamma, option, buffer, bufferSize); });
}

int CImagingPixmap::adjustBrightnessContrast(double brightness, double contrast, int option, void* buffer,
                                             unsigned bufferSize) {
  return edit([&](CImagingPicture& picture) {
    return picture.adjustBrightnessContrast(brightness, contrast, option, buffer, bufferSize);
  });
}

int CImagingPixmap::filter(upmFilterType type, double first, double second, void* buffer, unsigned bufferSize) {
  return edit([&](CImagingPicture& picture) { return picture.filter(type, first, second, buffer, bufferSize); });
}

int CImagingPixmap::createSavepoint(unsigned*) { return 1; }

int CImagingPixmap::rollbackSavepoint(unsigned*) { return 1; }

int CImagingPixmap::commitSavepoint() { return 1; }

// Hashes the object's address, so it agrees with equals, which compares identity and not pixels.
// Address 4096 gives 17 * 4096 + 13 = 69645; larger addresses are cut to 32 bits and the product
// wraps.
u32 CImagingPixmap::hashCode() { return 17 * u32(reinterpret_cast<uintptr_t>(this)) + 13; }

int CImagingPixmap::equals(CImagingPixmap* other) { return other == this; }
