// The program-stream wrappers (ProgramStreamWrappers.h). The lead-in and
// the unit header are an MPEG-2 pack header (ISO/IEC 13818-1, 2.5.3.3)
// with a system header and a padding packet, and the same pack header
// with a video PES packet header of the longest length and no optional
// fields; the demultiplexer that serves the container wrapper holds its
// own part table and seek index.

#include "ProgramStreamWrappers.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "CByteReader.h"
#include "ModuleIdentity.h"
#include "uerErrors.h"

namespace {

// Presents an elementary video stream as a program stream computed on demand, without storing the
// result. Each read maps the presented position to one of three regions: the fixed lead-in, its
// 0xFF padding, or units made of a constant header and a slice of the source.
// CTransportDataStream2 takes the elementary stream itself as source, while CTransportDataStream3
// puts a demultiplexer over a container and uses its stream. initialize must succeed before
// reading, since it sets the source, the elementary size and the presented size that all the
// position arithmetic uses.
constexpr u32 kPaddingEnd = CProgramStreamWrapper::kLeadInSize;
constexpr u32 kSequenceHeaderCode = 0x000001B3;
constexpr u32 kMXFKeyPrefix = 0x060E2B34;

// The big-endian word at the start of `stream`; false when it is shorter.
bool firstWord(IDataStream* stream, u32* word) {
  // Moves the stream to position 4. The wrappers are not disturbed by this, because readUnits
  // positions the source for itself.
  u8 bytes[4];
  if (!stream || stream->setPos(0) != kcomSuccess || stream->read(bytes, sizeof bytes) != kcomSuccess) return false;
  *word = CByteReader(bytes, sizeof bytes).readBE32();
  return true;
}

}  // namespace

// Only the start of the lead-in is stored; read generates the bytes from here to kPaddingEnd as
// 0xFF.
const u8 CProgramStreamWrapper::kLeadIn[32] = {0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04, 0x00, 0x04, 0x01, 0x80,
                                               0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0xBB, 0x00, 0x06, 0xC0, 0x00,
                                               0x01, 0x02, 0x20, 0x00, 0x00, 0x00, 0x01, 0xBE, 0x80, 0x00};
// Copied unchanged before every unit, including a last one that the source cannot fill.
const u8 CProgramStreamWrapper::kUnitHeader[kUnitHeaderSize] = {0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04, 0x00,
                                                                 0x04, 0x01, 0x80, 0x00, 0x03, 0x00, 0x00, 0x00,
                                                                 0x01, 0xE0, 0x80, 0x00, 0x80, 0x00, 0x00};

ORVAN_BEGIN_INTERFACE_MAP(CProgramStreamWrapper, COrvanTarget)
ORVAN_INTERFACE_PART(CProgramStreamWrapper, IID_IDataStream, IDataStream)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_IUNKNOWN(CProgramStreamWrapper, IDataStream)

CProgramStreamWrapper::CProgramStreamWrapper() { increaseModuleUsage(__FILE__, __LINE__); }

CProgramStreamWrapper::~CProgramStreamWrapper() { decreaseModuleUsage(__FILE__, __LINE__); }

void CProgramStreamWrapper::OnFinalRelease() {
  // Lets go of the source before the base class finishes the object.
  m_source = nullptr;
  COrvanTarget::OnFinalRelease();
}

u64 CProgramStreamWrapper::presentedSize(u64 elementarySize) {
  const u64 whole = elementarySize / kUnitPayload;
  // Whole units add one header each; a remainder adds its own bytes and a full kUnitSize. An
  // elementary size of 2 x kUnitPayload + 10 thus gives the lead-in, those bytes, two headers and
  // one kUnitSize.
  return kLeadInSize + elementarySize + kUnitHeaderSize * whole + (elementarySize % kUnitPayload ? kUnitSize : 0);
}

int32 CProgramStreamWrapper::setSize(u64) { return kcomNotImplemented; }

int32 CProgramStreamWrapper::setPos(u64 position) {
  // The end itself is no valid target, though a read that takes the last byte leaves the position
  // there.
  if (position >= m_size) return kcomFailure;
  m_position = position;
  return kcomSuccess;
}

