// The client side of a remote pixmap (PixmapClient.h).

#include "assetstoremgr/PixmapClient.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

#include "CPixelMap.h"
#include "ModuleIdentity.h"
#include "assetstoremgr/DataStreamRemote.h"
#include "assetstoremgr/PixmapClientMessageSink.h"
#include "assetstoremgr/PixmapRemote.h"
#include "common/ComponentCalls.h"
#include "comsComponentsFactory.h"

namespace {

// Five minutes, used both for the opening request and for each later one.
constexpr unsigned kReplyTimeoutMs = 300000;

// `value` is written only on success. Packs carry signed longs, so the bits are taken over
// unchanged: a stored -1 reads as 4294967295.
bool readLong(IPack* description, u32 key, unsigned* value) {
  int bits = 0;
  if (!succeeded(description->getLong(key, &bits))) return false;
  *value = unsigned(bits);
  return true;
}

bool hasItem(IPack* pack, u32 key) {
  int has = 0;
  return succeeded(pack->hasKey(key, &has)) && has;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CPixmapClient, COrvanTarget)
ORVAN_INTERFACE_PART(CPixmapClient, IID_IPixmap, IPixmap)
ORVAN_INTERFACE_PART(CPixmapClient, IID_IPixmapClient, IPixmapClient)
ORVAN_INTERFACE_PART(CPixmapClient, IID_IICCPixmap, IICCPixmap)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CPixmapClient, IPixmap, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CPixmapClient, IPixmapClient, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CPixmapClient, IICCPixmap, queryInterface)

// ---- Making

int CPixmapClient::newObject(unsigned code, ITarget* target, IPack* request, IUnknown** pixmap) {
  *pixmap = nullptr;
  if (!target) return uerNoError(kgdbErrStreamNotConnected);
  // The sink has to exist before the client, because it goes out with the opening request whose
  // reply describes the pixmap. The client is attached to it in initialize.
  CPixmapClientMessageSink* sink = nullptr;
  if (!CPixmapClientMessageSink::newObject(&sink)) return 0;
  CInterfacePtr<IPack> description;
  CInterfacePtr<ITarget> served;
  // A reply counts only if it brings both the target that serves the pixmap and its description;
  // each one missing sets an error of its own.
  int handed = succeeded(target->sendAndWait(code, request, &sink->m_xIMessageSink, &description, &served,
                                             kReplyTimeoutMs)) &&
               (served || uerNoError(kgdbErrNoTarget)) && (description || uerNoError(kgdbErrInvalidArgument));
  CPixmapClient* made = nullptr;
  if (handed) {
    made = new (std::nothrow) CPixmapClient;
    handed = made || uerNoError(kgdbErrOutOfMemory);
  }
  if (made) {
    // A non-zero colour space makes the result an ICC pixmap, otherwise a plain one. The release
    // below gives up the creator's reference, so a client that failed to initialise or to answer
    // is destroyed.
    handed = made->initialize(served, description, sink) &&
             succeeded(made->queryInterface(made->m_colorSpace ? IID_IICCPixmap : IID_IPixmap,
                                            reinterpret_cast<void**>(pixmap)));
    made->ExternalRelease();
  }
  // The client took its own reference in initialize, so this drops only the one from making the
  // sink.
  sink->ExternalRelease();
  return handed;
}

// Gets from an interface pointer back to the object by subtracting the part's offset within it.
// The query's reference is released at once, so the result is borrowed and good only while the
// caller holds `pixmap`. Null when `pixmap` is null or does not answer IID_IPixmapClient.
CPixmapClient* CPixmapClient::objectOf(IUnknown* pixmap) {
  IPixmapClient* part = nullptr;
  if (!pixmap || !succeeded(pixmap->QueryInterface(IID_IPixmapClient, reinterpret_cast<void**>(&part)))) return nullptr;
  part->Release();
  ORVAN_OFFSETOF_BEGIN
  const size_t offset = offsetof(CPixmapClient, m_xIPixmapClient);
  ORVAN_OFFSETOF_END
  return reinterpret_cast<CPixmapClient*>(reinterpret_cast<char*>(part) - offset);
}

