// CColorSyncPixmap (ColorSyncPixmap.h): pixels and profile in memory
// handles, copied by rectangle. Relies on the base library's handles
// (ommMemory.h) and the module's live-object count (ModuleIdentity.h).

#include "ColorSyncPixmap.h"

#include <cstring>

#include "ModuleIdentity.h"
#include "ommMemory.h"
#include "uerErrors.h"
#include "ummHandles.h"

// Holds one image and its colour profile in two memory handles and offers them through three
// interfaces. The nested interface classes find the outer object and forward to it, turning its 1
// or 0 into a result code with comResultOf where needed. setInfo fixes the dimensions and
// allocates the pixels, so it has to precede pixel copies, whose rectangles are checked by
// rectangleBytes. The profile is set and replaced independently of the pixels, and a count of
// outstanding pointers decides when its handle is locked.
ORVAN_BEGIN_INTERFACE_MAP(CColorSyncPixmap, COrvanTarget)
ORVAN_INTERFACE_PART(CColorSyncPixmap, IID_IColorSyncPixmap, IColorSyncPixmap)
ORVAN_INTERFACE_PART(CColorSyncPixmap, IID_IColorSyncPixmapOps, IColorSyncPixmapOps)
ORVAN_INTERFACE_PART(CColorSyncPixmap, IID_IICCPixmap, IICCPixmap)
ORVAN_END_INTERFACE_MAP()

CColorSyncPixmap::CColorSyncPixmap() { increaseModuleUsage(__FILE__, __LINE__); }

// After OnFinalRelease both handles are already null, so disposing again does nothing; an object
// destroyed without a final release is still emptied here.
CColorSyncPixmap::~CColorSyncPixmap() {
  disposePixels();
  disposeProfile();
  decreaseModuleUsage(__FILE__, __LINE__);
}

void CColorSyncPixmap::OnFinalRelease() {
  disposePixels();
  disposeProfile();
  COrvanTarget::OnFinalRelease();
}

void CColorSyncPixmap::disposePixels() {
  if (m_pixels) ommDisposeHdl(m_pixels);
  m_pixels = nullptr;
}

// Also ends outstanding getProfileDataPtr loans: their pointers die with the handle, and a late
// releaseProfileDataPtr finds the count at zero and returns 0.
void CColorSyncPixmap::disposeProfile() {
  if (m_profile) ommDisposeHdl(m_profile);
  m_profile = nullptr;
  m_profileSet = false;
  m_profileLockCount = 0;
}

// With adopt set, the handle itself is kept and belongs to this object once the call returns 1.
// Otherwise a copy is kept and the caller still owns the original. A null or empty handle is
// refused and changes nothing.
int CColorSyncPixmap::setProfileData(unsigned char** profile, int adopt) {
  if (!profile || ommGetHdlSize(profile) == 0) return 0;
  unsigned char** kept = profile;
  if (!adopt) {
    // Keeps *profile in place while the copy is made from it.
    const CommHdlLock lock(profile);
    if (!ummNewHdlFromPtr(*profile, ommGetHdlSize(profile), &kept)) return 0;
  }
  // The old profile goes only after the copy has succeeded, so a failed call leaves it in use.
  disposeProfile();
  m_profile = kept;
  m_profileSet = true;
  return 1;
}

// Copies the bytes in every case, so the caller's buffer need not outlive the call.
int CColorSyncPixmap::setProfileData(const void* profile, u32 size) {
  unsigned char** copy = nullptr;
  if (!profile || size == 0 || !ummNewHdlFromPtr(profile, size, &copy)) return 0;
  disposeProfile();
  m_profile = copy;
  m_profileSet = true;
  return 1;
}

int CColorSyncPixmap::setInfo(u32 bitsPerPixel, u32 width, u32 height, tICCColorSpace colorSpace) {
  // Pixels must be whole bytes: 24 bits pass, 0 and 12 do not. Arguments refused here leave the
  // existing image as it was.
  if (bitsPerPixel < 8 || bitsPerPixel % 8 != 0) return 0;
  // Rows are stored without padding: 100 by 50 pixels at 24 bits take 15000 bytes. Code that walks
  // the pixels relies on this.
  const u64 size = u64(width) * height * (bitsPerPixel / 8);
  if (size > kommMaxHandleSize) return 0;
  disposePixels();
  m_bytesPerPixel = bitsPerPixel / 8;
  m_width = width;
  m_height = height;
  m_colorSpace = colorSpace;
  return ommNewHdl(u32(size), 0, &m_pixels) ? 1 : 0;
}

