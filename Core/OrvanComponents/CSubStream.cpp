// The sub-stream (CSubStream.h). A positioned transfer computes its place in
// the base, then sets the base's position and transfers under the base's
// entry lock (CBaseStreamList.h); the base's own position is left wherever
// the last transfer put it, and no sub-stream relies on it.

#include "CSubStream.h"

#include <new>

#include "CBaseStreamList.h"
#include "ModuleIdentity.h"
#include "OrvanComponentsErrors.h"
#include "comsHandOut.h"
#include "uerErrors.h"

namespace {

constexpr u64 kMaxPosition = ~0ull;

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CSubStream, COrvanTarget)
ORVAN_INTERFACE_PART(CSubStream, IID_IDataStream, IDataStream)
ORVAN_INTERFACE_PART(CSubStream, IID_ISubDataStream, ISubDataStream)
ORVAN_INTERFACE_PART(CSubStream, IID_IDataStreamFastCopy, IDataStreamFastCopy)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CSubStream, IDataStream)
ORVAN_IMPLEMENT_IUNKNOWN(CSubStream, ISubDataStream)
ORVAN_IMPLEMENT_IUNKNOWN(CSubStream, IDataStreamFastCopy)

CSubStream::CSubStream() { increaseModuleUsage(__FILE__, __LINE__); }

CSubStream::~CSubStream() {
  if (m_entry) {
    CBaseStreamList::instance().removeBaseStream(m_base);
    m_entry->Release();
  }
  decreaseModuleUsage(__FILE__, __LINE__);
}

int CSubStream::create(IDataStream* base, const u64& offset, const u64& size, IDataStream** out) {
  *out = nullptr;
  if (!base) return uerNoError(kcomsErrInvalidArgument);
  CSubStream* const made = new (std::nothrow) CSubStream;
  if (!made) return uerNoError(kcomsErrCannotCreate);
  if (!made->initialize(base, offset, size)) {
    made->ExternalRelease();
    return uerNoError(kcomsErrNoInterface);
  }
  return comsHandOut(made, IID_IDataStream, out);
}

tResultCode CSubStream::ExternalQueryInterface(const _GUID& iid, void** out) {
  if (iid == IID_IDataStreamFastCopy) {
    IUnknown* fastCopy = nullptr;
    if (!m_base || comFailed(m_base->QueryInterface(iid, reinterpret_cast<void**>(&fastCopy)))) {
      *out = nullptr;
      return kcomNoInterface;
    }
    fastCopy->Release();
  }
  return COrvanTarget::ExternalQueryInterface(iid, out);
}

int CSubStream::initialize(IDataStream* base, const u64& offset, const u64& size) {
  CInterfacePtr<ISubDataStream> window;
  CInterfacePtr<IDataStream> innermost;
  unsigned long long innerOffset = 0;
  const bool windowed = !comFailed(base->QueryInterface(IID_ISubDataStream, reinterpret_cast<void**>(&window))) &&
                        !comFailed(window->getBaseDataStream(&innermost, &innerOffset)) && innermost;
  if (windowed && offset > kMaxPosition - innerOffset) return uerNoError(kcomsErrInvalidArgument);
  m_base = windowed ? static_cast<IDataStream*>(innermost) : base;
  m_offset = windowed ? innerOffset + offset : offset;
  m_position = 0;
  m_size = size;
  return CBaseStreamList::instance().addBaseStream(m_base, &m_entry);
}

template <class Use>
int CSubStream::withBase(Use use) {
  return m_entry && m_entry->locked(use);
}

int CSubStream::requireBase() const { return m_base ? 1 : uerNoError(kcomsErrNoContents); }

int CSubStream::basePosition(const u64& position, u64* absolute) const {
  if (position > kMaxPosition - m_offset) return uerNoError(kcomsErrInvalidArgument);
  *absolute = m_offset + position;
  return 1;
}

int CSubStream::setSize(const u64& size) {
  if (size == m_size) return 1;
  u64 end = 0;
  if (!requireBase() || !basePosition(size, &end)) return 0;
  const int sized = withBase([&](IDataStream* base) {
    u64 baseSize = 0;
    return !comFailed(base->getSize(&baseSize)) && (end <= baseSize || !comFailed(base->setSize(end)));
  });
  if (sized) m_size = size;
  return sized;
}