CPixmapClient::CPixmapClient() { increaseModuleUsage(__FILE__, __LINE__); }

CPixmapClient::~CPixmapClient() { decreaseModuleUsage(__FILE__, __LINE__); }

void CPixmapClient::OnFinalRelease() {
  if (m_sink) {
    // Others may still hold the sink, so it must forget this client before the client goes away.
    m_sink->setClient(nullptr);
    m_sink->ExternalRelease();
    m_sink = nullptr;
  }
  dropTarget();
  COrvanTarget::OnFinalRelease();
}

int CPixmapClient::initialize(ITarget* target, IPack* description, CPixmapClientMessageSink* sink) {
  {
    // target() and dropTarget may run on other threads, so even the first assignment is made under
    // the lock.
    std::lock_guard<std::mutex> guard(m_targetLock);
    m_target = target;
  }
  m_sink = sink;
  m_sink->ExternalAddRef();
  // From here on the sink can reach the client. If the description is then refused, OnFinalRelease
  // undoes this through m_sink.
  m_sink->setClient(this);
  int quality = 0;
  bool described = false;
  {
    CuerSilentScope silent;
    // Depth, width, height and quality must be present. Colour space and compression may be
    // absent, but when present they must be readable, or the whole description is refused.
    described = readLong(description, kpxDepthKey, &m_depth) && readLong(description, kpxWidthKey, &m_width) &&
                readLong(description, kpxHeightKey, &m_height) &&
                succeeded(description->getBool(kpxQualityKey, &quality)) &&
                (!hasItem(description, kpxColorSpaceKey) || readLong(description, kpxColorSpaceKey, &m_colorSpace)) &&
                (!hasItem(description, kpxCompressionKey) || readLong(description, kpxCompressionKey, &m_offered));
    // A client without zlib takes the rectangles JPEG can carry as JPEG
    // and the others plain.
    if (described && (m_offered & kpxOfferZlib) && !dsNewCodec(kpxZlibLevel, &m_codec)) m_codec = nullptr;
  }
  // Reported outside the silent scope, as one error in place of those of the single reads.
  if (!described) return uerNoError(kgdbErrInvalidArgument);
  m_quality = quality;
  return 1;
}

// Chooses how one rectangle travels, by the depth asked for. With both methods offered, a depth
// that JPEG can carry goes as JPEG, and another goes through zlib if the codec was made, else
// plain.
unsigned CPixmapClient::transferFor(unsigned depth) const {
  if ((m_offered & kpxOfferJPEG) && pxTravelsAsJPEG(depth)) return kpxTransferJPEG;
  if ((m_offered & kpxOfferZlib) && m_codec) return kpxTransferZlib;
  return kpxTransferNone;
}

tResultCode CPixmapClient::queryInterface(const _GUID& iid, void** out) {
  // The map lists all the interfaces, but which of them this pixmap may show depends on its colour
  // space, so the refusal comes before the map is asked.
  if (pxRefusesInterface(iid, m_colorSpace)) {
    *out = nullptr;
    return kcomNoInterface;
  }
  return ExternalQueryInterface(iid, out);
}

// ---- The target

CInterfacePtr<ITarget> CPixmapClient::target() {
  // Returns a counted reference, so the target stays alive for the caller even if dropTarget runs
  // straight afterwards.
  std::lock_guard<std::mutex> guard(m_targetLock);
  return m_target;
}

bool CPixmapClient::hasTarget() { return target() != nullptr; }

void CPixmapClient::dropTarget() {
  std::lock_guard<std::mutex> guard(m_targetLock);
  m_target = nullptr;
}

int CPixmapClient::send(unsigned code, IPack* request, IPack** reply) {
  // The lock is not held while waiting for the reply, which may take minutes; dropTarget can run
  // meanwhile without blocking.
  const CInterfacePtr<ITarget> server = target();
  if (!server) return uerNoError(kgdbErrStreamNotConnected);
  return succeeded(server->sendAndWait(code, request, nullptr, reply, nullptr, kReplyTimeoutMs));
}

