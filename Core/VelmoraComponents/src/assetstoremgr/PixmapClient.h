// CPixmapClient: a pixmap whose pixels live in another process, served
// there by a CPixmapServerMessageSink (PixmapServerMessageSink.h): the
// remote preview of an asset that only the server can read. It answers
// IPixmapClient and, as the server's object does, IICCPixmap when the
// pixmap has a colour space and IPixmap when it has none.
//
// The description (depth, size, colour space, quality) comes with the
// opening reply and is answered from the object; the profile is fetched
// once, on first use, and kept. Each rectangle is one request, resized,
// converted and rotated by the server; it travels as JPEG where the
// server offers JPEG and the requested depth is one JPEG carries (8 and
// 24 bits), else through zlib where both sides have it, else plain. Each
// request waits at most 300000 ms.
//
// Once the peer has gone (its sink's message) or a send has failed, the
// description and the fetched profile still answer, while rectangles and
// quality changes fail with error 95. The target is guarded by a lock;
// the description is written before the object is handed out; the codec
// and the profile have locks of their own. It counts as a live object of
// the module while it exists.

#ifndef ASSET_STORE_MGR_PIXMAP_CLIENT_H
#define ASSET_STORE_MGR_PIXMAP_CLIENT_H

#include <mutex>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "ICodec.h"
#include "IPack.h"
#include "IPixmap.h"
#include "IPixmapClient.h"
#include "ITarget.h"
#include "assetstoremgr/PixmapRemote.h"

class CPixmapClientMessageSink;

class CPixmapClient : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // The pixmap that `target` publishes for `code` with `request` (send
  // and wait, the client's sink offered as the caller's target), handed
  // out as its IICCPixmap or IPixmap (IUnknown) with one reference. Error
  // 1000 when an object cannot be made, 9 when the reply names no target,
  // 6 for a description without its items.
  static int newObject(unsigned code, ITarget* target, IPack* request, IUnknown** pixmap);
  // The object behind a pixmap that newObject handed out.
  static CPixmapClient* objectOf(IUnknown* pixmap);

  CPixmapClient();
  ~CPixmapClient() override;

  // Keeps the target and the sink and reads the description reply. 1, or
  // 0 with the error recorded.
  int initialize(ITarget* target, IPack* description, CPixmapClientMessageSink* sink);

  // From the sink: the peer has gone.
  void dropTarget();
  // How a rectangle of `depth` bits travels (tPixmapTransfer).
  unsigned transferFor(unsigned depth) const;
  // Whether the client still has its target (what the tests look at).
  bool hasTarget();

  // ---- IPixmap, IICCPixmap and IPixmapClient: 1, or 0 with the error
  // recorded.
  int getInfo(unsigned* depth, unsigned* width, unsigned* height, tICCColorSpace* colorSpace);
  int getQuality(int* quality);
  int setQuality(int quality);
  int getProfileSize(unsigned* size);
  int getProfileData(void* buffer, unsigned size);
  int getProfileDataPtr(const unsigned char** data);
  int getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned depth, unsigned width,
                      unsigned height, unsigned rotation, unsigned bufferSize, void* buffer);
  // The rectangle in the pixmap's own depth and size, unrotated.
  int getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize, void* buffer);

  // The interface map, less the interface the pixmap's kind refuses.
  tResultCode queryInterface(const _GUID& iid, void** out);

  PX_DECLARE_PIXMAP_PARTS()

  ORVAN_BEGIN_INTERFACE_PART(IPixmapClient, IPixmapClient)
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned depth,
                              unsigned width, unsigned height, unsigned rotation, unsigned bufferSize,
                              void* buffer) override;
  ORVAN_END_INTERFACE_PART(IPixmapClient)

 protected:
  void OnFinalRelease() override;

 private:
  // Sends `code` with `request` to the target; error 95 without one.
  int send(unsigned code, IPack* request, IPack** reply);
  CInterfacePtr<ITarget> target();
  int fetchProfile();
  // The 'PixD' of `reply`, coded as `transfer`, into `buffer`, which the
  // rows of `expected` bytes must fit.
  int takePixels(IPack* reply, unsigned transfer, u64 expected, unsigned bufferSize, void* buffer);
  int takeJPEG(IPack* reply, unsigned bufferSize, void* buffer);

  std::mutex m_targetLock;
  CInterfacePtr<ITarget> m_target;
  CPixmapClientMessageSink* m_sink = nullptr;

  int m_quality = 1;
  unsigned m_depth = 0;
  unsigned m_width = 0;
  unsigned m_height = 0;
  tICCColorSpace m_colorSpace = 0;
  unsigned m_offered = 0;

  std::mutex m_codecLock;
  CInterfacePtr<ICodec> m_codec;

  std::mutex m_profileLock;
  int m_profileFetched = 0;
  std::vector<unsigned char> m_profile;
};

#endif  // ASSET_STORE_MGR_PIXMAP_CLIENT_H
