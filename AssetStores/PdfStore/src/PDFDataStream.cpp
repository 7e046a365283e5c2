// CPDFDataStream (PDFDataStream.h): the write buffer in front of a page's
// temporary file.

#include "PDFDataStream.h"

#include <cstring>
#include <new>

#include "ModuleIdentity.h"
#include "uerErrors.h"

namespace {

constexpr int kOutOfMemory = 1000;

tResultCode resultOf(bool ok) { return ok ? kcomSuccess : kcomFailure; }

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CPDFDataStream, COrvanTarget)
ORVAN_INTERFACE_PART(CPDFDataStream, IID_IDataStream, IDataStream)
ORVAN_END_INTERFACE_MAP()

CPDFDataStream::CPDFDataStream() { increaseModuleUsage(__FILE__, __LINE__); }

CPDFDataStream::~CPDFDataStream() { decreaseModuleUsage(__FILE__, __LINE__); }

tResultCode CPDFDataStream::newObject(IDataStream* target, int writable, IDataStream** out) {
  *out = nullptr;
  // Fails before the allocation; initialize itself does not check the target.
  if (!target) return kcomFailure;
  CPDFDataStream* const stream = new (std::nothrow) CPDFDataStream;
  if (!stream) {
    uerNoError(kOutOfMemory);
    return kcomFailure;
  }
  const bool made = stream->initialize(target, writable) == kcomSuccess &&
                    stream->ExternalQueryInterface(IID_IDataStream, reinterpret_cast<void**>(out)) == kcomSuccess;
  // Drops the creating reference on both paths. After success the one taken for `out` keeps the
  // object alive; after failure the object ends here.
  stream->ExternalRelease();
  return resultOf(made);
}

tResultCode CPDFDataStream::initialize(IDataStream* target, int writable) {
  m_buffer.reset();
  m_target = target;
  m_writable = writable != 0;
  m_position = 0;
  m_buffered = 0;
  // A failed allocation still counts as success: m_buffer stays null and write sends every byte
  // straight to the target.
  if (m_writable) m_buffer.reset(new (std::nothrow) unsigned char[kBufferSize]);
  return kcomSuccess;
}

void CPDFDataStream::OnFinalRelease() {
  // Must come before the buffer and the target are let go, since flushing uses both. The result is
  // dropped.
  if (m_writable) flush();
  m_buffer.reset();
  m_target = nullptr;
  COrvanTarget::OnFinalRelease();
}

bool CPDFDataStream::flushBuffer() {
  if (m_buffered == 0) return true;
  const u64 count = m_buffered;
  // Cleared before the target is touched, so a failed write is not tried again by the next flush.
  m_buffered = 0;
  // The buffered run ends at m_position: with position 300 and 100 bytes buffered it is written at
  // 200.
  return m_target->setPos(m_position - count) == kcomSuccess && m_target->write(m_buffer.get(), count) == kcomSuccess;
}

// flush itself fails on a read-only wrapper, so that case passes here without calling it and reads
// still work.
bool CPDFDataStream::flushIfWritable() { return !m_writable || flush() == kcomSuccess; }

tResultCode CPDFDataStream::getSize(u64* size) {
  *size = 0;
  u64 targetSize = 0;
  if (m_target->getSize(&targetSize) != kcomSuccess) return kcomFailure;
  *size = targetSize + m_buffered;
  return kcomSuccess;
}

tResultCode CPDFDataStream::setSize(u64 size) {
  if (!m_writable || (size != 0 && !flushIfWritable())) return kcomFailure;
  return resultOf(m_target->setSize(size) == kcomSuccess);
}

tResultCode CPDFDataStream::getPos(u64* position) {
  *position = m_position;
  return kcomSuccess;
}

tResultCode CPDFDataStream::setPos(u64 position) {
  if (!flushIfWritable() || m_target->setPos(position) != kcomSuccess) return kcomFailure;
  m_position = position;
  return kcomSuccess;
}

tResultCode CPDFDataStream::movePos(int64 distance) {
  // With nothing buffered the flush leaves the target where it was, so the target is set to
  // m_position before the relative move.
  if (!flushIfWritable() || m_target->setPos(m_position) != kcomSuccess || m_target->movePos(distance) != kcomSuccess)
    return kcomFailure;
  // Unsigned wrap-around makes a negative distance subtract: -10 from position 100 gives 90.
  m_position += u64(distance);
  return kcomSuccess;
}

tResultCode CPDFDataStream::read(void* buffer, u64 count) {
  if (!flushIfWritable() || m_target->setPos(m_position) != kcomSuccess || m_target->read(buffer, count) != kcomSuccess)
    return kcomFailure;
  m_position += count;
  return kcomSuccess;
}

tResultCode CPDFDataStream::write(const void* buffer, u64 count) {
  if (!m_writable) return kcomFailure;
  // m_buffered never exceeds kBufferSize, so the subtraction cannot wrap. With 8000 bytes
  // buffered, 192 more still fit and 193 take the direct path.
  if (m_buffer && count <= kBufferSize - m_buffered) {
    if (count) std::memcpy(m_buffer.get() + m_buffered, buffer, count);
    m_buffered += count;
    m_position += count;
    return kcomSuccess;
  }
  // The older bytes go out first, so the target receives the data in the order it was written.
  // flushBuffer leaves m_position alone, so it is still where this block belongs.
  if (!flushBuffer() || m_target->setPos(m_position) != kcomSuccess || m_target->write(buffer, count) != kcomSuccess)
    return kcomFailure;
  m_position += count;
  return kcomSuccess;
}

tResultCode CPDFDataStream::flush() { return resultOf(m_writable && flushBuffer()); }

// ---- The interface part hands every call to the class.

ORVAN_IMPLEMENT_IUNKNOWN(CPDFDataStream, IDataStream)

#define PDF_STREAM_CALL(call)                          \
  ORVAN_METHOD_PROLOGUE(CPDFDataStream, IDataStream); \
  return pThis->call

int32 CPDFDataStream::XIDataStream::getSize(u64* size) { PDF_STREAM_CALL(getSize(size)); }
int32 CPDFDataStream::XIDataStream::setSize(u64 size) { PDF_STREAM_CALL(setSize(size)); }
int32 CPDFDataStream::XIDataStream::getPos(u64* position) { PDF_STREAM_CALL(getPos(position)); }
int32 CPDFDataStream::XIDataStream::setPos(u64 position) { PDF_STREAM_CALL(setPos(position)); }
int32 CPDFDataStream::XIDataStream::movePos(int64 distance) { PDF_STREAM_CALL(movePos(distance)); }
int32 CPDFDataStream::XIDataStream::read(void* buffer, u64 count) { PDF_STREAM_CALL(read(buffer, count)); }
int32 CPDFDataStream::XIDataStream::write(const void* buffer, u64 count) { PDF_STREAM_CALL(write(buffer, count)); }
int32 CPDFDataStream::XIDataStream::flush() { PDF_STREAM_CALL(flush()); }

#undef PDF_STREAM_CALL