// ---- Description, quality and profile

int CPixmapClient::getInfo(unsigned* depth, unsigned* width, unsigned* height, tICCColorSpace* colorSpace) {
  *depth = m_depth;
  *width = m_width;
  *height = m_height;
  if (colorSpace) *colorSpace = m_colorSpace;
  return 1;
}

int CPixmapClient::getQuality(int* quality) {
  *quality = m_quality;
  return 1;
}

int CPixmapClient::setQuality(int quality) {
  if (quality == m_quality) return 1;
  CInterfacePtr<IPack> request;
  if (!succeeded(createRecPackInstance(&request)) || !succeeded(request->putBool(kpxQualityKey, quality)) ||
      !send(kpxSetQualityCode, request, nullptr))
    return 0;
  // Changed only once the request has gone through. After a failure the old value stays, so the
  // same call made again sends the request again.
  m_quality = quality;
  return 1;
}

// Callers hold m_profileLock. The profile is fetched on first need and kept; a failed fetch
// changes neither the bytes nor the flag, so the next call tries again. An empty profile counts as
// fetched.
int CPixmapClient::fetchProfile() {
  if (m_profileFetched) return 1;
  CInterfacePtr<IPack> reply;
  unsigned type = 0, size = 0;
  if (!send(kpxGetProfileCode, nullptr, &reply)) return 0;
  if (!reply || !succeeded(reply->getItemInfo(kpxProfileKey, &type, &size))) return uerNoError(kgdbErrInvalidArgument);
  std::vector<unsigned char> profile(size);
  if (size && !succeeded(reply->getByteArray(kpxProfileKey, profile.data(), &size))) return 0;
  m_profile.swap(profile);
  m_profileFetched = 1;
  return 1;
}

int CPixmapClient::getProfileSize(unsigned* size) {
  std::lock_guard<std::mutex> guard(m_profileLock);
  if (!fetchProfile()) return 0;
  *size = unsigned(m_profile.size());
  return 1;
}

int CPixmapClient::getProfileData(void* buffer, unsigned size) {
  std::lock_guard<std::mutex> guard(m_profileLock);
  if (!fetchProfile()) return 0;
  // Copies no more than either side holds: a 128-byte buffer gets the first 128 bytes of a
  // 500-byte profile, and the call still succeeds. An empty vector may have a null data pointer,
  // which memcpy must not be given.
  if (!m_profile.empty()) std::memcpy(buffer, m_profile.data(), std::min<size_t>(size, m_profile.size()));
  return 1;
}

// The pointer leads into the client's own vector. It outlives the lock because a fetched profile
// is not replaced, but it is good only as long as the client.
int CPixmapClient::getProfileDataPtr(const unsigned char** data) {
  std::lock_guard<std::mutex> guard(m_profileLock);
  if (!fetchProfile()) return 0;
  *data = m_profile.data();
  return 1;
}

// ---- Rectangles

int CPixmapClient::getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom,
                                   unsigned bufferSize, void* buffer) {
  // Must come before the subtractions below: the values are unsigned, so a right edge of 5 and a
  // left edge of 10 would give a width of 4294967291.
  if (left >= right || top >= bottom) return uerNoError(kgdbErrInvalidArgument);
  return getPixelsInRect(left, top, right, bottom, m_depth, right - left, bottom - top, 0, bufferSize, buffer);
}