int32 CProgramStreamWrapper::movePos(int64 distance) {
  if (m_position >= m_size) return kcomFailure;
  // Negating as unsigned gives the right magnitude even for the lowest int64. The check above
  // keeps m_size - m_position from wrapping.
  if (distance < 0 ? u64(0) - u64(distance) > m_position : u64(distance) >= m_size - m_position) return kcomFailure;
  // Unsigned wrap-around makes this work backwards too: from 100, a distance of -5 gives 95.
  m_position += u64(distance);
  return kcomSuccess;
}

int32 CProgramStreamWrapper::read(void* buffer, u64 count) {
  // A request beyond the end fails whole instead of being shortened. The position can exceed the
  // size after CTransportDataStream3::setSize has lowered it, hence the test before the
  // subtraction.
  if (!m_source || m_elementarySize == 0 || m_position > m_size || count > m_size - m_position) return kcomFailure;
  u8* out = static_cast<u8*>(buffer);
  u64 at = m_position;
  u64 left = count;
  // One request may span all three regions, so each step takes its share and advances the pointer,
  // position and remaining count for the next.
  if (left && at < sizeof kLeadIn) {
    const u64 take = std::min<u64>(left, sizeof kLeadIn - at);
    std::memcpy(out, kLeadIn + at, take);
    out += take, at += take, left -= take;
  }
  if (left && at < kPaddingEnd) {
    const u64 take = std::min<u64>(left, kPaddingEnd - at);
    std::memset(out, 0xFF, take);
    out += take, at += take, left -= take;
  }
  if (left) {
    const u64 b = at - kPaddingEnd;
    const u64 within = b % kUnitSize;
    // Maps a presented byte to a source byte: 7 bytes behind the header of the third unit, this is
    // 2 x kUnitPayload + 7. Inside a header it is the first payload byte of that unit, which is
    // where the source must stand once the header is copied.
    const u64 offset = b / kUnitSize * kUnitPayload + (within >= kUnitHeaderSize ? within - kUnitHeaderSize : 0);
    u64 done = 0;
    if (offset < m_elementarySize && !readUnits(offset, within, out, left, &done)) return kcomFailure;
    // Past the last elementary byte the stream reads as zeros.
    std::memset(out + done, 0, left - done);
  }
  // Moved only after everything succeeded, so a failed read can be repeated from the same place,
  // although the buffer may be partly overwritten.
  m_position += count;
  return kcomSuccess;
}

int CProgramStreamWrapper::readUnits(u64 offset, u64 within, u8* out, u64 wanted, u64* done) {
  // Positioned once, because headers use up no source bytes and the payload slices follow one
  // another in the source.
  if (m_source->setPos(offset) != kcomSuccess) return 0;
  while (wanted > *done && offset < m_elementarySize) {
    if (within < kUnitHeaderSize) {
      const u64 take = std::min<u64>(wanted - *done, kUnitHeaderSize - within);
      std::memcpy(out + *done, kUnitHeader + within, take);
      *done += take, within += take;
      // Returns to the loop condition, since the request may end inside the header.
      continue;
    }
    // Limited by the request, by the end of the unit and by the end of the source. When the source
    // ends first, done stays below wanted and read fills the rest with zeros.
    const u64 take = std::min({wanted - *done, kUnitSize - within, m_elementarySize - offset});
    if (m_source->read(out + *done, take) != kcomSuccess) return 0;
    *done += take, offset += take;
    // Becomes 0 at the end of a unit, which makes the next pass write a header.
    within = (within + take) % kUnitSize;
  }
  return 1;
}

// ---- IDataStream

int32 CProgramStreamWrapper::XIDataStream::getSize(u64* size) {
  ORVAN_METHOD_PROLOGUE(CProgramStreamWrapper, IDataStream)
  if (!size) return kcomFailure;
  *size = pThis->m_size;
  return kcomSuccess;
}

int32 CProgramStreamWrapper::XIDataStream::setSize(u64 size) {
  ORVAN_METHOD_PROLOGUE(CProgramStreamWrapper, IDataStream)
  return pThis->setSize(size);
}

int32 CProgramStreamWrapper::XIDataStream::getPos(u64* position) {
  ORVAN_METHOD_PROLOGUE(CProgramStreamWrapper, IDataStream)
  if (!position) return kcomFailure;
  *position = pThis->m_position;
  return kcomSuccess;
}

int32 CProgramStreamWrapper::XIDataStream::setPos(u64 position) {
  ORVAN_METHOD_PROLOGUE(CProgramStreamWrapper, IDataStream)
  return pThis->setPos(position);
}

