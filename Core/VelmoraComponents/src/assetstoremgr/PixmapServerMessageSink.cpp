// The server side of a remote pixmap (PixmapServerMessageSink.h).

#include "assetstoremgr/PixmapServerMessageSink.h"

#include <new>
#include <vector>

#include "CPixelMap.h"
#include "ModuleIdentity.h"
#include "assetstoremgr/DataStreamRemote.h"
#include "assetstoremgr/PixmapRemote.h"
#include "assetstoremgr/PixmapServer.h"
#include "common/ComponentCalls.h"
#include "comsComponentsFactory.h"

namespace {

bool isColorDepth(unsigned bits) { return bits >= 24; }

// An optional 32-bit item of `request` into *value; absent leaves it.
int readOptional(IPack* request, u32 key, unsigned* value) {
  int has = 0, bits = 0;
  if (!succeeded(request->hasKey(key, &has))) return 0;
  if (!has) return 1;
  if (!succeeded(request->getLong(key, &bits))) return uerNoError(kgdbErrInvalidArgument);
  *value = unsigned(bits);
  return 1;
}

int readRequired(IPack* request, u32 key, unsigned* value) {
  int has = 0;
  return (succeeded(request->hasKey(key, &has)) && has && readOptional(request, key, value)) ||
         uerNoError(kgdbErrInvalidArgument);
}

// Resamples and converts `map` to width x height pixels of `bits` bits.
// The pixel map's scaling does both in one pass where it can; where it
// cannot (some depth pairs at one size, a size that grows one way and
// shrinks the other) the depth changes first and each side on its own.
int reshape(CPixelMap* map, unsigned bits, unsigned width, unsigned height) {
  if (map->scale(bits, upmOrderDefault, width, height)) return 1;
  if (map->bitsPerPixel != bits && !map->setPixelType(bits, upmOrderDefault, isColorDepth(bits), 0)) return 0;
  return (map->width == width || map->scale(bits, upmOrderDefault, width, map->height)) &&
         (map->height == height || map->scale(bits, upmOrderDefault, width, height));
}

int collectJPEG(void* data, unsigned size, void* context) {
  auto* const bytes = static_cast<std::vector<unsigned char>*>(context);
  const auto* const from = static_cast<const unsigned char*>(data);
  bytes->insert(bytes->end(), from, from + size);
  return 1;
}

// The locked pixels of a map, unlocked when it goes.
class tLockedPixels {
 public:
  explicit tLockedPixels(CPixelMap* map) : m_map(map), m_pixels(map->lockPixels()) {}
  ~tLockedPixels() {
    if (m_pixels) m_map->unlockPixels();
  }
  tLockedPixels(const tLockedPixels&) = delete;
  tLockedPixels& operator=(const tLockedPixels&) = delete;
  unsigned char* pixels() const { return m_pixels; }
  u64 size() const { return u64(m_map->rowBytes) * m_map->height; }

 private:
  CPixelMap* m_map;
  unsigned char* m_pixels;
};

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CPixmapServerMessageSink, COrvanTarget)
ORVAN_INTERFACE_PART(CPixmapServerMessageSink, IID_IMessageSink, IMessageSink)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CPixmapServerMessageSink, IMessageSink)

// ---- Making

int CPixmapServerMessageSink::newObject(IUnknown* pixmap, ITarget* caller, IPack** reply, IMessageSink** sink) {
  *reply = nullptr;
  *sink = nullptr;
  CPixmapServerMessageSink* const made = new (std::nothrow) CPixmapServerMessageSink;
  if (!made) return uerNoError(kgdbErrOutOfMemory);
  CInterfacePtr<IPack> description;
  const int handed = made->initialize(pixmap, caller) && made->describe(&description) &&
                     succeeded(made->ExternalQueryInterface(IID_IMessageSink, reinterpret_cast<void**>(sink)));
  made->ExternalRelease();
  if (handed) *reply = description.detach();
  return handed;
}

int CPixmapServerMessageSink::newObject(const CXString& assetText, const _GUID& iid, ITarget* caller, IPack** reply,
                                        IMessageSink** sink) {
  *reply = nullptr;
  *sink = nullptr;
  CInterfacePtr<IUnknown> pixmap;
  return CPixmapServer::newObject(assetText, iid, &pixmap) && newObject(pixmap, caller, reply, sink);
}

int CPixmapServerMessageSink::newObject(IAssetAccess* asset, const _GUID& iid, ITarget* caller, IPack** reply,
                                        IMessageSink** sink) {
  *reply = nullptr;
  *sink = nullptr;
  CInterfacePtr<IUnknown> pixmap;
  return CPixmapServer::newObject(asset, iid, &pixmap) && newObject(pixmap, caller, reply, sink);
}

