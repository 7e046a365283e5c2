// What every platform movie shares (CPlatformMovie.h): the opener, the
// count of threads inside the framework and the assets a movie keeps.

#include "CPlatformMovie.h"

#include <atomic>

#include "IAssetAccess.h"

namespace {

// Opens movies through a replaceable function pointer, counts the threads inside in a second
// atomic, and holds a movie's references to its two assets until its destructor runs.
std::atomic<CPlatformMovie::tOpener> g_opener{ffmpegOpenMovie};
std::atomic<u32> g_threadsInside{0};

}  // namespace

CPlatformMovie* CPlatformMovie::movieWithFile(const char* path, CXString* message) {
  return g_opener.load()(path, message);
}

// Null is turned into the default here, so g_opener never holds null and movieWithFile can call it
// unchecked.
CPlatformMovie::tOpener CPlatformMovie::setOpener(tOpener opener) {
  return g_opener.exchange(opener ? opener : ffmpegOpenMovie);
}

void CPlatformMovie::enterThread() { g_threadsInside.fetch_add(1); }

void CPlatformMovie::leaveThread() { g_threadsInside.fetch_sub(1); }

u32 CPlatformMovie::threadsInside() { return g_threadsInside.load(); }

void CPlatformMovie::setAssetAccessObjects(IAssetAccess* asset, IAssetAccess* tempFile) {
  // The new references are taken before the old ones are released, so passing the same object
  // again cannot drop its count to zero in between.
  if (asset) asset->AddRef();
  if (tempFile) tempFile->AddRef();
  if (m_pIAssetAccess) m_pIAssetAccess->Release();
  if (m_pITempFileAssetAccess) m_pITempFileAssetAccess->Release();
  m_pIAssetAccess = asset;
  m_pITempFileAssetAccess = tempFile;
}

CPlatformMovie::~CPlatformMovie() {
  if (m_pIAssetAccess) m_pIAssetAccess->Release();
  if (m_pITempFileAssetAccess) {
    // Must come before Release, which may give up the last reference.
    m_pITempFileAssetAccess->deleteAsset();
    m_pITempFileAssetAccess->Release();
  }
}
