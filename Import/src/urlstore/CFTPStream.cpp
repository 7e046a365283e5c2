// The stream over a URL asset's downloaded data (CFTPStream.h): its own
// position on the access's shared temporary-file stream.

#include "CFTPStream.h"

#include "CURL.h"
#include "ModuleIdentity.h"
#include "uerErrors.h"

ORVAN_BEGIN_INTERFACE_MAP(CFTPStream, COrvanTarget)
ORVAN_INTERFACE_PART(CFTPStream, IID_IDataStream, IDataStream)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CFTPStream, IDataStream)

#define CFTP_STREAM_FORWARD(name, parameters, arguments) \
  int32 CFTPStream::XIDataStream::name parameters {      \
    ORVAN_METHOD_PROLOGUE(CFTPStream, IDataStream);      \
    return pThis->name arguments;                        \
  }
CFTP_STREAM_FORWARD(getSize, (u64 * size), (size))
CFTP_STREAM_FORWARD(setSize, (u64 size), (size))
CFTP_STREAM_FORWARD(getPos, (u64 * position), (position))
CFTP_STREAM_FORWARD(setPos, (u64 position), (position))
CFTP_STREAM_FORWARD(movePos, (int64 distance), (distance))
CFTP_STREAM_FORWARD(read, (void* buffer, u64 count), (buffer, count))
CFTP_STREAM_FORWARD(write, (const void* buffer, u64 count), (buffer, count))
CFTP_STREAM_FORWARD(flush, (), ())
#undef CFTP_STREAM_FORWARD

CFTPStream::CFTPStream() { increaseModuleUsage(__FILE__, __LINE__); }

CFTPStream::~CFTPStream() { decreaseModuleUsage(__FILE__, __LINE__); }

void CFTPStream::OnFinalRelease() {
  m_inner = nullptr;
  if (m_access) m_access->releaseOwner();
  m_access = nullptr;
  COrvanTarget::OnFinalRelease();
}

tResultCode CFTPStream::initialize(CURLTempDataOwner* access, IDataStream* inner) {
  if (access) access->retainOwner();
  if (m_access) m_access->releaseOwner();
  m_access = access;
  m_inner = inner;
  m_position = 0;
  return kcomSuccess;
}

tResultCode CFTPStream::requireInner() const {
  if (m_inner) return kcomSuccess;
  uerNoError(kURLErrBadParameter);
  return kcomFailure;
}

tResultCode CFTPStream::getSize(u64* size) {
  if (const tResultCode result = requireInner(); result != kcomSuccess) return result;
  return m_inner->getSize(size);
}

tResultCode CFTPStream::setSize(u64 size) {
  if (const tResultCode result = requireInner(); result != kcomSuccess) return result;
  const tResultCode result = m_inner->setSize(size);
  if (result != kcomSuccess) return result;
  if (m_access) m_access->setTempDataStreamWritten();
  if (size > m_position) m_position = size;
  return kcomSuccess;
}

tResultCode CFTPStream::getPos(u64* position) {
  *position = m_position;
  return kcomSuccess;
}

tResultCode CFTPStream::setPos(u64 position) {
  u64 size = 0;
  if (const tResultCode result = getSize(&size); result != kcomSuccess) return result;
  if (position > size) {
    uerNoError(kURLErrBadParameter);
    return kcomFailure;
  }
  m_position = position;
  return kcomSuccess;
}

tResultCode CFTPStream::movePos(int64 distance) { return setPos(m_position + u64(distance)); }

template <class Transfer>
tResultCode CFTPStream::transferAtPosition(u64 count, Transfer transfer) {
  if (const tResultCode result = requireInner(); result != kcomSuccess) return result;
  if (m_access && !m_access->lockTempDataStream()) return kcomFailure;
  tResultCode result = m_inner->setPos(m_position);
  if (result == kcomSuccess) result = transfer();
  if (m_access) m_access->unlockTempDataStream();
  if (result == kcomSuccess) m_position += count;
  return result;
}

tResultCode CFTPStream::read(void* buffer, u64 count) {
  return transferAtPosition(count, [&] { return m_inner->read(buffer, count); });
}

tResultCode CFTPStream::write(const void* buffer, u64 count) {
  const tResultCode result = transferAtPosition(count, [&] { return m_inner->write(buffer, count); });
  if (result == kcomSuccess && m_access) m_access->setTempDataStreamWritten();
  return result;
}

tResultCode CFTPStream::flush() {
  if (const tResultCode result = requireInner(); result != kcomSuccess) return result;
  return m_inner->flush();
}
