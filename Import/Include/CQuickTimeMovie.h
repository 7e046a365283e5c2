// CQuickTimeMovie: a video asset opened as a movie (IQuickTimeMovie.h) for
// frame grabbing through CQuickTimeUtils (CQuickTimeUtils.h).
//
// A shot inside a movie (an asset answering IVideoAssetAccess) opens its
// host movie restricted to the shot's frames. An asset that is no local
// file is opened through a temporary local copy that the asset-store
// manager makes; the movie keeps the asset and the copy for as long as it
// lives, and the copy is deleted when the movie goes. Movies are created on
// the main thread: from another thread of a process without a main loop
// for such work, opening fails with error 502.
//
// Not synchronised: one thread uses a movie at a time.
#ifndef CQUICKTIME_MOVIE_H
#define CQUICKTIME_MOVIE_H

#include "COrvanTarget.h"
#include "IQuickTimeMovie.h"

class IAssetAccess;
class IAssetStoreMgr;
class CXString;

class CQuickTimeMovie : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // Opens `asset` and hands out the movie's IQuickTimeMovie with one
  // reference. `assetStoreMgr` may be null: then no temporary copy can be
  // made. Out of memory: error 1000.
  static int newObject(IAssetAccess* asset, IAssetStoreMgr* assetStoreMgr, IQuickTimeMovie** out);

  // Opens the movie; see the file comment. REQUIRES: not open yet.
  int initialize(IAssetAccess* asset, IAssetStoreMgr* assetStoreMgr);
  // The movie, retained once more for the caller; 0 when none is open.
  int getMovie(CPlatformMovie** movie);

  ORVAN_BEGIN_INTERFACE_PART(IQuickTimeMovie, IQuickTimeMovie)
  tResultCode getMovie(CPlatformMovie** movie) override;
  ORVAN_END_INTERFACE_PART(IQuickTimeMovie)

 protected:
  void OnFinalRelease() override;

 private:
  CQuickTimeMovie();
  ~CQuickTimeMovie() override;

  // The local path of `asset`: its own file, or that of a temporary copy,
  // which is then kept in m_pITempFileAssetAccess.
  int getAssetAsFile(IAssetAccess* asset, IAssetStoreMgr* assetStoreMgr, CXString* path);

  bool m_open = false;
  CPlatformMovie* m_movie = nullptr;
  IAssetAccess* m_pIAssetAccess = nullptr;
  IAssetAccess* m_pITempFileAssetAccess = nullptr;
};

#endif  // CQUICKTIME_MOVIE_H
