// CPixmapServer: a pixmap over a preview pixmap file that a worker process
// rendered: a 16-byte header (depth, width, height and colour space, each
// an unsigned 32-bit value in the host's byte order), then the rows of
// (depth x width + 7) / 8 bytes, top row first, then the ICC profile to
// the end of the file. With a colour space it is an IICCPixmap, without
// one an IPixmap; the other interface is refused. The file is deleted when
// the object goes.
//
// The header is checked when the file is opened: a depth the pixel map
// does not know, an empty size or a file too short for its rows is
// refused (error 6). Rectangles are read from the file on demand under the
// object's lock, as the sinks that serve it run on several dispatch
// threads; the profile is read once. It counts as a live object of the
// module while it exists.

#ifndef ASSET_STORE_MGR_PIXMAP_SERVER_H
#define ASSET_STORE_MGR_PIXMAP_SERVER_H

#include <mutex>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "assetstoremgr/PixmapRemote.h"
#include "osFileSpec.h"

class CPixmapServer : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // The pixmap of the preview pixmap file `file`, handed out as its
  // IPixmap or IICCPixmap with one reference. 0 with the error recorded
  // when the file cannot be opened or read as one (the file is kept).
  static int newObject(const osFileSpec& file, IUnknown** out);
  // The preview of the asset that `assetText` names (a path or the XML
  // form of an asset reference), rendered into the temporary folder by a
  // worker of the process's worker pool. `iid` is IID_IPixmap,
  // IID_IColorSyncPixmap or IID_IICCPixmap (error 6 otherwise). A rendered
  // file that cannot be opened is deleted.
  static int newObject(const CXString& assetText, const _GUID& iid, IUnknown** out);
  // The same for a server-side asset access, named by the reference text
  // of its class-library asset (AssetServerPixmap.h).
  static int newObject(IAssetAccess* asset, const _GUID& iid, IUnknown** out);

  CPixmapServer();
  ~CPixmapServer() override;
  CPixmapServer(const CPixmapServer&) = delete;
  CPixmapServer& operator=(const CPixmapServer&) = delete;

  // Opens `file` and reads its header. 1, or 0 with the error recorded.
  int open(const osFileSpec& file);

  // ---- IPixmap and IICCPixmap: 1, or 0 with the error recorded.
  int getInfo(unsigned* depth, unsigned* width, unsigned* height, tICCColorSpace* colorSpace);
  // The rectangle's rows of (depth x (right - left) + 7) / 8 bytes. Error
  // 6 for a rectangle outside the pixmap or a buffer too small for the
  // rows.
  int getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                      void* buffer);
  int getQuality(int* quality);
  int setQuality(int quality);
  int getProfileSize(unsigned* size);
  int getProfileData(void* buffer, unsigned size);
  int getProfileDataPtr(const unsigned char** data);

  // The interface map, less the interface the pixmap's kind refuses.
  tResultCode queryInterface(const _GUID& iid, void** out);

  PX_DECLARE_PIXMAP_PARTS()

 protected:
  void OnFinalRelease() override;

 private:
  static constexpr u64 kHeaderBytes = 16;

  u64 rowBytes() const;
  // Reads `count` bytes at `offset` of the file; under the lock.
  int readAt(u64 offset, void* buffer, u64 count);
  // Reads the profile into m_profile once; under the lock.
  int loadProfile();
  // Removes the rendered file, by its path as stored or in its decomposed
  // spelling.
  void deleteFile();

  u32 m_depth = 0;
  u32 m_width = 0;
  u32 m_height = 0;
  tICCColorSpace m_colorSpace = 0;
  int m_quality = 1;
  osFileSpec m_path;

  std::mutex m_lock;
  CInterfacePtr<IDataStream> m_stream;
  u64 m_fileSize = 0;
  int m_profileLoaded = 0;
  std::vector<unsigned char> m_profile;
};

#endif  // ASSET_STORE_MGR_PIXMAP_SERVER_H
