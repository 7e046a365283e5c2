// The file-backed pixmap of the remote previews (PixmapServer.h).

#include "assetstoremgr/PixmapServer.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "CAsset.h"
#include "CVelmora.h"
#include "CVelmoraSession.h"
#include "IFileRef.h"
#include "ModuleIdentity.h"
#include "assetstoremgr/AssetServerPixmap.h"
#include "assetstoremgr/PixmapRemote.h"
#include "common/ComponentCalls.h"
#include "comsComponentsFactory.h"
#include "ospAppFolders.h"
#include "ummBits.h"

namespace {

// Serves a pixmap straight from a rendered file, keeping the header values and an open stream in
// memory but not the rows. The text and asset overloads of newObject both lead to the file
// overload, which opens the file and hands out the interface that fits its colour space. Pixel and
// profile reads move the same stream, so they run under m_lock. The object takes over the file
// only when open succeeds, and from then on its final release deletes it.
bool removeFile(const CXString& path) { return ::unlink(path.getUTF8String().c_str()) == 0; }

bool isRenderedKind(const _GUID& iid) {
  return iid == IID_IPixmap || iid == IID_IColorSyncPixmap || iid == IID_IICCPixmap;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CPixmapServer, COrvanTarget)
ORVAN_INTERFACE_PART(CPixmapServer, IID_IPixmap, IPixmap)
ORVAN_INTERFACE_PART(CPixmapServer, IID_IICCPixmap, IICCPixmap)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CPixmapServer, IPixmap, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CPixmapServer, IICCPixmap, queryInterface)

// ---- Making

int CPixmapServer::newObject(const osFileSpec& file, IUnknown** out) {
  *out = nullptr;
  CPixmapServer* const made = new (std::nothrow) CPixmapServer;
  if (!made) return uerNoError(kgdbErrOutOfMemory);
  // The order matters: open fills m_colorSpace, which then selects the interface to ask for.
  const int opened = made->open(file) &&
                     succeeded(made->queryInterface(made->m_colorSpace ? IID_IICCPixmap : IID_IPixmap,
                                                    reinterpret_cast<void**>(out)));
  // Drops the creating reference. On success the one in `out` keeps the object alive; on failure
  // the object goes here.
  made->ExternalRelease();
  return opened;
}

int CPixmapServer::newObject(const CXString& assetText, const _GUID& iid, IUnknown** out) {
  *out = nullptr;
  CVelmoraSession* session = nullptr;
  CXString folder, rendered;
  if (!isRenderedKind(iid) || !ospGetTempDir(0, &folder)) return uerNoError(kgdbErrInvalidArgument);
  if (!CVelmoraSession::getLocalVelmoraSession(&session) || !session) return 0;
  const int made = CVelmora::g_catalogerManager.getAssetPixmap(session, assetText, folder, iid, &rendered, 0, 0);
  // Released before the result is tested, so both outcomes give the session back.
  session->Release();
  if (!made) return 0;
  if (newObject(osFileSpec(rendered), out)) return 1;
  // A failed open leaves m_path empty, so the object did not delete the file and it has to be
  // removed here.
  removeFile(rendered);
  return 0;
}

int CPixmapServer::newObject(IAssetAccess* asset, const _GUID& iid, IUnknown** out) {
  *out = nullptr;
  CAsset* made = nullptr;
  CXString text;
  if (!CAssetServerPixmap::newObject(asset, &made)) return 0;
  const int named = made->getAsPathOrXMLAssetReference(&text);
  made->Release();
  return named && newObject(text, iid, out);
}

CPixmapServer::CPixmapServer() { increaseModuleUsage(__FILE__, __LINE__); }

CPixmapServer::~CPixmapServer() { decreaseModuleUsage(__FILE__, __LINE__); }

void CPixmapServer::OnFinalRelease() {
  // The stream is let go before the file it reads is unlinked.
  m_stream = nullptr;
  m_profile.clear();
  // The path is empty unless open succeeded, which is how a file that was refused survives.
  if (m_path.length()) deleteFile();
  COrvanTarget::OnFinalRelease();
}

void CPixmapServer::deleteFile() {
  if (removeFile(m_path)) return;
  CXString decomposed;
  // The second try is a fallback, so errors recorded from here on are kept quiet.
  CuerSilentScope silent;
  if (m_path.getDecomposed(&decomposed)) removeFile(decomposed);
}

int CPixmapServer::open(const osFileSpec& file) {
  CInterfacePtr<IFileRef> reference;
  CInterfacePtr<IDataStream> stream;
  u32 header[4] = {};
  u64 size = 0;
  if (!succeeded(createFileRefInstance(&reference)) || !succeeded(reference->setNativeFileSpec(&file)) ||
      !succeeded(reference->openFile(kFileAccessRead, &stream)) || !succeeded(stream->getSize(&size)))
    return 0;
  if (size < kHeaderBytes || !succeeded(stream->setPos(0)) || !succeeded(stream->read(header, sizeof header)))
    return uerNoError(kgdbErrInvalidArgument);
  m_depth = header[0];
  m_width = header[1];
  m_height = header[2];
  m_colorSpace = header[3];
  // The size test is what lets loadProfile subtract without going below zero. An 8-bit pixmap of
  // 10 x 4 needs 40 bytes of rows, so a file of 56 bytes passes with an empty profile and one of
  // 55 is refused.
  if (!pxIsPixelMapDepth(m_depth) || !m_width || !m_height || size - kHeaderBytes < rowBytes() * m_height)
    return uerNoError(kgdbErrInvalidArgument);
  // Members that own something are set only after every check has passed.
  m_stream = stream;
  m_fileSize = size;
  m_path = file;
  return 1;
}

