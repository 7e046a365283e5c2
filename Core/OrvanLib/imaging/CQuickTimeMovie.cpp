// Opening video assets as movies (CQuickTimeMovie.h): the shot's frame
// range, the local file (or a temporary copy), and the creation on the main
// thread.

#include "CQuickTimeMovie.h"

#include <new>

#include "CCreateQTMovieThreadAction.h"
#include "CInterfacePtr.h"
#include "CQuickTimeUtils.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "IAssetStoreMgr.h"
#include "IVideoAssetAccess.h"
#include "ModuleIdentity.h"
#include "platform/imaging/CPlatformMovie.h"
#include "uStringUtils.h"
#include "uerErrors.h"

// Turns a video asset into an open platform movie behind a COM-style interface. newObject calls
// initialize, which swaps a shot for its host movie, gets a file through getAssetAsFile and has a
// thread action create the movie. m_open records that all of this succeeded: getMovie hands out
// the movie only then, and OnFinalRelease reads it to decide whether endQuickTime is still owed
// and who deletes the temporary copy.
ORVAN_BEGIN_INTERFACE_MAP(CQuickTimeMovie, COrvanTarget)
ORVAN_INTERFACE_PART(CQuickTimeMovie, IID_IQuickTimeMovie, IQuickTimeMovie)
ORVAN_END_INTERFACE_MAP()

namespace {

// Queries `object` for `iid` into `out`; false when it lacks it.
template <class Interface>
bool queryInto(IUnknown* object, const _GUID& iid, CInterfacePtr<Interface>& out) {
  return object && object->QueryInterface(iid, reinterpret_cast<void**>(&out)) == kcomSuccess && out;
}

// The POSIX path of a file asset.
int pathOfFileAsset(IAssetAccess* asset, CXString* path) {
  CInterfacePtr<IUnixFileAssetAccess> file;
  unsigned short* units = nullptr;
  if (!queryInto(asset, IID_IUnixFileAssetAccess, file) || file->getPathname(&units) != kcomSuccess || !units) return 0;
  *path = CXString(units);
  uStringDispose(units);
  return !path->isEmpty();
}

}  // namespace

CQuickTimeMovie::CQuickTimeMovie() { increaseModuleUsage(__FILE__, __LINE__); }

CQuickTimeMovie::~CQuickTimeMovie() { decreaseModuleUsage(__FILE__, __LINE__); }

int CQuickTimeMovie::newObject(IAssetAccess* asset, IAssetStoreMgr* assetStoreMgr, IQuickTimeMovie** out) {
  *out = nullptr;
  CQuickTimeMovie* const object = new (std::nothrow) CQuickTimeMovie;
  if (!object) return uerNoError(1000);
  if (!object->initialize(asset, assetStoreMgr)) {
    // A temporary copy made before the failure is already in m_pITempFileAssetAccess, so dropping
    // the object, not a plain return, is what gets it deleted.
    object->ExternalRelease();
    return 0;
  }
  *out = &object->m_xIQuickTimeMovie;
  return 1;
}

// Tries the cheapest source first: the native file behind the asset, then the asset's own path,
// and only then a temporary copy. After a user cancel, or without a store manager, no copy is
// started.
int CQuickTimeMovie::getAssetAsFile(IAssetAccess* asset, IAssetStoreMgr* assetStoreMgr, CXString* path) {
  CInterfacePtr<INativeFileAssetAccess> native;
  CInterfacePtr<IAssetAccess> fileAccess;
  if (queryInto(asset, IID_INativeFileAssetAccess, native) && native->getFileAssetAccess(&fileAccess) == kcomSuccess &&
      fileAccess && pathOfFileAsset(fileAccess, path))
    return 1;
  if (pathOfFileAsset(asset, path)) return 1;
  if (!assetStoreMgr || uerIsUserCanceledErrorSet()) return 0;
  CInterfacePtr<IAssetAccess> copy;
  if (assetStoreMgr->createTempAssetAccessCopy(asset, IID_IUnixFileAssetAccess, &copy) != kcomSuccess || !copy)
    return 0;
  // The member takes over the reference before the path is asked for, so the copy is still cleaned
  // up in OnFinalRelease if that last step fails.
  m_pITempFileAssetAccess = copy.detach();
  return pathOfFileAsset(m_pITempFileAssetAccess, path);
}

