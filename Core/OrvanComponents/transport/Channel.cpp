// The channel (Channel.h).

#include "transport/Channel.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "CCommonPreferences.h"
#include "CCthLockGuard.h"
#include "FourCharCode.h"
#include "ModuleIdentity.h"
#include "OrvanComponentsErrors.h"
#include "oiuTime.h"
#include "transport/AddressTCP.h"
#include "transport/FrameFormat.h"
#include "transport/SocketAddress.h"
#include "transport/TransportPreferences.h"
#include "transport/ZLibCodec.h"
#include "uerErrors.h"

ORVAN_BEGIN_INTERFACE_MAP(CChannel, COrvanTarget)
ORVAN_INTERFACE_PART(CChannel, IID_IChannel, IChannel)
ORVAN_INTERFACE_PART(CChannel, IID_IChannel2, IChannel2)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CChannel, IChannel)
ORVAN_IMPLEMENT_IUNKNOWN(CChannel, IChannel2)
ORVAN_IMPLEMENT_CREATABLE(CChannel, CLSID_Channel, "Orvan.nop.Channel.1", "Orvan Network Channel Utility")

namespace {

constexpr tResultCode kYes = 0;
constexpr tResultCode kNo = 1;
constexpr u32 kHttpTextKey = "HTxt"_4cc;
// Packs this much smaller than the send buffer go out plain.
constexpr u32 kSendBufferMargin = 100;
// The least room a compressed chunk is given, however small the fragments.
constexpr u32 kLeastChunkRoom = 64;
constexpr int kCompressionLevel = 1;

tResultCode answer(bool yes) { return yes ? kYes : kNo; }

CCthSimpleLock& readPackLock() {
  static CCthSimpleLock lock;
  return lock;
}

}  // namespace

#define CCHANNEL_FORWARD(name, parameters, arguments) \
  tResultCode CChannel::XIChannel::name parameters {  \
    ORVAN_METHOD_PROLOGUE(CChannel, IChannel);        \
    return comResultOf(pThis->name arguments);        \
  }
CCHANNEL_FORWARD(writeTo, (const unsigned char* bytes, unsigned length, IAddress* destination),
                 (bytes, length, destination))
CCHANNEL_FORWARD(write, (const unsigned char* bytes, unsigned length), (bytes, length))
CCHANNEL_FORWARD(read, (unsigned char* buffer, unsigned* length), (buffer, length))
CCHANNEL_FORWARD(readFrom, (unsigned char* buffer, unsigned* length, IAddress** sender), (buffer, length, sender))
CCHANNEL_FORWARD(numBytesAvailable, (unsigned* count), (count))
CCHANNEL_FORWARD(queuePackForWrite, (IPack * pack, int last), (pack, last))
CCHANNEL_FORWARD(writePendingData, (int* done), (done))
#undef CCHANNEL_FORWARD

tResultCode CChannel::XIChannel::init(const CTCP_Socket& socket, tChannelType type, IAddress* address) {
  ORVAN_METHOD_PROLOGUE(CChannel, IChannel);
  pThis->m_socket = socket;
  pThis->m_type = type;
  pThis->m_address = address;
  pThis->m_compressionAllowed = false;
  return kcomSuccess;
}

tResultCode CChannel::XIChannel::getAddress(IAddress** address) {
  ORVAN_METHOD_PROLOGUE(CChannel, IChannel);
  *address = pThis->m_address;
  if (!*address) return comResultOf(uerNoError(kcomsErrNoAddress));
  (*address)->AddRef();
  return kcomSuccess;
}

tResultCode CChannel::XIChannel::getChannelType(tChannelType* type) {
  ORVAN_METHOD_PROLOGUE(CChannel, IChannel);
  *type = pThis->m_type;
  return kcomSuccess;
}

tResultCode CChannel::XIChannel::readPack(IPack** pack, unsigned /*unused*/) {
  ORVAN_METHOD_PROLOGUE(CChannel, IChannel);
  return comResultOf(pThis->readPack(pack));
}

