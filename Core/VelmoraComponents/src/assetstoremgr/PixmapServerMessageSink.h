// CPixmapServerMessageSink: the server side of a remote pixmap, a message
// sink over a pixmap of this process (a CPixmapServer of a rendered
// preview, or the preview a server-side asset access made) for the
// CPixmapClient of another (PixmapClient.h). It answers the requests of
// PixmapRemote.h: the description, rectangles resized, converted, rotated
// and compressed before they travel, the ICC profile and the quality flag.
//
// A rectangle request is checked before anything is read or allocated:
// error 6 unless left < right <= width and top < bottom <= height, the
// requested width, height and depth are not 0 and the depth is one of the
// pixel map's, and the requested map stays below kpxMaxMapBytes.
//
// Its calls arrive on the transport's dispatch threads and are handled one
// at a time under the sink's lock (its one client waits for each answer
// anyway), since the peer's going drops what the others use. The final
// release lets the served object go (a CPixmapServer then deletes its
// file).

#ifndef ASSET_STORE_MGR_PIXMAP_SERVER_MESSAGE_SINK_H
#define ASSET_STORE_MGR_PIXMAP_SERVER_MESSAGE_SINK_H

#include <mutex>

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "ICodec.h"
#include "IMessageSink.h"
#include "IPack.h"
#include "IPixmap.h"
#include "ITarget.h"
#include "tables/GDBObject.h"

class CPixelMap;

class CPixmapServerMessageSink : public COrvanTarget, public CGDBObject {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // A new sink over `pixmap` (an IPixmap or an IICCPixmap, error 6
  // otherwise) for `caller`, handed out as IMessageSink in *sink with its
  // description reply in *reply. Error 1000 when it cannot be made.
  static int newObject(IUnknown* pixmap, ITarget* caller, IPack** reply, IMessageSink** sink);
  // The same over the preview rendered from `assetText` or from `asset`
  // (CPixmapServer::newObject).
  static int newObject(const CXString& assetText, const _GUID& iid, ITarget* caller, IPack** reply,
                       IMessageSink** sink);
  static int newObject(IAssetAccess* asset, const _GUID& iid, ITarget* caller, IPack** reply, IMessageSink** sink);

  CPixmapServerMessageSink();
  ~CPixmapServerMessageSink() override;

  // Takes the served object's interface and description and makes the
  // zlib codec (without one only JPEG is offered). 1, or 0 with the error
  // recorded.
  int initialize(IUnknown* pixmap, ITarget* caller);
  // The description of the served object (the reply to the opening
  // request).
  int describe(IPack** reply);

  // The message table. 0, or kcomFailure with the error recorded; codes it
  // does not know are served as nothing to do.
  tResultCode handleMessage(unsigned code, IPack* request, IPack** reply);

  ORVAN_BEGIN_INTERFACE_PART(IMessageSink, IMessageSink)
  tResultCode handleMessage(IUserInfo* caller, unsigned messageCode, IPack* data, ITarget* callbackTarget,
                            IPack** replyData, IUnknown** replyObject) override;
  tResultCode setConnectionMgrServices(IConnectionMgrServices* services, int targetID) override;
  ORVAN_END_INTERFACE_PART(IMessageSink)

 protected:
  void OnFinalRelease() override;

 private:
  // What a rectangle request asks for, checked against the served object.
  struct tRectRequest {
    unsigned left, top, right, bottom;
    unsigned depth, width, height, rotation, compression;
  };

  int readRequest(IPack* request, tRectRequest* rect);
  // The rectangle in the served object's depth, then resized, converted
  // and rotated as asked.
  int renderRect(const tRectRequest& rect, CPixelMap* map);
  // The map's pixels as 'PixD' of `answer`, coded as `compression` says.
  int putPixels(CPixelMap* map, unsigned compression, IPack* answer);
  int putCompressed(const unsigned char* pixels, u64 size, IPack* answer);
  int readPixels(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned size, void* buffer);

  int answerInfo(IPack* reply);
  int answerPixels(IPack* request, IPack* reply);
  int answerProfile(IPack* reply);
  int answerQuality(IPack* reply);
  int changeQuality(IPack* request);
  void dropAll();

  CInterfacePtr<ITarget> m_caller;
  CInterfacePtr<IPixmap> m_pixmap;
  CInterfacePtr<IICCPixmap> m_iccPixmap;
  unsigned m_depth = 0;
  unsigned m_width = 0;
  unsigned m_height = 0;
  tICCColorSpace m_colorSpace = 0;
  int m_quality = 1;
  CInterfacePtr<ICodec> m_codec;
  std::mutex m_lock;
};

#endif  // ASSET_STORE_MGR_PIXMAP_SERVER_MESSAGE_SINK_H