CPixmapServerMessageSink::CPixmapServerMessageSink() : CGDBObject("CPixmapServerMessageSink") {
  increaseModuleUsage(__FILE__, __LINE__);
}

CPixmapServerMessageSink::~CPixmapServerMessageSink() { decreaseModuleUsage(__FILE__, __LINE__); }

void CPixmapServerMessageSink::OnFinalRelease() {
  dropAll();
  COrvanTarget::OnFinalRelease();
}

void CPixmapServerMessageSink::dropAll() {
  m_caller = nullptr;
  m_pixmap = nullptr;
  m_iccPixmap = nullptr;
  m_codec = nullptr;
}

int CPixmapServerMessageSink::initialize(IUnknown* pixmap, ITarget* caller) {
  m_caller = caller;
  if (interfaceOf(pixmap, IID_IICCPixmap, &m_iccPixmap)) {
    if (!succeeded(m_iccPixmap->getInfo(&m_depth, &m_width, &m_height, &m_colorSpace))) return 0;
  } else if (interfaceOf(pixmap, IID_IPixmap, &m_pixmap)) {
    if (!succeeded(m_pixmap->getInfo(&m_depth, &m_width, &m_height)) || !succeeded(m_pixmap->getQuality(&m_quality)))
      return 0;
  } else {
    return uerNoError(kgdbErrInvalidArgument);
  }
  // Without zlib the sink still serves, offering only JPEG.
  CuerSilentScope silent;
  if (!dsNewCodec(kpxZlibLevel, &m_codec)) m_codec = nullptr;
  return 1;
}

int CPixmapServerMessageSink::describe(IPack** reply) {
  CInterfacePtr<IPack> made;
  if (!succeeded(createRecPackInstance(&made)) || !answerInfo(made) ||
      !succeeded(made->putBool(kpxQualityKey, m_pixmap ? m_quality : 1)) ||
      !succeeded(made->putLong(kpxCompressionKey, int(m_codec ? kpxOfferZlib | kpxOfferJPEG : kpxOfferJPEG))))
    return 0;
  *reply = made.detach();
  return 1;
}

// ---- Messages

tResultCode CPixmapServerMessageSink::handleMessage(unsigned code, IPack* request, IPack** reply) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (code == kmsgPeerGone) {
    dropAll();
    return kcomSuccess;
  }
  CInterfacePtr<IPack> answer;
  if (!succeeded(createRecPackInstance(&answer))) return kcomFailure;
  int done = 1;
  switch (code) {
    case kpxGetInfoCode:
      done = answerInfo(answer);
      break;
    case kpxGetPixelsCode:
      done = answerPixels(request, answer);
      break;
    case kpxGetProfileCode:
      done = answerProfile(answer);
      break;
    case kpxGetQualityCode:
      done = answerQuality(answer);
      break;
    case kpxSetQualityCode:
      done = changeQuality(request);
      break;
    default:
      break;
  }
  if (!done) return kcomFailure;
  if (reply) *reply = answer.detach();
  return kcomSuccess;
}

int CPixmapServerMessageSink::answerInfo(IPack* reply) {
  return succeeded(reply->putLong(kpxDepthKey, int(m_depth))) && succeeded(reply->putLong(kpxWidthKey, int(m_width))) &&
         succeeded(reply->putLong(kpxHeightKey, int(m_height))) &&
         (!m_iccPixmap || succeeded(reply->putLong(kpxColorSpaceKey, int(m_colorSpace))));
}

int CPixmapServerMessageSink::answerProfile(IPack* reply) {
  if (!m_iccPixmap) return uerNoError(kgdbErrInvalidArgument);
  unsigned size = 0;
  if (!succeeded(m_iccPixmap->getProfileSize(&size))) return 0;
  std::vector<unsigned char> profile(size);
  return (!size || succeeded(m_iccPixmap->getProfileData(profile.data(), size))) &&
         succeeded(reply->putByteArray(kpxProfileKey, profile.data(), size));
}

int CPixmapServerMessageSink::answerQuality(IPack* reply) {
  int quality = 0;
  return (m_pixmap || uerNoError(kgdbErrInvalidArgument)) && succeeded(m_pixmap->getQuality(&quality)) &&
         succeeded(reply->putBool(kpxQualityKey, quality));
}

int CPixmapServerMessageSink::changeQuality(IPack* request) {
  int quality = 0;
  return (m_pixmap || uerNoError(kgdbErrInvalidArgument)) && request &&
         (succeeded(request->getBool(kpxQualityKey, &quality)) || uerNoError(kgdbErrInvalidArgument)) &&
         succeeded(m_pixmap->setQuality(quality));
}

// ---- Rectangles

