// The channel (Channel.h).

#include "transport/Channel.h"

#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>

#include "CCommonPreferences.h"
#include "CCthLockGuard.h"
#include "FourCharCode.h"
#include "ModuleIdentity.h"
#include "OrvanComponentsErrors.h"
#include "oiuTime.h"
#include "transport/AddressTCP.h"
#include "transport/FrameBudget.h"
#include "transport/FrameFormat.h"
#include "transport/SocketAddress.h"
#include "transport/TlsContexts.h"
#include "transport/TlsSession.h"
#include "transport/TransportPreferences.h"
#include "transport/ZLibCodec.h"
#include "uerErrors.h"

// Carries packs as frames over one socket, in the clear or through a TLS session. A reader calls
// readPack, which takes what the socket has and returns a pack once a frame is complete; surplus
// plain bytes wait in m_pending. A writer puts packs in m_queue, and the write calls turn them
// step by step into bytes, with m_staged holding those the socket has not yet taken. Reads share
// one lock across channels, while writing, the queue and the socket have a lock each. The read
// lock is taken before the write lock, and the write lock before the queue lock.
ORVAN_BEGIN_INTERFACE_MAP(CChannel, COrvanTarget)
ORVAN_INTERFACE_PART(CChannel, IID_IChannel, IChannel)
ORVAN_INTERFACE_PART(CChannel, IID_IChannel2, IChannel2)
ORVAN_INTERFACE_PART(CChannel, IID_IChannelTransport, IChannelTransport)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CChannel, IChannel)
ORVAN_IMPLEMENT_IUNKNOWN(CChannel, IChannel2)
ORVAN_IMPLEMENT_IUNKNOWN(CChannel, IChannelTransport)
ORVAN_IMPLEMENT_CREATABLE(CChannel, CLSID_Channel, "Orvan.nop.Channel.1", "Orvan Network Channel Utility")

namespace {

// Questions are answered in the result code itself, where yes is 0, so a caller must compare it
// and not use it as a truth value.
constexpr tResultCode kYes = 0;
constexpr tResultCode kNo = 1;
// The item of a reply pack that holds the finished HTTP text; stageRequestReply_locked sends that
// item and nothing else of the pack.
constexpr u32 kHttpTextKey = "HTxt"_4cc;
// Packs this much smaller than the send buffer go out plain.
constexpr u32 kSendBufferMargin = 100;
// The least room a compressed chunk is given, however small the fragments.
constexpr u32 kLeastChunkRoom = 64;
// In zlib, level 1 is the fastest and packs the least.
constexpr int kCompressionLevel = 1;
// The most bytes one read takes from the socket.
constexpr u32 kReadStep = 64 * 1024;
// The least room of a frame's body that is read (or decrypted) into the
// body itself: less than that is read with whatever follows it.
constexpr u32 kLeastBodyRead = 16 * 1024;
// The least room one read of an encrypted channel offers the socket, in
// the session's own buffer: as the reads in the clear.
constexpr u32 kTlsReadStep = 64 * 1024;
// The first byte of every TLS record that begins a hand-shake.
constexpr unsigned char kTlsHandshakeRecord = 0x16;
// Compared as a prefix by decideSecurity, so fewer than four bytes can already rule HTTP out but
// cannot settle it.
constexpr unsigned char kHttpStart[4] = {'G', 'E', 'T', ' '};

tResultCode answer(bool yes) { return yes ? kYes : kNo; }

CFastLock& readPackLock() {
  // One lock for the whole process, made on first use. It guards each channel's frame reader and
  // m_pending as well as the buffer of receivedBytes, so no read may wait for its peer while
  // holding it.
  static CFastLock lock;
  return lock;
}

// What the reads of every channel share under the readPack lock: the bytes
// taken from a socket before the frame reader (or the session) takes them.
unsigned char* receivedBytes() {
  // Allocated once and kept until the process ends. The contents are good just while readPackLock
  // is held; what must outlast the call is copied to m_pending.
  static unsigned char* const bytes = new unsigned char[kReadStep];
  return bytes;
}

typedef std::chrono::steady_clock tClock;

u32 msUntil(tClock::time_point deadline) {
  // A deadline that has passed gives 0 and not a negative number, which would become a huge wait
  // as a u32.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - tClock::now()).count();
  return left > 0 ? u32(left) : 0;
}

}  // namespace

// Defines an interface method that finds the outer channel, calls its method of the same name and
// turns the 1 or 0 into a result code. The methods written out below do some of their work
// themselves.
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
  // The type stored here is what requireType and the time-out questions test later, so init comes
  // before the other calls. Compression stays off until allowCompression.
  pThis->m_socket = socket;
  pThis->m_type = type;
  pThis->m_address = address;
  pThis->m_compressionAllowed = false;
  return kcomSuccess;
}

tResultCode CChannel::XIChannel::getAddress(IAddress** address) {
  ORVAN_METHOD_PROLOGUE(CChannel, IChannel);
  *address = pThis->m_address;
  // The caller gets a reference of its own to release. Without an address the pointer is already
  // null when the error is returned.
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
  // Read once, so that both tests see the same value while another thread may be reading. Zero
  // means that nothing has arrived yet, which is left to connectTimedOut. With a last read at 1000
  // and 30 seconds allowed, the answer turns to yes at 1031.
  const u32 lastRead = pThis->m_lastReadTime;
  return answer(pThis->m_type == kChannelStream && lastRead != 0 && oiuCurrentTime() > lastRead + seconds);
}

tResultCode CChannel::XIChannel::writeTimedOut(unsigned seconds) {
  ORVAN_METHOD_PROLOGUE(CChannel, IChannel);
  if (pThis->m_type != kChannelStream) return kNo;
  CCthLockGuard<CFastLock> guard(pThis->m_queueLock);
  // The time runs from when the pack was taken from the queue, or was queued on an idle channel,
  // and not from the last bytes sent. A large pack that still makes progress can therefore time
  // out too.
  const u32 started = pThis->m_writeStartTime;
  const bool waiting = !pThis->m_queue.empty() || pThis->m_packUnderWay;
  return answer(started != 0 && waiting && oiuCurrentTime() > started + seconds);
}