tResultCode CChannel::XIChannel::readTimedOut(unsigned seconds) {
  ORVAN_METHOD_PROLOGUE(CChannel, IChannel);
  const u32 lastRead = pThis->m_lastReadTime;
  return answer(pThis->m_type == kChannelStream && lastRead != 0 && oiuCurrentTime() > lastRead + seconds);
}

tResultCode CChannel::XIChannel::writeTimedOut(unsigned seconds) {
  ORVAN_METHOD_PROLOGUE(CChannel, IChannel);
  if (pThis->m_type != kChannelStream) return kNo;
  CCthLockGuard<CCthSimpleLock> guard(pThis->m_queueLock);
  const u32 started = pThis->m_writeStartTime;
  const bool waiting = !pThis->m_queue.empty() || pThis->m_packUnderWay;
  return answer(started != 0 && waiting && oiuCurrentTime() > started + seconds);
}

tResultCode CChannel::XIChannel::connectTimedOut(unsigned seconds) {
  ORVAN_METHOD_PROLOGUE(CChannel, IChannel);
  const bool silent = pThis->m_lastReadTime == 0 || pThis->m_writeStartTime == 0;
  return answer(pThis->m_type == kChannelStream && silent && oiuCurrentTime() > pThis->m_creationTime + seconds);
}

tResultCode CChannel::XIChannel::lastWriteDone(unsigned /*seconds*/) {
  ORVAN_METHOD_PROLOGUE(CChannel, IChannel);
  CCthLockGuard<CCthSimpleLock> guard(pThis->m_queueLock);
  return answer(pThis->m_writeStartTime != 0 && pThis->m_closing && pThis->m_queue.empty());
}

tResultCode CChannel::XIChannel::setInaccessible() {
  ORVAN_METHOD_PROLOGUE(CChannel, IChannel);
  CCthLockGuard<CCthSimpleLock> guard(pThis->m_socketLock);
  pThis->m_accessible = 0;
  pThis->closeSocket();
  return kcomSuccess;
}

tResultCode CChannel::XIChannel::isAccessible() {
  ORVAN_METHOD_PROLOGUE(CChannel, IChannel);
  return answer(pThis->m_accessible.load());
}

tResultCode CChannel::XIChannel::getSocket(CTCP_Socket** socket) {
  ORVAN_METHOD_PROLOGUE(CChannel, IChannel);
  *socket = &pThis->m_socket;
  return kcomSuccess;
}

tResultCode CChannel::XIChannel::hasSomethingToWrite() {
  ORVAN_METHOD_PROLOGUE(CChannel, IChannel);
  CCthLockGuard<CCthSimpleLock> guard(pThis->m_queueLock);
  return answer(pThis->m_somethingToWrite || pThis->m_packUnderWay);
}

tResultCode CChannel::XIChannel::increaseUsage() {
  ORVAN_METHOD_PROLOGUE(CChannel, IChannel);
  CCthLockGuard<CCthSimpleLock> guard(pThis->m_socketLock);
  if (!guard.locked()) return comResultOf(uerNoError(kcomsErrLockFailed));
  ++pThis->m_usage;
  return kcomSuccess;
}

tResultCode CChannel::XIChannel::decreaseUsage() {
  ORVAN_METHOD_PROLOGUE(CChannel, IChannel);
  CCthLockGuard<CCthSimpleLock> guard(pThis->m_socketLock);
  if (!guard.locked()) return comResultOf(uerNoError(kcomsErrLockFailed));
  if (pThis->m_usage > 0 && --pThis->m_usage == 0) return comResultOf(pThis->closeSocket());
  return kcomSuccess;
}

tResultCode CChannel::XIChannel::isUsed() {
  ORVAN_METHOD_PROLOGUE(CChannel, IChannel);
  CCthLockGuard<CCthSimpleLock> guard(pThis->m_socketLock);
  return answer(pThis->m_usage > 0);
}

