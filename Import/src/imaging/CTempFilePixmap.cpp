// The temporary-file pixmap (CTempFilePixmap.h): rows packed as the source
// delivers them, one after another in a file of the process's own that is
// deleted with the last reference.

#include "CTempFilePixmap.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "CXString.h"
#include "IPixmapPart.h"
#include "ModuleIdentity.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"
#include "ummBits.h"

ORVAN_BEGIN_INTERFACE_MAP(CTempFilePixmap, COrvanTarget)
ORVAN_INTERFACE_PART(CTempFilePixmap, IID_IPixmap, IPixmap)
ORVAN_INTERFACE_PART(CTempFilePixmap, IID_IICCPixmap, IICCPixmap)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IPIXMAP_PART_QUERY(CTempFilePixmap, query)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CTempFilePixmap, IICCPixmap, query)

CTempFilePixmap::CTempFilePixmap() { increaseModuleUsage(__FILE__, __LINE__); }

CTempFilePixmap::~CTempFilePixmap() { decreaseModuleUsage(__FILE__, __LINE__); }

int CTempFilePixmap::newObject(IUnknown* source, IPixmap** out) {
  *out = nullptr;
  if (!source) return 0;
  CInterfacePtr<IPixmap> plain;
  CInterfacePtr<IICCPixmap> managed;
  source->QueryInterface(IID_IICCPixmap, reinterpret_cast<void**>(&managed));
  if (!managed) source->QueryInterface(IID_IPixmap, reinterpret_cast<void**>(&plain));
  if (!plain && !managed) return 0;
  auto* copy = new (std::nothrow) CTempFilePixmap;
  if (!copy) return uerNoError(1000);
  if (copy->copyFrom(plain, managed)) copy->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(out));
  copy->ExternalRelease();
  return *out ? 1 : 0;
}

tResultCode CTempFilePixmap::query(const _GUID& iid, void** out) {
  if (iid == IID_IICCPixmap && !m_managed) {
    *out = nullptr;
    return kcomNoInterface;
  }
  return ExternalQueryInterface(iid, out);
}

void CTempFilePixmap::OnFinalRelease() {
  m_rows = nullptr;
  if (m_file) {
    CuerSilentScope silent;
    m_file->deleteFile();
  }
  m_file = nullptr;
  COrvanTarget::OnFinalRelease();
}

int CTempFilePixmap::copyFrom(IPixmap* plain, IICCPixmap* managed) {
  m_managed = managed != nullptr;
  if (managed) {
    unsigned profileSize = 0;
    if (managed->getInfo(&m_bitsPerPixel, &m_width, &m_height, &m_colorSpace) != kcomSuccess ||
        managed->getProfileSize(&profileSize) != kcomSuccess)
      return 0;
    m_profile.resize(profileSize);
    if (profileSize && managed->getProfileData(m_profile.data(), profileSize) != kcomSuccess) return 0;
  } else if (plain->getInfo(&m_bitsPerPixel, &m_width, &m_height) != kcomSuccess) {
    return 0;
  }
  if (m_bitsPerPixel == 0 || m_width == 0 || m_height == 0) return 0;
  return createFileRefInstance(&m_file) == kcomSuccess && m_file->createAsTempFile(nullptr) == kcomSuccess &&
         m_file->openFile(kFileAccessOwnReadWrite, &m_rows) == kcomSuccess && copyRows(plain, managed);
}

// One row at a time, so that only one row of the source is held.
int CTempFilePixmap::copyRows(IPixmap* plain, IICCPixmap* managed) {
  const u64 rowBytes = pixmapRowBytes(m_width, m_bitsPerPixel);
  if (rowBytes > 0xFFFFFFFFu) return 0;
  std::vector<unsigned char> row;
  try {
    row.resize(rowBytes);
  } catch (const std::bad_alloc&) {
    return uerNoError(1000);
  }
  for (unsigned y = 0; y < m_height; ++y) {
    const tResultCode read = managed ? managed->getPixelsInRect(0, y, m_width, y + 1, unsigned(rowBytes), row.data())
                                     : plain->getPixelsInRect(0, y, m_width, y + 1, unsigned(rowBytes), row.data());
    if (read != kcomSuccess || m_rows->write(row.data(), rowBytes) != kcomSuccess) return 0;
  }
  // No flush: the rows are read back through this stream only, and the
  // file goes with the pixmap, so nothing need reach the disk.
  return 1;
}