tResultCode CPixmapServer::queryInterface(const _GUID& iid, void** out) {
  if (pxRefusesInterface(iid, m_colorSpace)) {
    *out = nullptr;
    return kcomNoInterface;
  }
  return ExternalQueryInterface(iid, out);
}

// ---- Pixels

u64 CPixmapServer::rowBytes() const { return pixmapRowBytes(m_width, m_depth); }

int CPixmapServer::getInfo(unsigned* depth, unsigned* width, unsigned* height, tICCColorSpace* colorSpace) {
  *depth = m_depth;
  *width = m_width;
  *height = m_height;
  if (colorSpace) *colorSpace = m_colorSpace;
  return 1;
}

// Position and read are two steps on a shared stream; without the lock another thread could move
// the position between them.
int CPixmapServer::readAt(u64 offset, void* buffer, u64 count) {
  return succeeded(m_stream->setPos(offset)) && succeeded(m_stream->read(buffer, count));
}

int CPixmapServer::getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                                   void* buffer) {
  if (!buffer || left >= right || right > m_width || top >= bottom || bottom > m_height)
    return uerNoError(kgdbErrInvalidArgument);
  const u64 outRowBytes = pixmapRowBytes(right - left, m_depth);
  // Checked for the whole rectangle before the first read, so a short buffer is left untouched.
  if (outRowBytes * (bottom - top) > bufferSize) return uerNoError(kgdbErrInvalidArgument);
  auto* out = static_cast<unsigned char*>(buffer);
  std::lock_guard<std::mutex> guard(m_lock);
  if (!m_stream) return uerNoError(kgdbErrInvalidArgument);
  // Here each row starts on a byte boundary and can be read directly into the buffer. At 24 bits,
  // left = 10 skips 30 bytes; at depths below 8, left is 0 and so is the skip.
  if (left == 0 || m_depth >= 8) {
    const u64 skipped = u64(left) * (m_depth / 8);
    for (unsigned y = top; y < bottom; ++y, out += outRowBytes) {
      if (!readAt(kHeaderBytes + y * rowBytes() + skipped, out, outRowBytes)) return 0;
    }
    return 1;
  }
  // Pixels below a byte that start inside a byte: the whole row, then its
  // bits from pixel `left` on.
  std::vector<unsigned char> row(rowBytes());
  for (unsigned y = top; y < bottom; ++y, out += outRowBytes) {
    if (!readAt(kHeaderBytes + y * rowBytes(), row.data(), row.size())) return 0;
    // Shifts the wanted bits to the start of the output row. At depth 1 with left = 3 and right =
    // 13, 10 bits are copied from bit 3 to bit 0 and fill 2 output bytes.
    ummCopyBits(row.data(), left * m_depth, out, 0, (right - left) * m_depth);
  }
  return 1;
}

int CPixmapServer::getQuality(int* quality) {
  *quality = m_quality;
  return 1;
}

int CPixmapServer::setQuality(int quality) {
  m_quality = quality;
  return 1;
}

// ---- Profile

int CPixmapServer::loadProfile() {
  // A flag rather than a test for emptiness, since a file without a profile is valid and would
  // otherwise be looked up each time.
  if (m_profileLoaded) return 1;
  if (!m_stream) return uerNoError(kgdbErrInvalidArgument);
  const u64 start = kHeaderBytes + rowBytes() * m_height;
  std::vector<unsigned char> profile(size_t(m_fileSize - start));
  if (!profile.empty() && !readAt(start, profile.data(), profile.size())) return 0;
  // Swapped in only after a complete read, so a failed one leaves nothing partial and the next
  // call tries again.
  m_profile.swap(profile);
  m_profileLoaded = 1;
  return 1;
}

int CPixmapServer::getProfileSize(unsigned* size) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (!loadProfile()) return 0;
  *size = unsigned(m_profile.size());
  return 1;
}

int CPixmapServer::getProfileData(void* buffer, unsigned size) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (!loadProfile()) return 0;
  // Copies at most `size` bytes: a smaller buffer gets the start of the profile, a larger one
  // keeps its tail unchanged, and both count as success.
  if (!m_profile.empty()) std::memcpy(buffer, m_profile.data(), std::min<size_t>(size, m_profile.size()));
  return 1;
}

// The pointer stays valid after the lock is released because m_profile is filled once and not
// changed again until the final release. Callers must hold their reference while using it.
int CPixmapServer::getProfileDataPtr(const unsigned char** data) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (!loadProfile()) return 0;
  *data = m_profile.data();
  return 1;
}

// ---- Interface parts

PX_IMPLEMENT_PIXMAP_PARTS(CPixmapServer)