tResultCode CChannel::XIChannel::setBusy(int busy) {
  ORVAN_METHOD_PROLOGUE(CChannel, IChannel);
  CCthLockGuard<CCthSimpleLock> guard(pThis->m_socketLock);
  const bool wasBusy = pThis->m_busy != 0;
  pThis->m_busy = busy;
  return answer(wasBusy);
}

tResultCode CChannel::XIChannel::isBusy() {
  ORVAN_METHOD_PROLOGUE(CChannel, IChannel);
  CCthLockGuard<CCthSimpleLock> guard(pThis->m_socketLock);
  return answer(pThis->m_busy != 0);
}

tResultCode CChannel::XIChannel2::allowCompression() {
  ORVAN_METHOD_PROLOGUE(CChannel, IChannel2);
  const int level = kCompressionLevel;
  ICodec* zlib = pThis->codec();
  pThis->m_compressionAllowed = zlib && !comFailed(zlib->setOption(kcodecOptionLevel, &level, sizeof level));
  return kcomSuccess;
}

tResultCode CChannel::XIChannel2::isHTTP() {
  ORVAN_METHOD_PROLOGUE(CChannel, IChannel2);
  return answer(pThis->m_http);
}

CChannel::CChannel()
    : m_sendBufferSize(transportSendBufferSize()),
      m_fragmentSize(transportFragmentSize()),
      m_reader(transportLargestPackSize(), [this] { return codec(); }),
      m_creationTime(oiuCurrentTime()) {
  increaseModuleUsage(__FILE__, __LINE__);
}

CChannel::~CChannel() {
  closeSocket();
  if (m_closeAfterWrite) m_socket.close();
  decreaseModuleUsage(__FILE__, __LINE__);
}

ICodec* CChannel::codec() {
  std::lock_guard<std::mutex> guard(m_codecLock);
  if (!m_codec) CZLibCodec::newCodec(&m_codec);
  return m_codec;
}

int CChannel::requireType(tChannelType type) const { return m_type == type ? 1 : uerNoError(kcomsErrInvalidState); }

int CChannel::closeSocket() {
  if (m_socketClosed.exchange(1)) return 1;
  if (!m_writeLock.tryLock()) {
    shutdown(m_socket.getUnixOrWinSocket(), SHUT_RDWR);
    m_closeAfterWrite = 1;
    return 1;
  }
  const int closed = m_socket.close();
  m_writeLock.unlock();
  return closed ? 1 : uerNoErrorNative(kcomsErrSocketFailed, errno);
}

int CChannel::numBytesAvailable(unsigned* count) {
  CCthLockGuard<CCthSimpleLock> guard(m_socketLock);
  if (!guard.locked()) return uerNoError(kcomsErrLockFailed);
  return m_socket.getDataPending(count) ? 1 : uerNoErrorNative(kcomsErrSocketFailed, errno);
}

int CChannel::read(unsigned char* buffer, unsigned* length) {
  if (!requireType(kChannelStream)) return 0;
  CCthLockGuard<CCthSimpleLock> guard(m_socketLock);
  if (!guard.locked()) return uerNoError(kcomsErrLockFailed);
  return m_socket.receive(buffer, length);
}

int CChannel::receiveExactly(unsigned char* buffer, u32 length) {
  while (length > 0) {
    u32 got = length;
    if (!read(buffer, &got)) return uerNoErrorNative(kcomsErrSocketFailed, errno);
    buffer += got;
    length -= got;
  }
  return 1;
}