tResultCode CColorSyncPixmap::getProfile(void** profile) {
  // Cleared so that a caller who overlooks the result code does not use a stale pointer.
  if (profile) *profile = nullptr;
  return kcomNotImplemented;
}

tResultCode CColorSyncPixmap::getColorSyncInfo(u32*, u32*, u32*, u32*) { return kcomNotImplemented; }

tResultCode CColorSyncPixmap::setProfile(void*, int, int) { return kcomNotImplemented; }

tResultCode CColorSyncPixmap::setColorSyncInfo(u32, u32, u32, u32) { return kcomNotImplemented; }

// Rectangles exclude right and bottom, and empty ones are valid. In an image 100 wide with 3 bytes
// per pixel, left 10, top 2, right 30, bottom 5 gives offset (200 + 10) * 3 = 630 and rowLength
// 60. The outputs are set only on success.
bool CColorSyncPixmap::rectangleBytes(u32 left, u32 top, u32 right, u32 bottom, u64* offset, u64* rowLength) const {
  if (!m_pixels || left > right || top > bottom || right > m_width || bottom > m_height) {
    uerNoError(kErrorBadRectangle);
    return false;
  }
  *offset = (u64(top) * m_width + left) * m_bytesPerPixel;
  *rowLength = u64(right - left) * m_bytesPerPixel;
  return true;
}

int CColorSyncPixmap::getPixelsInRect(u32 left, u32 top, u32 right, u32 bottom, u32, void* buffer) {
  u64 offset = 0, rowLength = 0;
  if (!buffer || !rectangleBytes(left, top, right, bottom, &offset, &rowLength)) return 0;
  const u64 stride = u64(m_width) * m_bytesPerPixel;
  u8* out = static_cast<u8*>(buffer);
  // The image advances by a full stride and the buffer by rowLength, so the caller receives packed
  // rows. For the rectangle worked out in rectangleBytes, offsets 630, 930 and 1230 fill 180
  // bytes.
  for (u32 row = top; row < bottom; ++row, offset += stride, out += rowLength) {
    std::memcpy(out, *m_pixels + offset, rowLength);
  }
  return 1;
}

int CColorSyncPixmap::setPixelsInRect(u32 left, u32 top, u32 right, u32 bottom, const void* buffer) {
  u64 offset = 0, rowLength = 0;
  if (!buffer || !rectangleBytes(left, top, right, bottom, &offset, &rowLength)) return 0;
  const u64 stride = u64(m_width) * m_bytesPerPixel;
  const u8* in = static_cast<const u8*>(buffer);
  // The same walk in the other direction: the caller's rows are expected packed, with no gap
  // between them.
  for (u32 row = top; row < bottom; ++row, offset += stride, in += rowLength) {
    std::memcpy(*m_pixels + offset, in, rowLength);
  }
  return 1;
}

int CColorSyncPixmap::getInfo(u32* bitsPerPixel, u32* width, u32* height, tICCColorSpace* colorSpace) {
  *bitsPerPixel = m_bytesPerPixel * 8;
  *width = m_width;
  *height = m_height;
  *colorSpace = m_colorSpace;
  return 1;
}

// Having no profile is not an error: the size is then 0 and the call still succeeds.
int CColorSyncPixmap::getProfileSize(u32* size) {
  *size = m_profile ? ommGetHdlSize(m_profile) : 0;
  return 1;
}

int CColorSyncPixmap::getProfileData(void* buffer, u32 size) {
  if (!m_profile || !buffer) return 0;
  // Copies the shorter of the two lengths: a 500-byte profile into a 128-byte buffer gives its
  // first 128 bytes and still returns 1.
  const u32 length = size < ommGetHdlSize(m_profile) ? size : ommGetHdlSize(m_profile);
  std::memcpy(buffer, *m_profile, length);
  return 1;
}

int CColorSyncPixmap::getProfileDataPtr(const u8** data) {
  if (!m_profile) return 0;
  // The first loan locks the handle so that the block cannot move under the pointer. Further loans
  // only raise the count.
  if (m_profileLockCount++ == 0) ommSetHdlLock(m_profile, 1);
  *data = *m_profile;
  return 1;
}

// Each successful getProfileDataPtr needs one call here: after two loans, the first release leaves
// the handle locked and the second unlocks it. A release without a loan returns 0.
int CColorSyncPixmap::releaseProfileDataPtr() {
  if (!m_profile || m_profileLockCount == 0) return 0;
  if (--m_profileLockCount == 0) ommSetHdlLock(m_profile, 0);
  return 1;
}

ORVAN_IMPLEMENT_IUNKNOWN(CColorSyncPixmap, IColorSyncPixmap)