int CSubStream::setPos(const u64& position) {
  if (position > m_size) return uerNoError(kcomsErrInvalidArgument);
  m_position = position;
  return 1;
}

int CSubStream::movePos(const int64& distance) { return setPos(m_position + u64(distance)); }

int CSubStream::read(void* buffer, const u64& count) {
  if (count == 0) return 1;
  if (m_position > m_size || count > m_size - m_position) return uerNoError(kcomsErrInvalidArgument);
  u64 at = 0;
  if (!requireBase() || !basePosition(m_position, &at)) return 0;
  const int done = withBase(
      [&](IDataStream* base) { return !comFailed(base->setPos(at)) && !comFailed(base->read(buffer, count)); });
  if (done) m_position += count;
  return done;
}

int CSubStream::write(const void* buffer, const u64& count) {
  if (count == 0) return 1;
  if (count > kMaxPosition - m_position) return uerNoError(kcomsErrInvalidArgument);
  if (m_position + count > m_size && !setSize(m_position + count)) return 0;
  u64 at = 0;
  if (!requireBase() || !basePosition(m_position, &at)) return 0;
  const int done = withBase([&](IDataStream* base) {
    return !comFailed(base->setPos(at)) && !comFailed(base->write(buffer, count));
  });
  if (done) m_position += count;
  return done;
}

int CSubStream::flush() {
  return requireBase() && withBase(
                              [](IDataStream* base) { return !comFailed(base->flush()); });
}

int CSubStream::getBaseDataStream(IDataStream** base, unsigned long long* offset) {
  if (base) {
    *base = m_base;
    if (*base) (*base)->AddRef();
  }
  if (offset) *offset = m_offset;
  return 1;
}

int CSubStream::copyTo(IDataStream* destination, IProgress* progress) {
  return copyTo(0, m_size, destination, progress);
}

int CSubStream::copyTo(const u64& start, const u64& count, IDataStream* destination, IProgress* progress) {
  u64 at = 0;
  if (!requireBase() || !basePosition(start, &at)) return 0;
  return withBase([&](IDataStream* base) {
    CInterfacePtr<IDataStreamFastCopy> fastCopy;
    return !comFailed(base->QueryInterface(IID_IDataStreamFastCopy, reinterpret_cast<void**>(&fastCopy))) &&
           !comFailed(fastCopy->copyTo(at, count, destination, progress));
  });
}

// ---- The parts

int32 CSubStream::XIDataStream::getSize(u64* size) {
  ORVAN_METHOD_PROLOGUE(CSubStream, IDataStream);
  *size = pThis->m_size;
  return kcomSuccess;
}

int32 CSubStream::XIDataStream::getPos(u64* position) {
  ORVAN_METHOD_PROLOGUE(CSubStream, IDataStream);
  *position = pThis->m_position;
  return kcomSuccess;
}

#define CSUB_STREAM_FORWARD(Part, result, name, parameters, arguments) \
  result CSubStream::X##Part::name parameters {                        \
    ORVAN_METHOD_PROLOGUE(CSubStream, Part);                           \
    return comResultOf(pThis->name arguments);                         \
  }
CSUB_STREAM_FORWARD(IDataStream, int32, setSize, (u64 size), (size))
CSUB_STREAM_FORWARD(IDataStream, int32, setPos, (u64 position), (position))
CSUB_STREAM_FORWARD(IDataStream, int32, movePos, (int64 distance), (distance))
CSUB_STREAM_FORWARD(IDataStream, int32, read, (void* buffer, u64 count), (buffer, count))
CSUB_STREAM_FORWARD(IDataStream, int32, write, (const void* buffer, u64 count), (buffer, count))
CSUB_STREAM_FORWARD(IDataStream, int32, flush, (), ())
CSUB_STREAM_FORWARD(ISubDataStream, int32, getBaseDataStream, (IDataStream * *base, unsigned long long* offset),
                    (base, offset))
CSUB_STREAM_FORWARD(IDataStreamFastCopy, int32, copyTo, (IDataStream * destination, IProgress* progress),
                    (destination, progress))
CSUB_STREAM_FORWARD(IDataStreamFastCopy, int32, copyTo,
                    (const unsigned long long& start, const unsigned long long& count, IDataStream* destination,
                     IProgress* progress),
                    (start, count, destination, progress))
#undef CSUB_STREAM_FORWARD