int CPixmapServerMessageSink::readRequest(IPack* request, tRectRequest* rect) {
  *rect = {0, 0, 0, 0, m_depth, m_width, m_height, 0, kpxTransferNone};
  if (!request || !readRequired(request, kpxLeftKey, &rect->left) || !readRequired(request, kpxTopKey, &rect->top) ||
      !readRequired(request, kpxRightKey, &rect->right) || !readRequired(request, kpxBottomKey, &rect->bottom) ||
      !readOptional(request, kpxWidthKey, &rect->width) || !readOptional(request, kpxHeightKey, &rect->height) ||
      !readOptional(request, kpxDepthKey, &rect->depth) || !readOptional(request, kpxRotationKey, &rect->rotation) ||
      !readOptional(request, kpxCompressionKey, &rect->compression))
    return uerNoError(kgdbErrInvalidArgument);
  const bool inside = rect->left < rect->right && rect->right <= m_width && rect->top < rect->bottom &&
                      rect->bottom <= m_height;
  const bool sized = rect->width && rect->height && pxIsPixelMapDepth(rect->depth) &&
                     pixmapRowBytes(rect->width, rect->depth) * rect->height < kpxMaxMapBytes;
  return (inside && sized) || uerNoError(kgdbErrInvalidArgument);
}

int CPixmapServerMessageSink::readPixels(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned size,
                                         void* buffer) {
  const tResultCode read = m_iccPixmap ? m_iccPixmap->getPixelsInRect(left, top, right, bottom, size, buffer)
                           : m_pixmap  ? m_pixmap->getPixelsInRect(left, top, right, bottom, size, buffer)
                                       : kcomFailure;
  return succeeded(read) || uerNoError(kgdbErrInvalidArgument);
}

int CPixmapServerMessageSink::renderRect(const tRectRequest& rect, CPixelMap* map) {
  const unsigned width = rect.right - rect.left, height = rect.bottom - rect.top;
  if (!map->newPixelMap(width, height, m_depth, upmOrderDefault, upmAlignByte, isColorDepth(m_depth), 0)) return 0;
  {
    const tLockedPixels locked(map);
    if (!locked.pixels() || locked.size() > 0xFFFFFFFFu ||
        !readPixels(rect.left, rect.top, rect.right, rect.bottom, unsigned(locked.size()), locked.pixels()))
      return 0;
  }
  if ((width != rect.width || height != rect.height || m_depth != rect.depth) &&
      !reshape(map, rect.depth, rect.width, rect.height))
    return 0;
  return !rect.rotation || map->rotatePixelMap(int(rect.rotation));
}

int CPixmapServerMessageSink::putCompressed(const unsigned char* pixels, u64 size, IPack* answer) {
  return (m_codec || uerNoError(kgdbErrInvalidArgument)) &&
         dsPutBlock(answer, m_codec, pixels, unsigned(size), kpxPixelsKey);
}

int CPixmapServerMessageSink::putPixels(CPixelMap* map, unsigned compression, IPack* answer) {
  if (compression == kpxTransferJPEG) {
    std::vector<unsigned char> jpeg;
    jpeg.reserve(size_t(u64(map->rowBytes) * map->height));
    return map->pixelMapToJPEGStream(kpxJPEGQuality, &collectJPEG, &jpeg) &&
           succeeded(answer->putByteArray(kpxPixelsKey, jpeg.data(), unsigned(jpeg.size())));
  }
  const tLockedPixels locked(map);
  if (!locked.pixels()) return 0;
  if (compression == kpxTransferZlib) return putCompressed(locked.pixels(), locked.size(), answer);
  if (compression != kpxTransferNone) return uerNoError(kgdbErrInvalidArgument);
  return succeeded(answer->putByteArray(kpxPixelsKey, locked.pixels(), unsigned(locked.size())));
}

int CPixmapServerMessageSink::answerPixels(IPack* request, IPack* reply) {
  tRectRequest rect;
  CPixelMap map;
  return readRequest(request, &rect) && renderRect(rect, &map) && putPixels(&map, rect.compression, reply);
}

tResultCode CPixmapServerMessageSink::XIMessageSink::handleMessage(IUserInfo*, unsigned messageCode, IPack* data,
                                                                   ITarget*, IPack** replyData, IUnknown**) {
  ORVAN_METHOD_PROLOGUE(CPixmapServerMessageSink, IMessageSink);
  return pThis->handleMessage(messageCode, data, replyData);
}

tResultCode CPixmapServerMessageSink::XIMessageSink::setConnectionMgrServices(IConnectionMgrServices*,
                                                                              int targetID) {
  ORVAN_METHOD_PROLOGUE(CPixmapServerMessageSink, IMessageSink);
  pThis->setTargetID(targetID);
  return kcomSuccess;
}