int32 CProgramStreamWrapper::XIDataStream::movePos(int64 distance) {
  ORVAN_METHOD_PROLOGUE(CProgramStreamWrapper, IDataStream)
  return pThis->movePos(distance);
}

int32 CProgramStreamWrapper::XIDataStream::read(void* buffer, u64 count) {
  // A null buffer is accepted only with a count of 0, where read copies nothing.
  ORVAN_METHOD_PROLOGUE(CProgramStreamWrapper, IDataStream)
  return buffer || !count ? pThis->read(buffer, count) : kcomFailure;
}

int32 CProgramStreamWrapper::XIDataStream::write(const void*, u64) { return kcomNotImplemented; }

int32 CProgramStreamWrapper::XIDataStream::flush() { return kcomSuccess; }

// ---- The wrapper of an elementary stream

CTransportDataStream2* CTransportDataStream2::create() { return new (std::nothrow) CTransportDataStream2; }

int CTransportDataStream2::initialize(IDataStream* stream) {
  m_source = stream;
  m_position = 0;
  u64 size = 0;
  // The order matters: checkFormat reads through m_source, set above, and the presented size is
  // worked out only for a stream that passed the test.
  return stream && stream->getSize(&size) == kcomSuccess && size > 4 && checkFormat() && calculateStreamLength();
}

int CTransportDataStream2::checkFormat() {
  u32 word = 0;
  return firstWord(m_source, &word) && word == kSequenceHeaderCode;
}

int CTransportDataStream2::calculateStreamLength() {
  if (!m_source || m_source->getSize(&m_elementarySize) != kcomSuccess || m_elementarySize == 0) return 0;
  m_size = presentedSize(m_elementarySize);
  return 1;
}

// ---- The wrapper of a container

CTransportDataStream3* CTransportDataStream3::create() { return new (std::nothrow) CTransportDataStream3; }

int CTransportDataStream3::initialize(IDataStream* container, u64 elementarySize, const tPackage1* index,
                                      u32 count) {
  u64 containerSize = 0;
  m_position = 0;
  if (!container || container->getSize(&containerSize) != kcomSuccess || containerSize <= 4) return 0;
  CTransportDataStream1* const made = CTransportDataStream1::create();
  if (!made) return uerNoError(1000);
  // All three are needed; if one is missing, the index is ignored and the elementary size is asked
  // of the demultiplexer instead.
  const bool indexed = elementarySize && index && count;
  // A container under 1000 bytes still needs room for a part.
  const u32 capacity = std::max<u32>(u32(indexed ? elementarySize : containerSize) / 1000, 1);
  bool ready = made->initialize(container, capacity, indexed ? 0 : 1);
  if (ready && indexed) {
    m_elementarySize = elementarySize;
    // The caller's index takes the place of measuring the stream, so the presented size depends on
    // the elementary size given with it.
    ready = made->setPackage1(index, count, elementarySize);
  } else if (ready) {
    ready = made->getExactlySize(&m_elementarySize);
  }
  if (ready) {
    m_source = made->stream();
    m_demultiplexer = made;
    m_size = presentedSize(m_elementarySize);
    ready = m_source->setPos(0) == kcomSuccess;
  }
  // Drops the reference from create on every path, so m_source must be set before this for the
  // demultiplexer to live on.
  made->ExternalRelease();
  return ready;
}

int CTransportDataStream3::checkFormat(IDataStream* container) {
  // initialize does not make this test, so a caller that wants the format confirmed has to call it
  // separately.
  u32 word = 0;
  return firstWord(container, &word) && word == kMXFKeyPrefix;
}

int32 CTransportDataStream3::setSize(u64 size) {
  if (!m_source || size == 0) return kcomFailure;
  // Changes only the presented size. If it is raised, the added bytes read as zeros, because the
  // elementary size still bounds the source.
  m_size = size;
  return kcomSuccess;
}

int CTransportDataStream3::getBaseStreamSize(u64* size) const {
  *size = m_elementarySize;
  return 1;
}

int CTransportDataStream3::getPackage1(const tPackage1** list, u32* count) const {
  *list = nullptr;
  *count = 0;
  // Without a demultiplexer the answer is still 1, with a null list and a count of 0, so callers
  // should look at the count.
  if (m_demultiplexer) m_demultiplexer->getPackage1(list, count);
  return 1;
}