int CPixmapClient::getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned depth,
                                   unsigned width, unsigned height, unsigned rotation, unsigned bufferSize,
                                   void* buffer) {
  // Fails early, before a request is built. send looks again, as the target may be dropped in
  // between.
  if (!target()) return uerNoError(kgdbErrStreamNotConnected);
  if (!buffer) return uerNoError(kgdbErrInvalidArgument);
  const unsigned transfer = transferFor(depth);
  const struct {
    u32 key;
    unsigned value;
  } items[] = {{kpxLeftKey, left},          {kpxTopKey, top},         {kpxRightKey, right},
               {kpxBottomKey, bottom},      {kpxDepthKey, depth},     {kpxWidthKey, width},
               {kpxHeightKey, height},      {kpxRotationKey, rotation}, {kpxCompressionKey, transfer}};
  CInterfacePtr<IPack> request, reply;
  if (!succeeded(createRecPackInstance(&request))) return 0;
  for (const auto& item : items) {
    if (!succeeded(request->putLong(item.key, int(item.value)))) return 0;
  }
  // An odd number of quarter turns swaps the sides of the rows that come
  // back.
  const bool turned = rotation % 2;
  // For width 300, height 200 and one quarter turn, the reply has 300 rows of 200 pixels. Row
  // bytes depend on the pixels in a row, so the sides must be swapped before they are computed.
  const u64 expected = pixmapRowBytes(turned ? height : width, depth) * (turned ? width : height);
  return send(kpxGetPixelsCode, request, &reply) && (reply || uerNoError(kgdbErrInvalidArgument)) &&
         takePixels(reply, transfer, expected, bufferSize, buffer);
}

// `transfer` must be the value sent in the request, since it decides how the reply is read. Plain
// data is checked by its packed size, while zlib data is checked by `expected`, the unpacked size.
int CPixmapClient::takePixels(IPack* reply, unsigned transfer, u64 expected, unsigned bufferSize, void* buffer) {
  unsigned type = 0, size = 0;
  if (!succeeded(reply->getItemInfo(kpxPixelsKey, &type, &size))) return uerNoError(kgdbErrInvalidArgument);
  auto* const bytes = static_cast<unsigned char*>(buffer);
  switch (transfer) {
    case kpxTransferNone:
      return (size <= bufferSize || uerNoError(kgdbErrInvalidArgument)) &&
             succeeded(reply->getByteArray(kpxPixelsKey, bytes, &size));
    case kpxTransferZlib: {
      if (expected > bufferSize) return uerNoError(kgdbErrInvalidArgument);
      // The codec is shared by all calls on this client, so blocks are unpacked one at a time.
      std::lock_guard<std::mutex> guard(m_codecLock);
      return dsGetBlock(reply, m_codec, bytes, unsigned(expected), kpxPixelsKey);
    }
    case kpxTransferJPEG:
      return takeJPEG(reply, bufferSize, buffer);
    default:
      return uerNoError(kgdbErrInvalidArgument);
  }
}

int CPixmapClient::takeJPEG(IPack* reply, unsigned bufferSize, void* buffer) {
  unsigned type = 0, size = 0;
  if (!succeeded(reply->getItemInfo(kpxPixelsKey, &type, &size))) return 0;
  std::vector<unsigned char> jpeg(size);
  CPixelMap map;
  if (!succeeded(reply->getByteArray(kpxPixelsKey, jpeg.data(), &size)) ||
      !map.newPixelMapFromJPEG(jpeg.data(), size, upmAlignByte, 0, 0))
    return uerNoError(kgdbErrInvalidArgument);
  const unsigned char* const pixels = map.lockPixels();
  if (!pixels) return uerNoError(kgdbErrInvalidArgument);
  // The product is formed in 64 bits so that a large image cannot wrap it, and the copy stops at
  // the end of the caller's buffer.
  std::memcpy(buffer, pixels, size_t(std::min<u64>(u64(map.rowBytes) * map.height, bufferSize)));
  map.unlockPixels();
  return 1;
}

// ---- Interface parts

PX_IMPLEMENT_PIXMAP_PARTS(CPixmapClient)

GDB_FORWARD_PART(CPixmapClient, IPixmapClient, getPixelsInRect,
                 (unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned depth, unsigned width,
                  unsigned height, unsigned rotation, unsigned bufferSize, void* buffer),
                 (left, top, right, bottom, depth, width, height, rotation, bufferSize, buffer))