tResultCode CChannel::XIChannel::connectTimedOut(unsigned seconds) {
  ORVAN_METHOD_PROLOGUE(CChannel, IChannel);
  // Either direction still unused counts as not connected: nothing read so far, or no write begun.
  const bool silent = pThis->m_lastReadTime == 0 || pThis->m_writeStartTime == 0;
  return answer(pThis->m_type == kChannelStream && silent && oiuCurrentTime() > pThis->m_creationTime + seconds);
}

tResultCode CChannel::XIChannel::lastWriteDone(unsigned /*seconds*/) {
  ORVAN_METHOD_PROLOGUE(CChannel, IChannel);
  CCthLockGuard<CFastLock> guard(pThis->m_queueLock);
  return answer(pThis->m_writeStartTime != 0 && pThis->m_closing && pThis->m_queue.empty());
}

tResultCode CChannel::XIChannel::setInaccessible() {
  ORVAN_METHOD_PROLOGUE(CChannel, IChannel);
  // receive takes the same lock, so the descriptor is not closed in the middle of one of its
  // reads.
  CCthLockGuard<CFastLock> guard(pThis->m_socketLock);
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
  CCthLockGuard<CFastLock> guard(pThis->m_queueLock);
  // Three places can hold work: the mark for the queue, the pack under way and the staged bytes.
  // The last matters by itself, because a TLS session's replies belong to no pack.
  return answer(pThis->m_somethingToWrite || pThis->m_packUnderWay || pThis->m_staging);
}

tResultCode CChannel::XIChannel::increaseUsage() {
  ORVAN_METHOD_PROLOGUE(CChannel, IChannel);
  CCthLockGuard<CFastLock> guard(pThis->m_socketLock);
  if (!guard.locked()) return comResultOf(uerNoError(kcomsErrLockFailed));
  ++pThis->m_usage;
  return kcomSuccess;
}

tResultCode CChannel::XIChannel::decreaseUsage() {
  ORVAN_METHOD_PROLOGUE(CChannel, IChannel);
  CCthLockGuard<CFastLock> guard(pThis->m_socketLock);
  if (!guard.locked()) return comResultOf(uerNoError(kcomsErrLockFailed));
  // The decrease that reaches zero closes the socket. A decrease at zero changes nothing, so a
  // surplus one neither wraps the count nor closes again.
  if (pThis->m_usage > 0 && --pThis->m_usage == 0) return comResultOf(pThis->closeSocket());
  return kcomSuccess;
}

tResultCode CChannel::XIChannel::isUsed() {
  ORVAN_METHOD_PROLOGUE(CChannel, IChannel);
  CCthLockGuard<CFastLock> guard(pThis->m_socketLock);
  return answer(pThis->m_usage > 0);
}

tResultCode CChannel::XIChannel::setBusy(int busy) {
  ORVAN_METHOD_PROLOGUE(CChannel, IChannel);
  CCthLockGuard<CFastLock> guard(pThis->m_socketLock);
  // The old state is read and the new one set under one lock, so of two threads that call
  // setBusy(1) on an idle channel, one alone is told that it was not busy.
  const bool wasBusy = pThis->m_busy != 0;
  pThis->m_busy = busy;
  return answer(wasBusy);
}

tResultCode CChannel::XIChannel::isBusy() {
  ORVAN_METHOD_PROLOGUE(CChannel, IChannel);
  CCthLockGuard<CFastLock> guard(pThis->m_socketLock);
  return answer(pThis->m_busy != 0);
}

tResultCode CChannel::XIChannel2::allowCompression() {
  ORVAN_METHOD_PROLOGUE(CChannel, IChannel2);
  // Compression is an extra: with no codec, or with the level refused, the channel goes on sending
  // plain frames and the call still succeeds.
  const int level = kCompressionLevel;
  ICodec* zlib = pThis->codec();
  pThis->m_compressionAllowed = zlib && !comFailed(zlib->setOption(kcodecOptionLevel, &level, sizeof level));
  return kcomSuccess;
}

tResultCode CChannel::XIChannel2::isHTTP() {
  ORVAN_METHOD_PROLOGUE(CChannel, IChannel2);
  return answer(pThis->m_http);
}

tResultCode CChannel::XIChannelTransport::expectEncryption() {
  ORVAN_METHOD_PROLOGUE(CChannel, IChannelTransport);
  // From here readPack holds back the first bytes until decideSecurity can tell a TLS hand-shake
  // from an HTTP request.
  pThis->m_security = kExpectingTls;
  return kcomSuccess;
}

tResultCode CChannel::XIChannelTransport::encryptAsClient(const std::string& serverName, unsigned ms) {
  ORVAN_METHOD_PROLOGUE(CChannel, IChannelTransport);
  return comResultOf(pThis->encryptAsClient(serverName, ms));
}

tResultCode CChannel::XIChannelTransport::isEncrypted() {
  ORVAN_METHOD_PROLOGUE(CChannel, IChannelTransport);
  // m_tls and m_security change together under the write lock, so a channel seen as encrypted has
  // its session. The session alone is not enough for a yes; its hand-shake must be over.
  CCthLockGuard<CFastLock> guard(pThis->m_writeLock);
  return answer(pThis->m_security == kEncrypted && pThis->m_tls->established());
}