int CChannel::readFrom(unsigned char* buffer, unsigned* length, IAddress** sender) {
  if (m_type == kChannelStream) return uerNoError(kcomsErrInvalidState);
  tSocketAddress from = {};
  {
    CCthLockGuard<CCthSimpleLock> guard(m_socketLock);
    if (!guard.locked()) return uerNoError(kcomsErrLockFailed);
    if (!m_socket.receiveFrom(buffer, length, &from)) return uerNoErrorNative(kcomsErrSocketFailed, errno);
  }
  if (!sender) return 1;
  *sender = nullptr;
  CAddressTCP* address = CAddressTCP::newInstance();
  if (!address) return uerNoError(kcomsErrCannotCreate);
  CInterfacePtr<IAddress> made;
  address->ExternalQueryInterface(IID_IAddress, reinterpret_cast<void**>(&made));
  address->ExternalRelease();
  if (!made || comFailed(made->setFromString(getAddressString(from)))) return 0;
  *sender = made.detach();
  return 1;
}

int CChannel::writeTo(const unsigned char* bytes, unsigned length, IAddress* destination) {
  if (!requireType(kChannelBroadcastListen)) return 0;
  tSocketAddress to;
  if (!makeSocketAddress(destination, &to)) return 0;
  return m_socket.sendTo(bytes, length, to) ? 1 : uerNoErrorNative(kcomsErrSocketFailed, errno);
}

int CChannel::write(const unsigned char* bytes, unsigned length) {
  if (m_type == kChannelBroadcast) return broadcast(bytes, length);
  if (!requireType(kChannelStream)) return 0;
  return sendAll(bytes, length);
}

int CChannel::sendAll(const unsigned char* bytes, u32 length) {
  return m_socket.send(bytes, length) ? 1 : uerNoErrorNative(kcomsErrSocketFailed, errno);
}

int CChannel::broadcast(const unsigned char* bytes, unsigned length) {
  tSocketAddress to;
  initAddress(&to, CCommonPreferences::getDefaultPort());
  initAddressBroadcast(&to);
  m_socket.sendTo(bytes, length, to);
  const u16 clientPort = CCommonPreferences::getClientPort();
  if (clientPort != 0 && clientPort != CCommonPreferences::getDefaultPort()) {
    initAddress(&to, clientPort);
    initAddressBroadcast(&to);
    m_socket.sendTo(bytes, length, to);
  }
  return 1;
}

int CChannel::readPack(IPack** pack) {
  if (!pack) return uerNoError(kcomsErrInvalidArgument);
  *pack = nullptr;
  CCthLockGuard<CCthSimpleLock> guard(readPackLock());
  if (!guard.locked()) return uerNoError(kcomsErrLockFailed);
  unsigned available = 0;
  if (!numBytesAvailable(&available)) return 0;
  if (available > 0) m_lastReadTime = oiuCurrentTime();
  const int read = m_reader.readPack(
      [this](unsigned char* buffer, u32 length) { return receiveExactly(buffer, length); }, available, pack);
  m_http = m_reader.isHttp();
  return read;
}

int CChannel::queuePackForWrite(IPack* pack, int last) {
  if (!pack) return uerNoError(kcomsErrInvalidArgument);
  int queued = m_http || !comFailed(pack->swap(1));
  CCthLockGuard<CCthSimpleLock> guard(m_queueLock);
  if (queued && m_closing) queued = uerNoError(kcomsErrInvalidState);
  if (queued) {
    if (m_queue.empty() && !m_packUnderWay) m_writeStartTime = oiuCurrentTime();
    try {
      m_queue.emplace_back(pack);
    } catch (const std::bad_alloc&) {
      queued = uerNoError(kcomsErrOutOfMemory);
    }
  }
  if (last) m_closing = 1;
  m_somethingToWrite = 1;
  return queued;
}

void CChannel::takeNextPack(int* done) {
  CCthLockGuard<CCthSimpleLock> guard(m_queueLock);
  if (!m_queue.empty()) {
    m_packUnderWay = m_queue.front();
    m_queue.pop_front();
    m_written = 0;
  }
  m_somethingToWrite = !m_queue.empty();
  *done = m_queue.empty();
  m_writeStartTime = oiuCurrentTime();
}

