// CVaultDataStream (VaultDataStream.h): a window of the fork held in memory
// over the client's stream requests.

#include "VaultDataStream.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "ModuleIdentity.h"
#include "VaultErrors.h"
#include "uerErrors.h"

namespace {

constexpr int kErrReadPastEnd = 2;
constexpr int kErrReadOnly = 3;
// This bound is exclusive: 4294967295 is the largest size setSize accepts, and write meets the
// same limit because it grows the fork through setSize.
constexpr u64 kLargestSize = u64(1) << 32;

// The recording functions return 0 for success flags. These two wrappers turn that into the result
// code IDataStream methods return, so an error is recorded before the failure reaches the caller.
tResultCode failWith(int number) {
  vaultError(number);
  return kcomFailure;
}

tResultCode failWithLibrary(int number) {
  vaultLibraryError(number);
  return kcomFailure;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CVaultDataStream, COrvanTarget)
ORVAN_INTERFACE_PART(CVaultDataStream, IID_IDataStream, IDataStream)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CVaultDataStream, IDataStream)

CVaultDataStream::CVaultDataStream() { increaseModuleUsage(__FILE__, __LINE__); }

// Balances the increase in the constructor, so the module counts as in use for as long as a stream
// exists.
CVaultDataStream::~CVaultDataStream() { decreaseModuleUsage(__FILE__, __LINE__); }

int CVaultDataStream::createInstance(CVaultClient& client, bool rsrc, int mode, IDataStream** out) {
  *out = nullptr;
  // With nothrow a failed allocation gives null, which the next line turns into a recorded library
  // error instead of an exception.
  CVaultDataStream* stream = new (std::nothrow) CVaultDataStream;
  if (!stream) return vaultLibraryError(kvLibErrOutOfMemory);
  CInterfacePtr<IRemoteModule> remoteModule;
  CInterfacePtr<IOptions> options;
  client.getIRemoteModule(&remoteModule);
  client.getIOptions(&options);
  const bool ok = stream->initialize(remoteModule, options, client, rsrc, mode) &&
                  stream->ExternalQueryInterface(IID_IDataStream, reinterpret_cast<void**>(out)) == kcomSuccess;
  // Drops the creating reference on both paths. After success the reference taken by
  // ExternalQueryInterface keeps the stream alive for the caller; after a failure none is left.
  stream->ExternalRelease();
  return ok ? 1 : 0;
}

int CVaultDataStream::initialize(IRemoteModule* remoteModule, IOptions* options, CVaultClient& client, int rsrc,
                                 int mode) {
  // The stream sends its requests through a client object of its own, so everything that
  // identifies the asset has to be set on it before the size request below.
  m_client.initialize(remoteModule, options);
  if (!(m_client.setServerName(client.getServerName()) &&
        m_client.setAlternateServerName(client.getAlternateServerName()) &&
        m_client.setUserName(client.getUserName()) && m_client.setAssetName(client.getAssetName()) &&
        m_client.setExclusiveSubDirName(client.getExclusiveSubDirName()) &&
        m_client.setSubDirName(client.getSubDirName()) && m_client.setSubAssetDir(client.getSubAssetDir()) &&
        m_client.setSubAssetName(client.getSubAssetName()) && m_client.setVersion(client.getVersion())))
    return 0;
  // Both fields must be set before the size request, because createFork reads m_rsrc to choose the
  // fork.
  m_writable = mode;
  m_rsrc = rsrc;
  // A failed size request ends the opening of a read-only stream. For a writable one it leads to
  // createFork, which clears the recorded error and makes the fork.
  if (!m_client.getAssetStreamSize(rsrc != 0, &m_size) && !(mode && createFork())) return 0;
  if (rsrc && !mode && m_size == 0) return 0;
  m_buffer.reset(new (std::nothrow) unsigned char[kWindowSize]);
  return m_buffer ? 1 : vaultLibraryError(kvLibErrOutOfMemory);
}

bool CVaultDataStream::createFork() {
  // A version that was just made has no file of the fork yet: writing
  // starts by making an empty one.
  uerResetError();
  m_size = 0;
  return m_client.setAssetStreamSize(m_rsrc != 0, 0) != 0;
}