tResultCode CChannel::XIChannelTransport::getPeerCertificate(std::string* fingerprint, int* verified,
                                                             std::string* reason) {
  ORVAN_METHOD_PROLOGUE(CChannel, IChannelTransport);
  if (!fingerprint || !verified) return comResultOf(uerNoError(kcomsErrInvalidArgument));
  CCthLockGuard<CFastLock> guard(pThis->m_writeLock);
  // Without a session the fingerprint comes back empty, verified is 0 and the reason is left as it
  // was.
  CTlsSession* const session = pThis->m_security == kEncrypted ? pThis->m_tls.get() : nullptr;
  *fingerprint = session ? session->peerFingerprint() : std::string();
  *verified = session && session->peerVerified(reason);
  return kcomSuccess;
}

tResultCode CChannel::XIChannelTransport::limitUntilLogin(unsigned largest) {
  ORVAN_METHOD_PROLOGUE(CChannel, IChannelTransport);
  // The reader works under this lock in readPack, so its limit does not change in the middle of a
  // frame's reading step.
  CCthLockGuard<CFastLock> guard(readPackLock());
  pThis->m_reader.setLargestPack(largest);
  pThis->m_reader.countIn(&CFrameBudget::process(), transportIncomingFramesBudget());
  pThis->m_beforeLogin = true;
  return kcomSuccess;
}

tResultCode CChannel::XIChannelTransport::setLoggedIn() {
  ORVAN_METHOD_PROLOGUE(CChannel, IChannelTransport);
  CCthLockGuard<CFastLock> guard(readPackLock());
  pThis->m_reader.setLargestPack(transportLargestPackSize());
  pThis->m_beforeLogin = false;
  return kcomSuccess;
}

tResultCode CChannel::XIChannelTransport::isBeforeLogin() {
  ORVAN_METHOD_PROLOGUE(CChannel, IChannelTransport);
  return answer(pThis->m_beforeLogin);
}

tResultCode CChannel::XIChannelTransport::hasBytesToRead() {
  ORVAN_METHOD_PROLOGUE(CChannel, IChannelTransport);
  CCthLockGuard<CFastLock> guard(readPackLock());
  // These bytes have left the socket already, so select does not report them. A caller that waits
  // on the socket alone could leave a whole pack lying here until the peer sends more.
  return answer(!pThis->m_pending.empty());
}

tResultCode CChannel::XIChannelTransport::writeWithoutWaiting(int* everythingLeft) {
  ORVAN_METHOD_PROLOGUE(CChannel, IChannelTransport);
  return comResultOf(pThis->writeWithoutWaiting(everythingLeft));
}

tResultCode CChannel::XIChannelTransport::writeAll(unsigned ms) {
  ORVAN_METHOD_PROLOGUE(CChannel, IChannelTransport);
  return comResultOf(pThis->writeAll(ms));
}

// The reader reaches the codec through codec(), and so shares the one object that the write side
// compresses with.
CChannel::CChannel()
    : m_sendBufferSize(transportSendBufferSize()),
      m_fragmentSize(transportFragmentSize()),
      m_reader(transportLargestPackSize(), [this] { return codec(); }),
      m_creationTime(oiuCurrentTime()) {
  increaseModuleUsage(__FILE__, __LINE__);
}

CChannel::~CChannel() {
  closeSocket();
  // closeSocket leaves the descriptor open when a writer holds the lock. A mark that no writer
  // picked up is honoured here, or the descriptor would leak.
  if (m_closeAfterWrite) m_socket.close();
  decreaseModuleUsage(__FILE__, __LINE__);
}

ICodec* CChannel::codec() {
  // Reading and writing threads may both ask first; the lock has them end up with one codec. A
  // failed creation leaves null, so the next call tries again. The caller gets the channel's own
  // pointer and does not release it.
  std::lock_guard<std::mutex> guard(m_codecLock);
  if (!m_codec) CZLibCodec::newCodec(&m_codec);
  return m_codec;
}

int CChannel::requireType(tChannelType type) const { return m_type == type ? 1 : uerNoError(kcomsErrInvalidState); }

int CChannel::closeSocket() {
  // The exchange lets the first caller alone do the closing; later ones report success at once.
  if (m_socketClosed.exchange(1)) return 1;
  // Closing under a writer would free the descriptor's number, and the writer's next send could
  // reach whatever socket was given that number next. Shutting the connection down makes its sends
  // fail instead, and the mark hands the close to the writer, or to the destructor at the latest.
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
  CCthLockGuard<CFastLock> guard(m_socketLock);
  if (!guard.locked()) return uerNoError(kcomsErrLockFailed);
  return m_socket.getDataPending(count) ? 1 : uerNoErrorNative(kcomsErrSocketFailed, errno);
}

int CChannel::read(unsigned char* buffer, unsigned* length) {
  if (!requireType(kChannelStream)) return 0;
  CCthLockGuard<CFastLock> guard(m_socketLock);
  if (!guard.locked()) return uerNoError(kcomsErrLockFailed);
  return m_socket.receive(buffer, length);
}

int CChannel::readFrom(unsigned char* buffer, unsigned* length, IAddress** sender) {
  if (m_type == kChannelStream) return uerNoError(kcomsErrInvalidState);
  // Datagram channels alone come here. The socket lock is let go before the address object is
  // made, and a null sender means that the caller wants just the bytes.
  tSocketAddress from = {};
  {
    CCthLockGuard<CFastLock> guard(m_socketLock);
    if (!guard.locked()) return uerNoError(kcomsErrLockFailed);
    if (!m_socket.receiveFrom(buffer, length, &from)) return uerNoErrorNative(kcomsErrSocketFailed, errno);
  }
  if (!sender) return 1;
  *sender = nullptr;
  CAddressTCP* address = CAddressTCP::newInstance();
  if (!address) return uerNoError(kcomsErrCannotCreate);
  CInterfacePtr<IAddress> made;
  // newInstance gives one reference and the query adds another. Releasing the first leaves the
  // pointer as sole owner, and if the query failed it destroys the object. On success detach
  // passes that reference to the caller.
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
  return m_socket.send(bytes, length) ? 1 : uerNoErrorNative(kcomsErrSocketFailed, errno);
}