int CChannel::writePendingData(int* done) {
  *done = 0;
  CCthLockGuard<CCthSimpleLock> guard(m_writeLock);
  if (!guard.locked()) return uerNoError(kcomsErrLockFailed);
  const int written = writePendingData_locked(done);
  // A close that came while this thread wrote left the descriptor to it.
  if (m_closeAfterWrite.exchange(0)) m_socket.close();
  return written;
}

int CChannel::writePendingData_locked(int* done) {
  if (m_socketClosed) return uerNoError(kcomsErrChannelClosed);
  const bool starting = !m_packUnderWay;
  if (starting) takeNextPack(done);
  if (!m_packUnderWay) return 1;
  const int written = m_http ? writeRequestReply(done) : writeFrame(starting, done);
  CCthLockGuard<CCthSimpleLock> queueGuard(m_queueLock);
  if (written && *done) {
    m_packUnderWay = nullptr;
  } else {
    m_somethingToWrite = 1;
  }
  return written;
}

int CChannel::writeFrame(bool starting, int* done) {
  unsigned size = 0;
  if (comFailed(m_packUnderWay->getSize(&size))) return 0;
  if (size > kFrameLengthMask) return uerNoError(kcomsErrInvalidState);
  if (starting) {
    const u64 framed = u64(size) + kFrameHeaderSize;
    m_sendingCompressed = m_compressionAllowed && ((m_fragmentSize != 0 && m_fragmentSize < framed) ||
                                                   m_sendBufferSize < u64(size) + kSendBufferMargin);
    unsigned char header[kFrameHeaderSize];
    putFrameWord(size | (m_sendingCompressed ? kFrameFlag : 0), header);
    if (!sendAll(header, sizeof header)) return 0;
  }
  const unsigned char* bytes = nullptr;
  if (comFailed(m_packUnderWay->getPtr(&bytes))) return 0;
  int sent;
  if (m_sendingCompressed) {
    sent = writeCompressedChunk(bytes, size, done);
  } else {
    const u32 remaining = size - m_written;
    const u32 count = m_fragmentSize ? std::min(m_fragmentSize, remaining) : remaining;
    sent = sendAll(bytes + m_written, count);
    if (sent) m_written += count;
    *done = sent && m_written == size;
  }
  m_packUnderWay->releasePtr();
  return sent;
}

int CChannel::writeCompressedChunk(const unsigned char* bytes, u32 size, int* done) {
  ICodec* zlib = codec();
  if (!zlib) return 0;
  const u32 remaining = size - m_written;
  unsigned room = 0;
  zlib->getMaxEncodedSize(remaining, &room);
  if (m_fragmentSize > kFrameHeaderSize) room = std::min(room, m_fragmentSize - kFrameHeaderSize);
  room = std::max(room, kLeastChunkRoom);
  try {
    m_chunk.resize(kFrameHeaderSize + room);
  } catch (const std::bad_alloc&) {
    return uerNoError(kcomsErrOutOfMemory);
  }
  unsigned consumed = remaining;
  unsigned produced = room;
  if (comFailed(zlib->encodePart(bytes + m_written, &consumed, m_chunk.data() + kFrameHeaderSize, &produced, 1))) {
    return uerNoError(kcomsErrInvalidState);
  }
  const bool last = m_written + consumed == size;
  putFrameWord(produced | (last ? 0 : kFrameFlag), m_chunk.data());
  if (!sendAll(m_chunk.data(), kFrameHeaderSize + produced)) return 0;
  m_written += consumed;
  *done = last;
  return 1;
}

int CChannel::writeRequestReply(int* done) {
  unsigned type = 0;
  unsigned size = 0;
  if (comFailed(m_packUnderWay->getItemInfo(kHttpTextKey, &type, &size))) return 0;
  std::vector<unsigned char> text(size);
  if (comFailed(m_packUnderWay->getItemPtr(kHttpTextKey, &type, text.data(), &size))) return 0;
  if (m_written < size && !sendAll(text.data() + m_written, size - m_written)) return 0;
  m_written = size;
  *done = 1;
  return 1;
}
