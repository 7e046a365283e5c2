// The session's data stream (VelmoraClasses/CDataStream.h).

#include "VelmoraClasses/CDataStream.h"

#include <new>

#include "CCthLockGuard.h"
#include "CVelmoraSession.h"
#include "session/ClassLibraryErrors.h"
#include "uerErrors.h"

namespace velmoraclasses {

// `*out` is set only on success. A null session or stream is not refused here; it shows up later
// as kMissingMember when a method needs it.
int CDataStream::newObject(CVelmoraSession* session, IDataStream* stream, CDataStream** out) {
  auto* made = new (std::nothrow) CDataStream;
  if (!made) return uerNoError(kOutOfMemory);
  made->initialize(session, stream);
  *out = made;
  return 1;
}

CDataStream::CDataStream() : CObjectHeap("DataStream") {}

CDataStream::~CDataStream() { reset(); }

int CDataStream::initialize(CVelmoraSession* session, IDataStream* stream) {
  const CCthLockGuard guard(m_lock);
  m_session = session;
  m_stream = stream;
  return 1;
}

// A null `session` or `stream` argument means that member is not wanted and is not checked. The
// reference is added under the lock, so close or reset cannot drop the member in between; the
// caller must release what it receives.
int CDataStream::checkConsistency(CVelmoraSession** session, IDataStream** stream) {
  CCthLockGuard guard(m_lock);
  if (!guard.locked()) return 0;
  const auto handOut = [](auto* member, auto** out) {
    if (!out) return true;
    if (!member) return false;
    member->AddRef();
    *out = member;
    return true;
  };
  const bool ok = handOut(static_cast<CVelmoraSession*>(m_session), session) &&
                  handOut(static_cast<IDataStream*>(m_stream), stream);
  // The lock is given up before the error is reported.
  guard.unlock();
  return ok ? 1 : uerNoError(kMissingMember);
}

int CDataStream::getVelmoraSession(CVelmoraSession** session) { return checkConsistency(session, nullptr); }

int CDataStream::getIDataStream(IDataStream** stream) { return checkConsistency(nullptr, stream); }

// Holds its own reference during the call but not the lock. Another thread may therefore close
// this object meanwhile without destroying the stream under the call, and a slow read does not
// block the other methods.
template <class Call>
int CDataStream::forward(Call call) {
  IDataStream* stream = nullptr;
  if (!checkConsistency(nullptr, &stream)) return 0;
  const int32 result = call(stream);
  stream->Release();
  // Any non-negative result becomes 1; its exact value is not passed on.
  return result >= 0;
}

int CDataStream::getSize(u64* size) {
  return forward([&](IDataStream* stream) { return stream->getSize(size); });
}

int CDataStream::setSize(const u64& size) {
  return forward([&](IDataStream* stream) { return stream->setSize(size); });
}

int CDataStream::getPos(u64* position) {
  return forward([&](IDataStream* stream) { return stream->getPos(position); });
}

int CDataStream::setPos(const u64& position) {
  return forward([&](IDataStream* stream) { return stream->setPos(position); });
}

int CDataStream::movePos(const int64& distance) {
  return forward([&](IDataStream* stream) { return stream->movePos(distance); });
}

int CDataStream::read(void* buffer, const u64& count) {
  return forward([&](IDataStream* stream) { return stream->read(buffer, count); });
}

int CDataStream::write(const void* buffer, const u64& count) {
  return forward([&](IDataStream* stream) { return stream->write(buffer, count); });
}

int CDataStream::flush() {
  return forward([](IDataStream* stream) { return stream->flush(); });
}

// The session stays, so only stream calls fail afterwards. A second close finds no stream and also
// returns 1.
int CDataStream::close() {
  CInterfacePtr<IDataStream> released;
  {
    const CCthLockGuard guard(m_lock);
    released = m_stream;
    m_stream = nullptr;
  }
  return 1;
}

// The locals outlive the inner block, so the references are released after the lock is free: first
// the stream, then the session, in reverse order of declaration.
void CDataStream::reset() {
  PtrReference<CVelmoraSession> session;
  CInterfacePtr<IDataStream> stream;
  {
    const CCthLockGuard guard(m_lock);
    session = m_session;
    stream = m_stream;
    m_session = nullptr;
    m_stream = nullptr;
  }
}

}  // namespace velmoraclasses
