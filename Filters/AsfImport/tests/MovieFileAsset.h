// CMovieFileAsset: the assets the Windows Media filter's tests hand it
// where the movie services are involved: a movie file on disk, which the
// services open by its path (IUnixFileAssetAccess), or a shot inside such
// a movie (IVideoAssetAccess, its movie through IAssetAccessInAsset). It
// lives on the test's stack: references are counted, never deleted.

#ifndef ASF_IMPORT_TESTS_MOVIE_FILE_ASSET_H
#define ASF_IMPORT_TESTS_MOVIE_FILE_ASSET_H

#include <atomic>
#include <string>

#include "AssetAccessStub.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "TestFileAsset.h"
#include "VideoAssetAccessStub.h"

class CMovieFileAsset final : public CAssetAccessStub,
                              public IUnixFileAssetAccess,
                              public CVideoAssetAccessStub,
                              public IAssetAccessInAsset {
 public:
  // The movie file at `path`.
  explicit CMovieFileAsset(const std::string& path) : m_file(path) {}
  // A shot inside `movie`, which must outlive it.
  explicit CMovieFileAsset(CMovieFileAsset* movie) : m_file(""), m_movie(movie) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IAssetAccess) *out = static_cast<IAssetAccess*>(this);
    if (iid == IID_IUnixFileAssetAccess && !m_movie) *out = static_cast<IUnixFileAssetAccess*>(this);
    if (iid == IID_IVideoAssetAccess && m_movie) *out = static_cast<IVideoAssetAccess*>(this);
    if (iid == IID_IAssetAccessInAsset && m_movie) *out = static_cast<IAssetAccessInAsset*>(this);
    if (!*out) return kcomNoInterface;
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return ++m_references; }
  u32 Release() override { return --m_references; }

  int hasDataStream() override { return !m_movie; }
  tResultCode getDataStream(int mode, IDataStream** stream) override {
    return m_movie ? kcomNotImplemented : m_file.getDataStream(mode, stream);
  }
  tResultCode getPathname(unsigned short** path) override {
    return CXString(m_file.path().c_str()).getNewUString(path) ? kcomSuccess : kcomFailure;
  }
  tResultCode setPathname(unsigned short*) override { return kcomNotImplemented; }
  tResultCode getHostAssetAccess(IAssetAccess** out) override {
    m_movie->AddRef();
    *out = static_cast<IAssetAccess*>(m_movie);
    return kcomSuccess;
  }

  tResultCode getReferenceKind(int32*) override { return kcomNotImplemented; }
  tResultCode getSizes(u32*, u32*) override { return kcomNotImplemented; }
  tResultCode getShotInfoString(unsigned short**) override { return kcomNotImplemented; }
  tResultCode getKeyFrameInfoString(unsigned short**) override { return kcomNotImplemented; }
  tResultCode getShotIndex(u32*) override { return kcomNotImplemented; }
  tResultCode getFileType(u32*) override { return kcomNotImplemented; }
  tResultCode getVideoInfo(u32*, u32*, double*, u32*, double*, u32*) override { return kcomNotImplemented; }
  tResultCode getFrameDuration(u32*) override { return kcomNotImplemented; }
  tResultCode getShotFrames(t_ShotSigns*) override { return kcomNotImplemented; }

 private:
  CTestFileAsset m_file;
  CMovieFileAsset* m_movie = nullptr;
  std::atomic<u32> m_references{1};
};

#endif  // ASF_IMPORT_TESTS_MOVIE_FILE_ASSET_H