void CVaultDataStream::OnFinalRelease() {
  // The flush has to come before the buffer is dropped, since it sends from it. Its result goes
  // nowhere from here, so a caller that must know whether the last bytes arrived calls flush()
  // before releasing.
  if (m_writable) flush();
  m_buffer.reset();
  COrvanTarget::OnFinalRelease();
}

tResultCode CVaultDataStream::getSize(u64* size) {
  *size = m_size;
  return kcomSuccess;
}

tResultCode CVaultDataStream::getPos(u64* position) {
  *position = m_position;
  return kcomSuccess;
}

tResultCode CVaultDataStream::setPos(u64 position) {
  // A position equal to the size is allowed: that is where appending starts.
  if (position > m_size) return failWithLibrary(kvLibErrRefused);
  m_position = position;
  return kcomSuccess;
}

// A negative distance works through unsigned wrap-around. From position 100, -40 gives 60; from
// position 4, -10 gives a value near 2^64, which setPos refuses as larger than the size.
tResultCode CVaultDataStream::movePos(int64 distance) { return setPos(m_position + u64(distance)); }

tResultCode CVaultDataStream::setSize(u64 size) {
  if (size >= kLargestSize) return failWithLibrary(kvLibErrRefused);
  if (size == m_size) return kcomSuccess;
  // The server is asked first and the fields change only after it agrees, so a failure leaves
  // size, position and window as they were.
  if (!m_client.setAssetStreamSize(m_rsrc != 0, size)) return kcomFailure;
  m_size = size;
  m_position = std::min(m_position, size);
  // The window must not keep bytes past the new end, or a later flush would send them again. With
  // a window at 32768 holding 1000 bytes, a new size of 33000 cuts it to 232 bytes, and a size of
  // 30000 empties it.
  if (m_windowStart >= size) {
    m_windowStart = 0;
    m_windowLength = 0;
  } else if (m_windowStart + m_windowLength > size) {
    m_windowLength = u32(size - m_windowStart);
  }
  return kcomSuccess;
}

bool CVaultDataStream::loadWindow() {
  // The unsent bytes go first; when they cannot, they stay unsent and the
  // read fails.
  if (m_dirty && flush() != kcomSuccess) return false;
  const u64 start = m_position - m_position % kWindowSize;
  // The last window is shorter than the rest: position 70000 in a fork of 80000 bytes gives start
  // 65536 and length 14464. The subtraction cannot wrap, because read calls this only while the
  // position is below the size.
  const u32 length = u32(std::min<u64>(kWindowSize, m_size - start));
  m_windowStart = start;
  // The length stays 0 until the bytes have arrived, so a failed request leaves no window that
  // inWindow would accept.
  m_windowLength = 0;
  if (!m_client.readAssetStream(m_rsrc != 0, start, m_buffer.get(), length)) return false;
  m_windowLength = length;
  return true;
}

tResultCode CVaultDataStream::read(void* buffer, u64 count) {
  // The whole request is checked before the first byte is copied. A window that fails to load
  // later leaves the position after the pieces already copied.
  if (m_position + count > m_size) return failWith(kErrReadPastEnd);
  unsigned char* target = static_cast<unsigned char*>(buffer);
  while (count > 0) {
    if (!inWindow(m_position) && !loadWindow()) return kcomFailure;
    const u64 offset = m_position - m_windowStart;
    // A piece ends where the window's valid bytes end. Reading 20 bytes at position 32760 of a
    // longer fork copies 8 from the first window, then 12 from the next.
    const u64 piece = std::min<u64>(count, m_windowLength - offset);
    std::memcpy(target, m_buffer.get() + offset, size_t(piece));
    target += piece;
    count -= piece;
    m_position += piece;
  }
  return kcomSuccess;
}