int CChannel::broadcast(const unsigned char* bytes, unsigned length) {
  tSocketAddress to;
  // Sends to the default port, and to the client port too if one is set and differs: ports 5000
  // and 5001 make two datagrams, 5000 and 0 make one. The results are not looked at, so a
  // broadcast reports success even if nothing left.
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

// ---- Reading

int CChannel::receive(unsigned char* buffer, u32 room, u32* got, bool* ended) {
  // Holds the socket lock for one read that does not wait. Success with *got at 0 means that
  // nothing was there or, with *ended set, that the peer closed its end.
  CCthLockGuard<CFastLock> guard(m_socketLock);
  if (!guard.locked()) return uerNoError(kcomsErrLockFailed);
  if (!m_socket.receiveWithoutWaiting(buffer, room, got, ended)) {
    return uerNoErrorNative(kcomsErrSocketFailed, errno);
  }
  return 1;
}

int CChannel::readFrom(const unsigned char* bytes, size_t size, size_t* taken, IPack** pack) {
  // Feeds the frame reader from memory. *taken must be set by the caller and moves on with each
  // piece copied, so that afterwards it marks where the unread bytes begin.
  const int read = m_reader.readPack(
      [&](unsigned char* into, u32 length) {
        std::memcpy(into, bytes + *taken, length);
        *taken += length;
        return 1;
      },
      u32(size - *taken), pack);
  // Taken over after each read, since it decides whether a queued pack goes out as HTTP text or as
  // a frame.
  m_http = m_reader.isHttp();
  return read;
}

int CChannel::decideSecurity() {
  // Chooses by the first bytes and leaves them in m_pending for the caller. Success does not mean
  // a decision: the state may still be kExpectingTls.
  if (m_pending.empty()) return 1;
  if (m_pending[0] == kTlsHandshakeRecord) {
    const tTlsContext context = tlsServerContext();
    std::unique_ptr<CTlsSession> session =
        context ? CTlsSession::newSession(context.get(), CTlsSession::kServer, std::string()) : nullptr;
    if (!session) return 0;
    // The session is made before the lock is taken, then stored with the new state in one go, so a
    // writer sees either none of the change or the whole of it.
    CCthLockGuard<CFastLock> guard(m_writeLock);
    m_tls = std::move(session);
    m_security = kEncrypted;
    return 1;
  }
  // With "GE" two bytes are compared and match, so the choice waits for more. "GEX" fails at once,
  // and "GET " makes the channel plain.
  const size_t compared = std::min(m_pending.size(), sizeof kHttpStart);
  if (!std::equal(m_pending.begin(), m_pending.begin() + long(compared), kHttpStart)) {
    return uerNoError(kcomsErrNotEncrypted);
  }
  // An HTTP request is answered in the clear; the frame reader reads it.
  if (compared == sizeof kHttpStart) m_security = kPlain;
  return 1;
}

int CChannel::sendSessionOutput() {
  CCthLockGuard<CFastLock> guard(m_writeLock);
  if (!guard.locked()) return uerNoError(kcomsErrLockFailed);
  // The session's bytes are added behind those already staged, because TLS records must leave in
  // the order in which the session made them. If nothing was added there is nothing to send here.
  const size_t before = m_staged.size();
  if (!m_tls->takeOutgoing(&m_staged)) return 0;
  if (m_staged.size() == before) return 1;
  // Set before sending, so that hasSomethingToWrite says yes for whatever a full socket leaves
  // behind. That is why blocked needs no look here.
  m_staging = true;
  bool blocked = false;
  return sendStaged_locked(&blocked);
}

int CChannel::decryptPending(const unsigned char* bytes, u32 length, IPack** pack) {
  // Null and 0 are passed when there is nothing new, to work on the records that the session
  // already holds.
  if (!m_tls->receive(bytes, length)) return 0;
  if (!m_tls->established()) {
    bool done = false;
    // A failed step is not returned at once: the output is sent first and both results are judged
    // afterwards. Until the hand-shake is done the call succeeds without a pack, and the next read
    // carries on.
    const int stepped = m_tls->handshake(&done);
    // The hand-shake's answer, or the alert of its failure, goes out.
    const int sent = sendSessionOutput();
    if (!stepped || !sent) return 0;
    if (!done) return 1;
  }
  // What the body of a frame takes goes there.
  if (!decryptIntoBody(pack, nullptr)) return 0;
  bool closed = false;
  // What comes out is added to m_pending in plain form, for takePending to read.
  if (!m_tls->decrypt(&m_pending, &closed)) return 0;
  // A reply the peer asked for (a key update) goes out at once.
  return !m_tls->hasOutgoing() || sendSessionOutput();
}

int CChannel::decryptRest(IPack** pack) {
  // The rest (which select cannot see in the session) waits in m_pending.
  if (!decryptPending(nullptr, 0, pack)) return 0;
  // A read returns one pack at most. If the body just completed gave one, the remaining plain
  // bytes wait for the next call.
  return *pack ? 1 : takePending(pack);
}

int CChannel::decryptIntoBody(IPack** pack, const CTlsSession::tReceive* receive) {
  // Stops once plain bytes are pending, because they come earlier in the stream than what the
  // session still holds. Writing later bytes into the body ahead of them would mix up the order.
  while (!*pack && m_pending.empty()) {
    unsigned char* into = nullptr;
    u32 room = 0;
    if (!m_reader.bodyRoom(kReadStep, &into, &room)) return 0;
    // Too little room is no failure; the caller decrypts the rest into m_pending.
    if (room < kLeastBodyRead) return 1;
    u32 got = 0;
    if (!m_tls->decryptInto(into, room, &got, receive)) return 0;
    // One receive a read, as in the clear.
    receive = nullptr;
    // Nothing more could be decrypted for now, so a later read continues with the same body.
    if (got == 0) return 1;
    if (!m_reader.bodyReceived(got, pack)) return 0;
  }
  return 1;
}

int CChannel::receiveDecryptedIntoBody(IPack** pack) {
  // Lets the session fetch its records through the channel's receive, and so under the socket
  // lock, and notes the time if bytes came.
  const CTlsSession::tReceive fromSocket = [this](unsigned char* into, u32 room, u32* got) {
    bool ended = false;
    if (!receive(into, room, got, &ended)) return 0;
    // A peer that closed its end is found by the channel selector.
    if (*got) m_lastReadTime = oiuCurrentTime();
    return 1;
  };
  if (!decryptIntoBody(pack, &fromSocket)) return 0;
  return decryptRest(pack);
}

int CChannel::receiveEncrypted(IPack** pack) {
  // Much of a frame's body still to come: the session receives the
  // records itself and decrypts them into it.
  if (m_pending.empty() && m_tls->established()) {
    // This way is open only with m_pending empty, since pending bytes would belong in front of
    // what goes into the body.
    unsigned char* into = nullptr;
    u32 room = 0;
    if (!m_reader.bodyRoom(kReadStep, &into, &room)) return 0;
    if (room >= kLeastBodyRead) return receiveDecryptedIntoBody(pack);
  }
  unsigned char* into = nullptr;
  u32 room = 0;
  // The socket writes into the session's own buffer, which saves a copy; received then tells the
  // session how much of the room was filled. When nothing came the session is left as it was.
  if (!m_tls->receiveRoom(kTlsReadStep, &into, &room)) return 0;
  u32 got = 0;
  bool ended = false;
  if (!receive(into, room, &got, &ended)) return 0;
  if (got == 0) return 1;
  m_tls->received(got);
  m_lastReadTime = oiuCurrentTime();
  return decryptRest(pack);
}

int CChannel::receiveIntoBody(unsigned char* into, u32 room, IPack** pack) {
  u32 got = 0;
  bool ended = false;
  if (!receive(into, room, &got, &ended)) return 0;
  // A peer that closed its end is found by the channel selector.
  if (got == 0) return 1;
  m_lastReadTime = oiuCurrentTime();
  // Gives the pack if these bytes completed the body; otherwise *pack stays null and the reader
  // keeps its place.
  return m_reader.bodyReceived(got, pack);
}

int CChannel::takePending(IPack** pack) {
  size_t taken = 0;
  const int read = readFrom(m_pending.data(), m_pending.size(), &taken, pack);
  // The bytes used are dropped even if the read failed, and the rest moves to the front. Erasing
  // keeps the vector's memory, so after a large burst the swap gives it back once the vector is
  // empty.
  m_pending.erase(m_pending.begin(), m_pending.begin() + long(taken));
  if (m_pending.empty() && m_pending.capacity() > kReadStep) std::vector<unsigned char>().swap(m_pending);
  return read;
}

// Makes at most one pack from bytes left over or one read of the socket. Success with *pack null
// is normal and means that no frame is complete yet, so the caller asks again when there is more
// to read.
int CChannel::readPack(IPack** pack) {
  if (!pack) return uerNoError(kcomsErrInvalidArgument);
  *pack = nullptr;
  CCthLockGuard<CFastLock> guard(readPackLock());
  if (!guard.locked()) return uerNoError(kcomsErrLockFailed);
  // Bytes left from an earlier read go first: they may hold whole packs.
  if (m_security != kExpectingTls && !m_pending.empty()) {
    const int read = takePending(pack);
    // With a pack made or an error found, the socket is not touched in this call.
    if (!read || *pack) return read;
  }
  if (m_security == kPlain) {
    // Much of a frame's body still to come goes straight into it.
    unsigned char* into = nullptr;
    u32 room = 0;
    if (!m_reader.bodyRoom(kReadStep, &into, &room)) return 0;
    if (room >= kLeastBodyRead) return receiveIntoBody(into, room, pack);
  }
  // An encrypted channel's bytes go into its session.
  if (m_security == kEncrypted) return receiveEncrypted(pack);
  unsigned char* const received = receivedBytes();
  u32 got = 0;
  bool ended = false;
  if (!receive(received, kReadStep, &got, &ended)) return 0;
  // A peer that closed its end is found by the channel selector, as
  // before any read.
  if (got == 0) return 1;
  m_lastReadTime = oiuCurrentTime();
  if (m_security == kExpectingTls) return takeFirstBytes(received, got, pack);
  // Older bytes must be read before the new ones, so the new ones are put behind them and both are
  // read from there.
  if (!m_pending.empty()) {
    m_pending.insert(m_pending.end(), received, received + got);
    return takePending(pack);
  }
  // Straight from what arrived; only what the reader left waits.
  size_t taken = 0;
  // If 150 bytes came and the reader took 100, the last 50 are copied to m_pending. The shared
  // buffer cannot keep them, as the next channel to read overwrites it.
  const int read = readFrom(received, got, &taken, pack);
  m_pending.assign(received + taken, received + got);
  return read;
}

int CChannel::takeFirstBytes(const unsigned char* bytes, u32 length, IPack** pack) {
  // Gathers the first bytes over as many reads as the decision needs; while it is open the call
  // succeeds without a pack.
  m_pending.insert(m_pending.end(), bytes, bytes + length);
  if (!decideSecurity()) return 0;
  if (m_security == kExpectingTls) return 1;
  if (m_security == kEncrypted) {
    std::vector<unsigned char> hello;
    // The bytes so far are still encrypted. They are moved out because from here on m_pending
    // holds decrypted bytes, which decryptPending adds to it.
    hello.swap(m_pending);
    if (!decryptPending(hello.data(), u32(hello.size()), pack)) return 0;
    if (*pack) return 1;
  }
  return takePending(pack);
}

// Runs the client's hand-shake to its end on the calling thread. The session is a local until
// then, so a failure leaves m_tls and m_security as they were.
int CChannel::encryptAsClient(const std::string& serverName, u32 ms) {
  if (!requireType(kChannelStream)) return 0;
  bool verifies = false;
  const tTlsContext context = tlsClientContext(&verifies);
  std::unique_ptr<CTlsSession> session =
      context ? CTlsSession::newSession(context.get(), CTlsSession::kClient, verifies ? serverName : std::string())
              : nullptr;
  if (!session) return 0;
  // One deadline for the whole hand-shake: each wait gets what is left, so a server that answers
  // in small pieces cannot stretch the time.
  const tClock::time_point deadline = tClock::now() + std::chrono::milliseconds(ms);
  std::vector<unsigned char> bytes(kReadStep);
  for (;;) {
    bool done = false;
    if (!session->handshake(&done)) {
      // The alert that tells the server why goes out if it can.
      std::vector<unsigned char> alert;
      if (session->takeOutgoing(&alert) && !alert.empty()) m_socket.send(alert.data(), u32(alert.size()));
      std::string reason;
      if (!verifies || session->peerVerified(&reason)) return 0;
      // The hand-shake failed because the server's certificate is not
      // vouched for: that, not the library's words for it, is the error.
      uerResetError();
      CXString untrusted(reason.c_str());
      return uerNoErrorParam(kcomsErrServerNotTrusted, &untrusted);
    }
    std::vector<unsigned char> out;
    // Output is sent before done is looked at, because the step that completes the hand-shake can
    // itself leave records that the server needs.
    if (!session->takeOutgoing(&out)) return 0;
    if (!out.empty() && !m_socket.send(out.data(), u32(out.size()))) {
      return uerNoErrorNative(kcomsErrSocketFailed, errno);
    }
    if (done) break;
    u32 got = 0;
    bool ended = false;
    if (!m_socket.waitUntilReady(false, msUntil(deadline))) {
      // As for a connection request that is not answered in time.
      CXString address;
      if (m_address) m_address->getAsString(&address);
      return uerNoErrorParam(kcomsErrNoConnectReply, &address);
    }
    if (!receive(bytes.data(), kReadStep, &got, &ended)) return 0;
    if (ended) {
      CXString reason("the server closed the connection during the hand-shake");
      return uerNoErrorParam(kcomsErrTlsFailed, &reason);
    }
    if (!session->receive(bytes.data(), got)) return 0;
  }
  // Records that came with the hand-shake's last ones stay in the session
  // for the first read.
  CCthLockGuard<CFastLock> writeGuard(m_writeLock);
  m_tls = std::move(session);
  m_security = kEncrypted;
  return 1;
}

// ---- Writing

int CChannel::queuePackForWrite(IPack* pack, int last) {
  if (!pack) return uerNoError(kcomsErrInvalidArgument);
  // An HTTP reply leaves as text and not as the pack's own bytes, so it is not swapped. The swap
  // is done before the queue lock is taken, to keep that lock short.
  int queued = m_http || !comFailed(pack->swap(1));
  CCthLockGuard<CFastLock> guard(m_queueLock);
  if (queued && m_closing) queued = uerNoError(kcomsErrInvalidState);
  if (queued) {
    // The clock starts here just for an idle channel. Restarting it with each new pack would let a
    // busy caller put off writeTimedOut without end.
    if (m_queue.empty() && !m_packUnderWay) m_writeStartTime = oiuCurrentTime();
    try {
      m_queue.emplace_back(pack);
    } catch (const std::bad_alloc&) {
      queued = uerNoError(kcomsErrOutOfMemory);
    }
  }
  // Both marks are set even if the pack was refused. The queue then takes no more packs, and a
  // write step that finds it empty clears m_somethingToWrite.
  if (last) m_closing = 1;
  m_somethingToWrite = 1;
  return queued;
}

void CChannel::takeNextPack(int* done) {
  CCthLockGuard<CFastLock> guard(m_queueLock);
  if (!m_queue.empty()) {
    // A new pack starts with the counters of the one before cleared; otherwise its header or its
    // first bytes would be skipped.
    m_packUnderWay = m_queue.front();
    m_queue.pop_front();
    m_written = 0;
    m_headerDone = false;
    m_packMade = false;
  }
  m_somethingToWrite = !m_queue.empty();
  *done = m_queue.empty();
  // Each pack gets the full time that writeTimedOut allows, counted from here.
  m_writeStartTime = oiuCurrentTime();
}

bool CChannel::somethingQueued() {
  CCthLockGuard<CFastLock> guard(m_queueLock);
  return !m_queue.empty() || m_packUnderWay;
}

int CChannel::writePendingData(int* done) {
  *done = 0;
  CCthLockGuard<CFastLock> guard(m_writeLock);
  if (!guard.locked()) return uerNoError(kcomsErrLockFailed);
  const int written = writePendingData_locked(done);
  // A close that came while this thread wrote left the descriptor to it.
  if (m_closeAfterWrite.exchange(0)) m_socket.close();
  return written;
}

int CChannel::sendStaged_locked(bool* blocked) {
  *blocked = false;
  // m_stagedSent keeps the place between calls: if 600 of 1000 bytes leave, the next call goes on
  // at 600. The buffer is cleared only after its last byte, so nothing is sent twice.
  while (m_stagedSent < m_staged.size()) {
    const iovec piece = {m_staged.data() + m_stagedSent, m_staged.size() - m_stagedSent};
    u32 sent = 0;
    if (!m_socket.sendWithoutWaiting(&piece, 1, &sent)) return uerNoErrorNative(kcomsErrSocketFailed, errno);
    if (sent == 0) {
      *blocked = true;
      return 1;
    }
    m_stagedSent += sent;
  }
  m_staged.clear();
  m_stagedSent = 0;
  m_staging = false;
  // A large chunk's room is given back; small ones are kept for the next.
  if (m_staged.capacity() > 4 * size_t(kReadStep)) std::vector<unsigned char>().swap(m_staged);
  return 1;
}

int CChannel::stage_locked(const unsigned char* bytes, u32 length) {
  try {
    // m_staged holds bytes as they go on the wire, so encryption happens on the way in. What is
    // staged must also be sent, in this order, or the peer could not decrypt what follows.
    if (m_security == kEncrypted) {
      if (!m_tls->encrypt(bytes, length, &m_staged)) return 0;
    } else {
      m_staged.insert(m_staged.end(), bytes, bytes + length);
    }
  } catch (const std::bad_alloc&) {
    return uerNoError(kcomsErrOutOfMemory);
  }
  m_staging = !m_staged.empty();
  return 1;
}

int CChannel::writePendingData_locked(int* done) {
  bool blocked = false;
  return writeStep_locked(done, &blocked);
}

// Takes the write one step on: staged bytes, then a pack from the queue, then one fragment or
// chunk of it. *done becomes 1 when a pack has left whole or there was none. The caller holds
// m_writeLock.
int CChannel::writeStep_locked(int* done, bool* blocked) {
  *blocked = false;
  if (m_socketClosed) return uerNoError(kcomsErrChannelClosed);
  // What an earlier write made leaves first, whole.
  if (!sendStaged_locked(blocked)) return 0;
  if (*blocked) return 1;
  if (!m_packUnderWay) {
    takeNextPack(done);
    if (!m_packUnderWay) return 1;
    *done = 0;
  }
  // A pack whose last bytes were made already is done once they have left.
  int written = 1;
  // m_packMade says that the pack's last bytes are made, though some may still be staged. Such a
  // pack is not made again, just waited for.
  if (!m_packMade) {
    bool finished = false;
    written = m_http ? stageRequestReply_locked(&finished) : writeFrame_locked(&finished, blocked);
    m_packMade = written && finished;
    if (written && !*blocked) written = sendStaged_locked(blocked);
  }
  CCthLockGuard<CFastLock> queueGuard(m_queueLock);
  // Let go only when it is fully made and the socket took everything. The queue lock is needed
  // because other threads ask for the pack under way and the mark under it.
  if (written && m_packMade && !*blocked) {
    m_packUnderWay = nullptr;
    m_packMade = false;
    // The mark its earlier steps left goes with the pack: kept, it would
    // have the write thread look at a socket with nothing to write.
    m_somethingToWrite = !m_queue.empty();
    *done = 1;
  } else {
    m_somethingToWrite = 1;
  }
  return written;
}

int CChannel::writeFrame_locked(bool* finished, bool* blocked) {
  unsigned size = 0;
  if (comFailed(m_packUnderWay->getSize(&size))) return 0;
  // The length shares its header word with the flag, so a larger size would spill into the flag.
  if (size > kFrameLengthMask) return uerNoError(kcomsErrInvalidState);
  // Chosen once a pack, before its header: the header tells the peer which form follows, so the
  // form must not change halfway. With a send buffer of 65,536 bytes and no fragment size, 65,436
  // bytes go plain and 65,437 compressed.
  if (!m_headerDone && m_written == 0) {
    const u64 framed = u64(size) + kFrameHeaderSize;
    m_sendingCompressed = m_compressionAllowed && ((m_fragmentSize != 0 && m_fragmentSize < framed) ||
                                                   m_sendBufferSize < u64(size) + kSendBufferMargin);
  }
  const unsigned char* bytes = nullptr;
  // The pointer is used only up to releasePtr, which both ways of sending reach, failed or not.
  if (comFailed(m_packUnderWay->getPtr(&bytes))) return 0;
  int written;
  if (m_sendingCompressed) {
    written = stageCompressedChunk_locked(bytes, size, finished);
  } else {
    written = sendPlainFragment_locked(bytes, size, finished, blocked);
  }
  m_packUnderWay->releasePtr();
  return written;
}

int CChannel::sendPlainFragment_locked(const unsigned char* bytes, u32 size, bool* finished, bool* blocked) {
  unsigned char header[kFrameHeaderSize];
  // The header names the size of the whole pack; fragments merely limit how much one step sends
  // and are not marked in the stream.
  putFrameWord(size, header);
  const u32 remaining = size - m_written;
  // A fragment size of 0 means no limit. With 1000, a pack of 2500 bytes goes in steps of 1000,
  // 1000 and 500.
  const u32 count = m_fragmentSize ? std::min(m_fragmentSize, remaining) : remaining;
  if (m_security == kEncrypted) {
    // The first fragment with the header in one run of records, the others
    // encrypted straight from the pack.
    if (m_headerDone) {
      if (!stage_locked(bytes + m_written, count)) return 0;
    } else {
      try {
        m_chunk.assign(header, header + kFrameHeaderSize);
        m_chunk.insert(m_chunk.end(), bytes + m_written, bytes + m_written + count);
      } catch (const std::bad_alloc&) {
        return uerNoError(kcomsErrOutOfMemory);
      }
      if (!stage_locked(m_chunk.data(), u32(m_chunk.size()))) return 0;
    }
    m_headerDone = true;
    // Counted when staged and not when sent, because the records in m_staged now stand for these
    // bytes.
    m_written += count;
    *finished = m_written == size;
    return 1;
  }
  // In the clear the fragment goes straight from the pack, after what is
  // left of the header, in one call; what the socket did not take is sent
  // by the next.
  const u32 headerLeft = m_headerDone ? 0 : kFrameHeaderSize;
  // Once the header is out, the call below starts at the second piece. The cast is there because
  // iovec has no const form; sending does not change the pack.
  iovec pieces[2] = {{header, headerLeft}, {const_cast<unsigned char*>(bytes) + m_written, count}};
  u32 sent = 0;
  if (!m_socket.sendWithoutWaiting(headerLeft ? pieces : pieces + 1, headerLeft ? 2 : 1, &sent)) {
    return uerNoErrorNative(kcomsErrSocketFailed, errno);
  }
  *blocked = sent < headerLeft + count;
  if (sent < headerLeft) {
    // The rest of a header that left in part goes before the body.
    if (sent > 0) {
      // Replacing the contents loses nothing: writeStep_locked gets here only after m_staged was
      // sent empty. If not one byte left, the header is simply built again by the next step.
      m_staged.assign(header + sent, header + kFrameHeaderSize);
      m_staging = true;
      m_headerDone = true;
    }
    *finished = false;
    return 1;
  }
  m_headerDone = true;
  // Only the bytes beyond the header count as written.
  m_written += sent - headerLeft;
  *finished = m_written == size;
  return 1;
}

int CChannel::stageCompressedChunk_locked(const unsigned char* bytes, u32 size, bool* finished) {
  ICodec* zlib = codec();
  if (!zlib) return 0;
  if (!m_headerDone) {
    unsigned char header[kFrameHeaderSize];
    // The first word carries the plain size with the flag set. After it come chunks, each led by a
    // word with its own packed size and the flag while more follow.
    putFrameWord(size | kFrameFlag, header);
    if (!stage_locked(header, kFrameHeaderSize)) return 0;
    m_headerDone = true;
  }
  const u32 remaining = size - m_written;
  unsigned room = 0;
  zlib->getMaxEncodedSize(remaining, &room);
  // The bound for the rest is cut to one fragment less the chunk's header. The test keeps a
  // fragment size of 0, or a tiny one, from wrapping below zero in the subtraction.
  if (m_fragmentSize > kFrameHeaderSize) room = std::min(room, m_fragmentSize - kFrameHeaderSize);
  room = std::max(room, kLeastChunkRoom);
  try {
    // Room is left in front for the chunk's word, which can be filled in only after coding, when
    // the size is known.
    m_chunk.resize(kFrameHeaderSize + room);
  } catch (const std::bad_alloc&) {
    return uerNoError(kcomsErrOutOfMemory);
  }
  // Both numbers go in as limits and come back as use. If 600 of 1000 bytes are written and 300
  // more are consumed, the chunk gets the flag and m_written becomes 900; if 400 are consumed, it
  // is the last.
  unsigned consumed = remaining;
  unsigned produced = room;
  if (comFailed(zlib->encodePart(bytes + m_written, &consumed, m_chunk.data() + kFrameHeaderSize, &produced, 1))) {
    return uerNoError(kcomsErrInvalidState);
  }
  const bool last = m_written + consumed == size;
  putFrameWord(produced | (last ? 0 : kFrameFlag), m_chunk.data());
  if (!stage_locked(m_chunk.data(), kFrameHeaderSize + produced)) return 0;
  m_written += consumed;
  *finished = last;
  return 1;
}

int CChannel::stageRequestReply_locked(bool* finished) {
  unsigned type = 0;
  unsigned size = 0;
  // Asks for the size first, then fetches the text into a buffer of that size. It is staged whole,
  // with no frame header.
  if (comFailed(m_packUnderWay->getItemInfo(kHttpTextKey, &type, &size))) return 0;
  std::vector<unsigned char> text(size);
  if (comFailed(m_packUnderWay->getItemPtr(kHttpTextKey, &type, text.data(), &size))) return 0;
  if (!stage_locked(text.data(), size)) return 0;
  m_written = size;
  *finished = true;
  return 1;
}

int CChannel::writeQueued_locked(bool* blocked) {
  for (;;) {
    // Goes on step by step until the socket is full or no pack is left, including packs queued
    // meanwhile.
    int done = 0;
    if (!writeStep_locked(&done, blocked)) return 0;
    if (*blocked || !somethingQueued()) return 1;
  }
}

int CChannel::writeWithoutWaiting(int* everythingLeft) {
  *everythingLeft = 0;
  // Whoever holds the write lock writes what was queued before it lets go
  // (and leaves what the socket did not take to the write thread); a pack
  // queued meanwhile is found by the look after the release.
  while (somethingQueued() || m_staging) {
    // The caller does not wait for another writer. That one looks at the queue again before it
    // finishes, so the work counts as taken care of.
    if (!m_writeLock.tryLock()) {
      *everythingLeft = 1;
      return 1;
    }
    bool blocked = false;
    const int written = m_socketClosed ? uerNoError(kcomsErrChannelClosed) : writeQueued_locked(&blocked);
    // The close comes before the unlock, while no other writer can be using the descriptor.
    if (m_closeAfterWrite.exchange(0)) m_socket.close();
    m_writeLock.unlock();
    if (!written) return 0;
    // *everythingLeft stays 0 here: the socket is full, and the rest needs a later write.
    if (blocked) return 1;
  }
  *everythingLeft = 1;
  return 1;
}

int CChannel::writeAll(u32 ms) {
  const tClock::time_point deadline = tClock::now() + std::chrono::milliseconds(ms);
  // Held through the waits as well, so other writers stand still until this call ends or its time
  // runs out.
  CCthLockGuard<CFastLock> guard(m_writeLock);
  if (!guard.locked()) return uerNoError(kcomsErrLockFailed);
  int result = 1;
  for (;;) {
    bool blocked = false;
    if (m_socketClosed || !writeQueued_locked(&blocked)) {
      // A failure on a channel closed meanwhile is reported as closed, whatever the send itself
      // said.
      result = m_socketClosed ? uerNoError(kcomsErrChannelClosed) : 0;
      break;
    }
    if (!blocked) break;
    // One deadline covers all waits. Running out of time is reported as a closed channel too.
    if (!m_socket.waitUntilReady(true, msUntil(deadline))) {
      result = uerNoError(kcomsErrChannelClosed);
      break;
    }
  }
  // The ways out of the loop meet here, so a close asked for during the write is carried out after
  // a failure as well.
  if (m_closeAfterWrite.exchange(0)) m_socket.close();
  return result;
}