int CTempFilePixmap::getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom,
                                     unsigned bufferSize, void* buffer) {
  if (left >= right || top >= bottom || right > m_width || bottom > m_height) return 0;
  const u64 fileRowBytes = pixmapRowBytes(m_width, m_bitsPerPixel);
  const u64 rowBytes = pixmapRowBytes(right - left, m_bitsPerPixel);
  if (!buffer || rowBytes * (bottom - top) > bufferSize) return 0;
  const u64 firstBit = u64(left) * m_bitsPerPixel;
  const bool aligned = firstBit % 8 == 0;
  std::vector<unsigned char> whole;
  if (!aligned) whole.resize(fileRowBytes);
  std::lock_guard<std::mutex> guard(m_lock);
  auto* out = static_cast<unsigned char*>(buffer);
  for (unsigned y = top; y < bottom; ++y, out += rowBytes) {
    const u64 rowStart = u64(y) * fileRowBytes;
    if (aligned) {
      if (m_rows->setPos(rowStart + firstBit / 8) != kcomSuccess || m_rows->read(out, rowBytes) != kcomSuccess)
        return 0;
      continue;
    }
    // Pixels of fewer than eight bits that start inside a byte.
    if (m_rows->setPos(rowStart) != kcomSuccess || m_rows->read(whole.data(), fileRowBytes) != kcomSuccess) return 0;
    ummCopyBits(whole.data(), u32(firstBit), out, 0, u32(u64(right - left) * m_bitsPerPixel));
  }
  return 1;
}

int CTempFilePixmap::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) {
  *bitsPerPixel = m_bitsPerPixel;
  *width = m_width;
  *height = m_height;
  return 1;
}

int CTempFilePixmap::getQuality(int* quality) {
  *quality = m_quality;
  return 1;
}

int CTempFilePixmap::setQuality(int quality) {
  m_quality = quality;
  return 1;
}

tResultCode CTempFilePixmap::XIICCPixmap::getProfileSize(unsigned* size) {
  ORVAN_METHOD_PROLOGUE(CTempFilePixmap, IICCPixmap);
  *size = unsigned(pThis->m_profile.size());
  return kcomSuccess;
}
tResultCode CTempFilePixmap::XIICCPixmap::getProfileData(void* buffer, unsigned size) {
  ORVAN_METHOD_PROLOGUE(CTempFilePixmap, IICCPixmap);
  const size_t copied = std::min<size_t>(size, pThis->m_profile.size());
  if (copied) std::memcpy(buffer, pThis->m_profile.data(), copied);
  return kcomSuccess;
}
// The profile never moves, so nothing is held between the two calls.
tResultCode CTempFilePixmap::XIICCPixmap::getProfileDataPtr(const unsigned char** data) {
  ORVAN_METHOD_PROLOGUE(CTempFilePixmap, IICCPixmap);
  *data = pThis->m_profile.empty() ? nullptr : pThis->m_profile.data();
  return kcomSuccess;
}
tResultCode CTempFilePixmap::XIICCPixmap::releaseProfileDataPtr() { return kcomSuccess; }
tResultCode CTempFilePixmap::XIICCPixmap::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height,
                                                  tICCColorSpace* colorSpace) {
  ORVAN_METHOD_PROLOGUE(CTempFilePixmap, IICCPixmap);
  *colorSpace = pThis->m_colorSpace;
  return comResultOf(pThis->getInfo(bitsPerPixel, width, height));
}
tResultCode CTempFilePixmap::XIICCPixmap::getPixelsInRect(unsigned left, unsigned top, unsigned right,
                                                          unsigned bottom, unsigned bufferSize, void* buffer) {
  ORVAN_METHOD_PROLOGUE(CTempFilePixmap, IICCPixmap);
  return comResultOf(pThis->getPixelsInRect(left, top, right, bottom, bufferSize, buffer));
}