int CQuickTimeMovie::initialize(IAssetAccess* asset, IAssetStoreMgr* assetStoreMgr) {
  if (!asset || m_open) return 0;
  CQuickTimeUtils::beginQuickTime();
  CInterfacePtr<IAssetAccess> movieAsset(asset);
  // An asset that is no shot keeps these defaults: the whole movie, with a frame rate of 0.
  u32 firstFrame = 0, lastFrame = CCreateQTMovieThreadAction::kWholeMovie;
  double frameRate = 0;
  bool ok = true;
  CInterfacePtr<IVideoAssetAccess> video;
  if (queryInto(asset, IID_IVideoAssetAccess, video)) {
    // A shot: open its host movie at the shot's frames.
    CInterfacePtr<IAssetAccessInAsset> inAsset;
    CInterfacePtr<IAssetAccess> host;
    ok =
        queryInto(asset, IID_IAssetAccessInAsset, inAsset) && inAsset->getHostAssetAccess(&host) == kcomSuccess && host;
    // From here on the file is looked up for the host, while the frame range still comes from the
    // shot.
    if (ok) movieAsset = host;
    t_ShotSigns frames = {};
    u32 width = 0, height = 0, bitRate = 0;
    double seconds = 0;
    ok = ok && video->getShotFrames(&frames) == kcomSuccess &&
         video->getVideoInfo(&width, &height, &seconds, &bitRate, &frameRate, nullptr) == kcomSuccess;
    firstFrame = frames.firstFrame;
    lastFrame = frames.lastFrame;
  }
  CXString path;
  ok = ok && getAssetAsFile(movieAsset, assetStoreMgr, &path);
  CCreateQTMovieThreadAction action(path, firstFrame, lastFrame, frameRate);
  // The action is built even after a failed step, but the short circuit keeps it from running with
  // an empty path or zeroed frames. This branch balances beginQuickTime itself, because m_open is
  // still false and OnFinalRelease will not.
  if (!ok || !action.executeInMainThreadInternal(__FILE__, __LINE__)) {
    CQuickTimeUtils::endQuickTime();
    return 0;
  }
  m_movie = action.takeMovie();
  // The movie is given the temporary copy as well, since it may outlive this object and must
  // delete the file when it is done.
  m_movie->setAssetAccessObjects(movieAsset, m_pITempFileAssetAccess);
  m_pIAssetAccess = movieAsset.detach();
  m_open = true;
  return 1;
}

// The movie is retained for the caller, who has to release it; on failure the result is null.
int CQuickTimeMovie::getMovie(CPlatformMovie** movie) {
  *movie = nullptr;
  if (!m_open || !m_movie) return 0;
  m_movie->retain();
  *movie = m_movie;
  return 1;
}

void CQuickTimeMovie::OnFinalRelease() {
  if (m_open) {
    m_movie->attachToCurrentThread();
    m_movie->release();
    CQuickTimeUtils::endQuickTime();
  }
  if (m_pIAssetAccess) m_pIAssetAccess->Release();
  if (m_pITempFileAssetAccess) {
    // An open movie deletes its copy itself when its last holder lets it
    // go, which may be later than now.
    if (!m_open) m_pITempFileAssetAccess->deleteAsset();
    m_pITempFileAssetAccess->Release();
  }
  COrvanTarget::OnFinalRelease();
}

ORVAN_IMPLEMENT_IUNKNOWN(CQuickTimeMovie, IQuickTimeMovie)

tResultCode CQuickTimeMovie::XIQuickTimeMovie::getMovie(CPlatformMovie** movie) {
  ORVAN_METHOD_PROLOGUE(CQuickTimeMovie, IQuickTimeMovie);
  return comResultOf(pThis->getMovie(movie));
}