tResultCode CColorSyncPixmap::XIColorSyncPixmap::getProfile(void** profile) {
  ORVAN_METHOD_PROLOGUE(CColorSyncPixmap, IColorSyncPixmap);
  return pThis->getProfile(profile);
}

// Leads to getColorSyncInfo, which is not implemented, and not to the outer getInfo; that one is
// reached through IICCPixmap.
tResultCode CColorSyncPixmap::XIColorSyncPixmap::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height,
                                                         unsigned* format) {
  ORVAN_METHOD_PROLOGUE(CColorSyncPixmap, IColorSyncPixmap);
  return pThis->getColorSyncInfo(bitsPerPixel, width, height, format);
}

tResultCode CColorSyncPixmap::XIColorSyncPixmap::getPixelsInRect(unsigned left, unsigned top, unsigned right,
                                                                 unsigned bottom, unsigned bufferSize, void* buffer) {
  ORVAN_METHOD_PROLOGUE(CColorSyncPixmap, IColorSyncPixmap);
  return comResultOf(pThis->getPixelsInRect(left, top, right, bottom, bufferSize, buffer));
}

ORVAN_IMPLEMENT_IUNKNOWN(CColorSyncPixmap, IColorSyncPixmapOps)

tResultCode CColorSyncPixmap::XIColorSyncPixmapOps::setProfile(void* profile, int flag1, int flag2) {
  ORVAN_METHOD_PROLOGUE(CColorSyncPixmap, IColorSyncPixmapOps);
  return pThis->setProfile(profile, flag1, flag2);
}

// Does not allocate pixels: it ends in setColorSyncInfo, which is not implemented. The outer
// setInfo, with a colour space, does the allocating.
tResultCode CColorSyncPixmap::XIColorSyncPixmapOps::setInfo(unsigned bitsPerPixel, unsigned width, unsigned height,
                                                            unsigned format) {
  ORVAN_METHOD_PROLOGUE(CColorSyncPixmap, IColorSyncPixmapOps);
  return pThis->setColorSyncInfo(bitsPerPixel, width, height, format);
}

tResultCode CColorSyncPixmap::XIColorSyncPixmapOps::setPixelsInRect(unsigned left, unsigned top, unsigned right,
                                                                    unsigned bottom, const void* buffer) {
  ORVAN_METHOD_PROLOGUE(CColorSyncPixmap, IColorSyncPixmapOps);
  return comResultOf(pThis->setPixelsInRect(left, top, right, bottom, buffer));
}

ORVAN_IMPLEMENT_IUNKNOWN(CColorSyncPixmap, IICCPixmap)

tResultCode CColorSyncPixmap::XIICCPixmap::getProfileSize(unsigned* size) {
  ORVAN_METHOD_PROLOGUE(CColorSyncPixmap, IICCPixmap);
  return comResultOf(pThis->getProfileSize(size));
}

tResultCode CColorSyncPixmap::XIICCPixmap::getProfileData(void* buffer, unsigned size) {
  ORVAN_METHOD_PROLOGUE(CColorSyncPixmap, IICCPixmap);
  return comResultOf(pThis->getProfileData(buffer, size));
}

tResultCode CColorSyncPixmap::XIICCPixmap::getProfileDataPtr(const unsigned char** data) {
  ORVAN_METHOD_PROLOGUE(CColorSyncPixmap, IICCPixmap);
  return comResultOf(pThis->getProfileDataPtr(data));
}

tResultCode CColorSyncPixmap::XIICCPixmap::releaseProfileDataPtr() {
  ORVAN_METHOD_PROLOGUE(CColorSyncPixmap, IICCPixmap);
  return comResultOf(pThis->releaseProfileDataPtr());
}

// This interface's version passes a colour space and reaches the working getInfo.
tResultCode CColorSyncPixmap::XIICCPixmap::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height,
                                                   tICCColorSpace* colorSpace) {
  ORVAN_METHOD_PROLOGUE(CColorSyncPixmap, IICCPixmap);
  return comResultOf(pThis->getInfo(bitsPerPixel, width, height, colorSpace));
}

// Shares the outer copy routine with IColorSyncPixmap, so both interfaces give the same packed
// rows.
tResultCode CColorSyncPixmap::XIICCPixmap::getPixelsInRect(unsigned left, unsigned top, unsigned right,
                                                           unsigned bottom, unsigned bufferSize, void* buffer) {
  ORVAN_METHOD_PROLOGUE(CColorSyncPixmap, IICCPixmap);
  return comResultOf(pThis->getPixelsInRect(left, top, right, bottom, bufferSize, buffer));
}