bool CVaultDataStream::startWriteWindow() {
  if (m_dirty && flush() != kcomSuccess) return false;
  const u64 start = m_position - m_position % kWindowSize;
  // Only the bytes before the position are fetched: position 40000 gives start 32768 and length
  // 7232. A position on a multiple of 32768 needs no request at all.
  const u32 length = u32(m_position - start);
  m_windowStart = start;
  m_windowLength = 0;
  // The window goes back as a whole, so the bytes before the position must
  // be the fork's own.
  if (length != 0 && !m_client.readAssetStream(m_rsrc != 0, start, m_buffer.get(), length)) return false;
  m_windowLength = length;
  return true;
}

tResultCode CVaultDataStream::write(const void* buffer, u64 count) {
  if (!m_writable) return failWith(kErrReadOnly);
  // The fork grows on the server before any byte enters the window, so a refused size leaves the
  // window and the position untouched.
  if (m_position + count > m_size && setSize(m_position + count) != kcomSuccess) return kcomFailure;
  const unsigned char* source = static_cast<const unsigned char*>(buffer);
  while (count > 0) {
    // Bytes go on where the window's valid bytes end too, so that
    // sequential writes fill one window before it travels.
    const bool fits = m_position >= m_windowStart && m_position <= m_windowStart + m_windowLength &&
                      m_position < m_windowStart + kWindowSize;
    if (!fits && !startWriteWindow()) return kcomFailure;
    const u64 offset = m_position - m_windowStart;
    // Unlike in read, the limit is the window's capacity and not its valid length, because writing
    // may extend the valid bytes.
    const u64 piece = std::min<u64>(count, kWindowSize - offset);
    std::memcpy(m_buffer.get() + offset, source, size_t(piece));
    // Overwriting inside the window must not shorten it. With 1000 valid bytes, 10 bytes written
    // at offset 200 leave 1000, while 10 at offset 995 make it 1005.
    m_windowLength = u32(std::max<u64>(m_windowLength, offset + piece));
    m_dirty = 1;
    source += piece;
    count -= piece;
    m_position += piece;
  }
  m_size = std::max(m_size, m_position);
  return kcomSuccess;
}

tResultCode CVaultDataStream::flush() {
  if (!m_writable) return failWith(kErrReadOnly);
  // The window can be marked unsent and yet be empty after setSize cut it away; then there is
  // nothing to send and only the mark is cleared.
  if (m_dirty && m_windowLength != 0) {
    if (!m_client.writeAssetStream(m_rsrc != 0, m_windowStart, m_buffer.get(), m_windowLength)) return kcomFailure;
  }
  m_dirty = 0;
  return kcomSuccess;
}

// ---- The nested part hands every call to the class.

int32 CVaultDataStream::XIDataStream::getSize(u64* size) {
  // The prologue supplies pThis, the stream this nested part belongs to; each method below
  // forwards through it in the same way.
  ORVAN_METHOD_PROLOGUE(CVaultDataStream, IDataStream);
  return pThis->getSize(size);
}
int32 CVaultDataStream::XIDataStream::setSize(u64 size) {
  ORVAN_METHOD_PROLOGUE(CVaultDataStream, IDataStream);
  return pThis->setSize(size);
}
int32 CVaultDataStream::XIDataStream::getPos(u64* position) {
  ORVAN_METHOD_PROLOGUE(CVaultDataStream, IDataStream);
  return pThis->getPos(position);
}
int32 CVaultDataStream::XIDataStream::setPos(u64 position) {
  ORVAN_METHOD_PROLOGUE(CVaultDataStream, IDataStream);
  return pThis->setPos(position);
}
int32 CVaultDataStream::XIDataStream::movePos(int64 distance) {
  ORVAN_METHOD_PROLOGUE(CVaultDataStream, IDataStream);
  return pThis->movePos(distance);
}
int32 CVaultDataStream::XIDataStream::read(void* buffer, u64 count) {
  ORVAN_METHOD_PROLOGUE(CVaultDataStream, IDataStream);
  return pThis->read(buffer, count);
}
int32 CVaultDataStream::XIDataStream::write(const void* buffer, u64 count) {
  ORVAN_METHOD_PROLOGUE(CVaultDataStream, IDataStream);
  return pThis->write(buffer, count);
}
int32 CVaultDataStream::XIDataStream::flush() {
  ORVAN_METHOD_PROLOGUE(CVaultDataStream, IDataStream);
  return pThis->flush();
}
